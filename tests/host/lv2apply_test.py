#!/usr/bin/env python3
"""The LV2 bundle in the simplest host there is: lilv's lv2apply.

usage: lv2apply_test.py LV2_BUNDLE_DIR VANTREL_RENDER

lv2apply gives the plug-in no features, connects its atom ports to nothing
and runs it one frame at a time. The plug-in must run there with its
defaults and put out what vantrel-render renders from the same file, sample
for sample within 1e-6.
"""

import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

from wavfiles import Failure, read_wav, write_float_wav

URI = "https://ostrilo.example.org/plugins/vantrel"
RATE = 44100
SECONDS = 0.6
TOLERANCE = 1e-6


def log(message):
    print(f"lv2apply: {message}", flush=True)


def test_signal():
    """Two clicks and a burst of noise, a different one on each side."""
    frames = int(SECONDS * RATE)
    noise = random.Random(7)
    channels = []
    for side in (0, 1):
        samples = [0.0] * frames
        samples[100 + side * 37] = 0.5
        samples[int(0.2 * RATE)] = -0.4
        for i in range(int(0.3 * RATE), int(0.33 * RATE)):
            samples[i] = 0.2 * (noise.random() * 2.0 - 1.0) * math.sin(math.pi * (i - 0.3 * RATE) / (0.03 * RATE))
        channels.append(samples)
    return channels


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    bundle, render = sys.argv[1], sys.argv[2]
    if shutil.which("lv2apply") is None:
        sys.exit("lv2apply: missing lv2apply (Debian's lilv-utils)")

    work = tempfile.mkdtemp(prefix="vantrel-lv2apply-")
    try:
        env = dict(os.environ, HOME=work, LV2_PATH=os.path.dirname(os.path.abspath(bundle)))
        source, hosted, rendered = (os.path.join(work, n) for n in ("in.wav", "lv2apply.wav", "render.wav"))
        write_float_wav(source, RATE, test_signal())

        result = subprocess.run(["lv2apply", "-i", source, "-o", hosted, URI], env=env, capture_output=True,
                                text=True, timeout=300, check=False)
        if result.returncode != 0:
            raise Failure(f"lv2apply failed with {result.returncode}: {result.stdout}{result.stderr}")
        result = subprocess.run([render, source, rendered, "--tail", "0", "--float", "--quiet"], env=env,
                                capture_output=True, text=True, timeout=120, check=False)
        if result.returncode != 0:
            raise Failure(f"vantrel-render failed: {result.stdout}{result.stderr}")

        (hosted_rate, a), (rendered_rate, b) = read_wav(hosted), read_wav(rendered)
        if hosted_rate != RATE or rendered_rate != RATE or len(a) != 2 or len(b) != 2:
            raise Failure(f"lv2apply wrote {len(a)} channels at {hosted_rate} Hz, vantrel-render {len(b)} at {rendered_rate} Hz")
        frames = int(SECONDS * RATE)
        for channel in (0, 1):
            if len(a[channel]) < frames or len(b[channel]) < frames:
                raise Failure(f"lv2apply wrote {len(a[channel])} frames, vantrel-render {len(b[channel])}, of {frames}")
            # The echoes of the first click must be there (not just the dry signal).
            echoes = max(abs(v) for v in b[channel][2000:int(0.2 * RATE) - 10])
            where = max(range(frames), key=lambda i: abs(a[channel][i] - b[channel][i]))
            difference = abs(a[channel][where] - b[channel][where])
            log(f"channel {channel + 1}: loudest echo before the second click {echoes:.3g}; "
                f"largest difference {difference:.3g} at sample {where}")
            if echoes < 1e-3:
                raise Failure(f"channel {channel + 1}: vantrel-render's output has no echoes to compare")
            if difference > TOLERANCE:
                raise Failure(f"channel {channel + 1}: lv2apply's output differs from vantrel-render's")
    except (Failure, subprocess.TimeoutExpired) as error:
        sys.exit(f"lv2apply: FAILED: {error}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    log("passed: lv2apply plays the defaults as vantrel-render does")


if __name__ == "__main__":
    main()
