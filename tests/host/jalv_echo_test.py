#!/usr/bin/env python3
"""The LV2 bundle in a real external host: jalv on a JACK server.

usage: jalv_echo_test.py LV2_BUNDLE_DIR VANTREL_RENDER [SETUP_SCRIPT] [--preset NAME]

Starts a JACK server with the dummy backend (no sound card needed), runs the
plug-in in jalv, plays a click into it with sndfile-jackplay and records its
output with jack_rec. The same click rendered offline by vantrel-render must
come out the same: the dry click lines the two up, and every echo has to sit
on the same sample with the same height. Missing programs are installed with
SETUP_SCRIPT (the project's setup script). Everything started here is stopped
again, also when a step fails or the test is interrupted; every wait is
bounded. A run that fails while JACK reports xruns (a client that missed
its cycle, which spoils the recording) is run again, up to three times.

With --preset NAME, jalv must list the bundle's 48 presets, and the click is
played after choosing the preset of that name in jalv; vantrel-render renders
it with --preset NAME.
"""

import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

from wavfiles import Failure, read_wav

URI = "https://ostrilo.example.org/plugins/vantrel"
RATE = 48000
PERIOD = 256
LEAD_SECONDS = 0.25  # silence before the click
TAIL_SECONDS = 2.5  # room for the echoes after it
CLICK = 0.5
TOOLS = ["jackd", "jack_lsp", "jack_connect", "jack_rec", "jalv", "sndfile-jackplay"]


def log(message):
    print(f"jalv-echo: {message}", flush=True)


# -- WAV files ----------------------------------------------------------------

def write_click(path):
    frames = int((LEAD_SECONDS + TAIL_SECONDS) * RATE)
    click_at = int(LEAD_SECONDS * RATE)
    data = bytearray(frames * 8)
    struct.pack_into("<ff", data, click_at * 8, CLICK, CLICK)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 26 + 12 + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHHH", 18, 3, 2, RATE, RATE * 8, 8, 32, 0))
        f.write(b"fact" + struct.pack("<II", 4, frames))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def first_above(samples, level):
    return next((i for i, v in enumerate(samples) if abs(v) > level), None)


def echo_peaks(samples, start, count, spacing=200):
    """Positions of the `count` strongest echoes after `start`: each the largest
    sample within `spacing` samples of it."""
    order = sorted(range(start, len(samples)), key=lambda i: -abs(samples[i]))
    chosen = []
    for i in order:
        if len(chosen) == count or abs(samples[i]) < 1e-4:
            break
        if all(abs(i - j) > spacing for j in chosen):
            chosen.append(i)
    return sorted(chosen)


# -- processes ----------------------------------------------------------------

class Processes:
    """Everything started here, each in its own process group, stopped in reverse order."""

    def __init__(self, env):
        self.env = env
        self.started = []

    def start(self, name, args, **kwargs):
        log(f"starting {name}: {' '.join(args)}")
        process = subprocess.Popen(args, env=self.env, start_new_session=True, **kwargs)
        self.started.append((name, process))
        return process

    def stop_all(self):
        for name, process in reversed(self.started):
            if process.poll() is None:
                log(f"stopping {name}")
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait(timeout=5)
                except ProcessLookupError:
                    pass
        self.started.clear()


def run(args, env, timeout=30):
    return subprocess.run(args, env=env, timeout=timeout, capture_output=True, text=True, check=False)


def wait_for(what, condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise Failure(f"gave up waiting for {what} after {timeout} s")


def ports(env, connections=False):
    result = run(["jack_lsp", "-c"] if connections else ["jack_lsp"], env, timeout=10)
    return result.stdout if result.returncode == 0 else ""


# -- presets --------------------------------------------------------------------

def preset_uris(bundle):
    """{label: URI} of the presets the bundle's manifest lists."""
    with open(os.path.join(bundle, "manifest.ttl"), encoding="utf-8") as f:
        text = f.read()
    found = re.findall(r'<([^>]+)>\s+a pset:Preset ;.*?rdfs:label "([^"]*)"', text, re.S)
    return {label: uri for uri, label in found}


def choose_preset(jalv, env, log_path, uri):
    """Chooses a preset through jalv's console, then asks for the preset list:
    jalv works through its commands in order, so the list shows up once the
    preset is in place. Returns the number of presets jalv lists."""
    jalv.stdin.write(f"preset {uri}\npresets\n".encode())
    jalv.stdin.flush()

    def listed():
        with open(log_path, errors="replace") as f:
            return f.read().count(URI + ":preset")

    try:
        wait_for("jalv's list of the 48 presets", lambda: listed() >= 48, 20)
    except Failure:
        pass
    return listed()


# -- the test -------------------------------------------------------------------

def host_run(bundle, render, work, preset):
    env = dict(os.environ)
    env.update({
        "HOME": work,  # the plug-in's settings and presets stay in the scratch folder
        "LV2_PATH": os.path.dirname(os.path.abspath(bundle)),
        "JACK_DEFAULT_SERVER": f"vantrel-test-{os.getpid()}",
        "JACK_NO_AUDIO_RESERVATION": "1",
        "JACK_NO_START_SERVER": "1",
    })
    click, rendered, recorded = (os.path.join(work, n) for n in ("click.wav", "render.wav", "jalv.wav"))
    write_click(click)

    preset_args = ["--preset", preset] if preset else []
    result = run([render, click, rendered, "--block", str(PERIOD), "--tail", str(TAIL_SECONDS), "--float", "--quiet"]
                 + preset_args, env, timeout=120)
    if result.returncode != 0:
        raise Failure(f"vantrel-render failed: {result.stdout}{result.stderr}")

    processes = Processes(env)
    logs = {name: open(os.path.join(work, name + ".log"), "w") for name in ("jackd", "jalv", "jack_rec", "jackplay")}
    try:
        processes.start("jackd", ["jackd", "-n", env["JACK_DEFAULT_SERVER"], "--no-realtime",
                                  "-d", "dummy", "-r", str(RATE), "-p", str(PERIOD)],
                        stdout=logs["jackd"], stderr=subprocess.STDOUT)
        wait_for("the JACK server", lambda: "system:playback_1" in ports(env), 20)

        # jalv reads commands from its standard input and quits at its end, so it stays open.
        # Line-buffered, so that its answers reach the log as it gives them.
        jalv = processes.start("jalv", ["stdbuf", "-oL", "jalv", "-n", "vantrel", "-x", URI],
                               stdin=subprocess.PIPE, stdout=logs["jalv"], stderr=subprocess.STDOUT)
        wait_for("jalv's ports", lambda: "vantrel:audio_out_2" in ports(env), 60)

        if preset:
            uris = preset_uris(bundle)
            if preset not in uris:
                raise Failure(f"the bundle lists no preset named {preset}")
            listed = choose_preset(jalv, env, os.path.join(work, "jalv.log"), uris[preset])
            log(f"jalv lists {listed} presets; chose {preset} ({uris[preset]})")
            if listed != 48:
                raise Failure(f"jalv lists {listed} presets, expected 48")

        record_seconds = LEAD_SECONDS + TAIL_SECONDS + 2.0
        recorder = processes.start("jack_rec", ["jack_rec", "-f", recorded, "-d", str(record_seconds), "-b", "32",
                                                "vantrel:audio_out_1", "vantrel:audio_out_2"],
                                   stdout=logs["jack_rec"], stderr=subprocess.STDOUT)
        wait_for("the recorder's connections", lambda: ports(env, True).count("jackrec:") >= 2, 20)

        # Played once its ports are connected: it starts on a line on its input.
        player = processes.start("sndfile-jackplay", ["sndfile-jackplay", "--wait", click],
                                 stdin=subprocess.PIPE, stdout=logs["jackplay"], stderr=subprocess.STDOUT)
        wait_for("the player's ports", lambda: "jackplay:out_2" in ports(env), 20)
        for channel in (1, 2):
            result = run(["jack_connect", f"jackplay:out_{channel}", f"vantrel:audio_in_{channel}"], env, timeout=10)
            if result.returncode != 0:
                raise Failure(f"jack_connect failed: {result.stderr}")
        player.stdin.write(b"\n")
        player.stdin.flush()

        recorder.wait(timeout=record_seconds + 20)
        if jalv.poll() is not None:
            raise Failure("jalv quit while the click played")
    finally:
        processes.stop_all()
        for f in logs.values():
            f.close()

    return read_wav(rendered), read_wav(recorded)


def compare(rendered, recorded):
    (render_rate, render), (record_rate, record) = rendered, recorded
    if render_rate != RATE or record_rate != RATE:
        raise Failure(f"rates {render_rate} and {record_rate}, expected {RATE}")

    # The dry click (half the output at the default mix) lines the two up.
    render_click, record_click = first_above(render[0], 0.05), first_above(record[0], 0.05)
    if render_click is None or record_click is None:
        raise Failure("no click in the render or in the recording")
    length = min(len(render[0]) - render_click, len(record[0]) - record_click, int(TAIL_SECONDS * RATE))

    for channel in (0, 1):
        a = render[channel][render_click:render_click + length]
        b = record[channel][record_click:record_click + length]
        # Each of the strongest echoes in the render peaks on the same sample
        # in the recording (ties within the recorder's rounding count as equal).
        peaks = echo_peaks(a, 64, 8)
        found = [max(range(p - 32, p + 33), key=lambda i: abs(b[i]) + (1e-6 if i == p else 0.0)) for p in peaks]
        log(f"channel {channel + 1}: strongest echoes, samples after the click: vantrel-render {peaks}, jalv {found}")
        if found != peaks:
            raise Failure(f"channel {channel + 1}: the echoes come out at other samples in jalv")

        # And the two sound the same over those echoes: the click meets JACK's
        # periods at another phase than the renderer's blocks, which changes
        # the rounding by far less than this (the echoes here peak near 0.08),
        # while an echo one sample off differs by about its own height.
        span = peaks[-1] + 1000
        where = max(range(span), key=lambda i: abs(a[i] - b[i]))
        log(f"channel {channel + 1}: largest difference over the first {span} samples: "
            f"{abs(a[where] - b[where]):.3g}, {where} samples after the click")
        if abs(a[where] - b[where]) > 1e-4:
            raise Failure(f"channel {channel + 1}: jalv's output differs from vantrel-render's")


ATTEMPTS = 3


def xruns(work):
    """How many xruns the JACK server reported: a client that missed its cycle
    leaves a gap or stale samples in what jack_rec wrote."""
    path = os.path.join(work, "jackd.log")
    if not os.path.exists(path):
        return 0
    with open(path, errors="replace") as f:
        return f.read().count("XRun")


def attempt(bundle, render, preset):
    """One run in jalv and its comparison. Returns None when it passed, else
    (the failure, how many xruns JACK reported meanwhile)."""
    work = tempfile.mkdtemp(prefix="vantrel-jalv-")
    try:
        compare(*host_run(bundle, render, work, preset))
        return None
    except (Failure, subprocess.TimeoutExpired) as error:
        for name in ("jackd", "jalv", "jack_rec", "jackplay"):
            path = os.path.join(work, name + ".log")
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    log(f"{name} said: {f.read()[-2000:]}")
        return error, xruns(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    args = sys.argv[1:]
    preset = None
    if "--preset" in args:
        at = args.index("--preset")
        if at + 1 >= len(args):
            sys.exit(__doc__)
        preset = args[at + 1]
        del args[at:at + 2]
    if len(args) not in (2, 3):
        sys.exit(__doc__)
    bundle, render = args[0], args[1]

    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing and len(args) == 3:
        log(f"installing what provides {' '.join(missing)}")
        subprocess.run([args[2]], check=True, timeout=1200)
        missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        sys.exit(f"jalv-echo: missing {' '.join(missing)}")

    # ctest stops a test that runs too long with SIGTERM: stop what was started first.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("jalv-echo: interrupted"))

    # The dummy backend keeps time on an ordinary thread; on a busy machine a
    # client can miss its cycle, and the recording then is not what the
    # plug-in put out. A run that fails after JACK reported such an xrun is
    # run again; a failure without one fails at once.
    for number in range(1, ATTEMPTS + 1):
        outcome = attempt(bundle, render, preset)
        if outcome is None:
            break
        error, xrun_count = outcome
        if xrun_count == 0:
            sys.exit(f"jalv-echo: FAILED: {error}")
        if number == ATTEMPTS:
            sys.exit(f"jalv-echo: FAILED: {error} (JACK reported xruns in each of {ATTEMPTS} runs)")
        log(f"run {number} failed while JACK reported {xrun_count} xruns; running it again")
    log("passed: jalv's echoes sit where vantrel-render puts them" + (f", with the preset {preset}" if preset else ""))


if __name__ == "__main__":
    main()
