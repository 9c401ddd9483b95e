#!/usr/bin/env python3
"""What an LV2 host knows of the parameters: jalv's controls on a JACK server.

usage: jalv_values_test.py LV2_BUNDLE_DIR PRESET_DIR [SETUP_SCRIPT]

Runs the plug-in in jalv (JACK's dummy backend, no sound card) and asks jalv
for its controls: right after instantiation they must hold the plug-in's
defaults (the lv2:default of each parameter in the bundle), and after
choosing the preset "Room Spring" the values of its file in PRESET_DIR (a
parameter the file leaves out takes its default). jalv knows a parameter's
value only from the plug-in's own messages.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from jalv_echo_test import TOOLS, URI, Processes, ports, preset_uris, wait_for
from wavfiles import Failure

PRESET = "Room Spring"


def log(message):
    print(f"jalv-values: {message}", flush=True)


def defaults(bundle):
    """{id: default} of every parameter the bundle describes."""
    with open(os.path.join(bundle, "dsp.ttl"), encoding="utf-8") as f:
        text = f.read()
    found = {}
    for block in text.split("\n\n"):
        if block.startswith("plug:") and "a lv2:Parameter" in block:
            ident = block.split("\n", 1)[0][len("plug:"):]
            found[ident] = float(re.search(r"lv2:default (-?[0-9.]+)", block).group(1))
    return found


def preset_values(preset_dir, name, fallback):
    values = dict(fallback)
    root = ElementTree.parse(os.path.join(preset_dir, name + ".vtpreset")).getroot()
    for param in root.iter("PARAM"):
        values[param.get("id")] = float(param.get("value"))
    return values


def controls(jalv, log_path, count):
    """Asks jalv for its controls and reads the answer: {symbol: value}."""
    with open(log_path, errors="replace") as f:
        start = len(f.read())
    jalv.stdin.write(b"controls\n")
    jalv.stdin.flush()

    def answer():
        with open(log_path, errors="replace") as f:
            text = f.read()[start:]
        return dict((m.group(1), float(m.group(2))) for m in re.finditer(r"^(?:> )?(\w+) = (-?[0-9.]+)\s*$", text, re.M))

    wait_for(f"jalv's {count} controls", lambda: len(answer()) >= count, 20)
    return answer()


def compare(what, shown, expected):
    wrong = [f"{ident} {shown.get(ident)} (expected {value})" for ident, value in sorted(expected.items())
             if ident not in shown or abs(shown[ident] - value) > 1e-3 * max(1.0, abs(value))]
    log(f"{what}: " + ", ".join(f"{k}={v:g}" for k, v in sorted(shown.items())))
    if wrong:
        raise Failure(f"{what}, jalv shows " + "; ".join(wrong))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    bundle, preset_dir = sys.argv[1], sys.argv[2]
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing and len(sys.argv) == 4:
        subprocess.run([sys.argv[3]], check=True, timeout=1200)
        missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        sys.exit(f"jalv-values: missing {' '.join(missing)}")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("jalv-values: interrupted"))

    fresh = defaults(bundle)
    expected_preset = preset_values(preset_dir, PRESET, fresh)
    work = tempfile.mkdtemp(prefix="vantrel-jalv-values-")
    env = dict(os.environ, HOME=work, LV2_PATH=os.path.dirname(os.path.abspath(bundle)),
               JACK_DEFAULT_SERVER=f"vantrel-values-{os.getpid()}", JACK_NO_AUDIO_RESERVATION="1",
               JACK_NO_START_SERVER="1")
    processes = Processes(env)
    logs = {name: open(os.path.join(work, name + ".log"), "w") for name in ("jackd", "jalv")}
    try:
        processes.start("jackd", ["jackd", "-n", env["JACK_DEFAULT_SERVER"], "--no-realtime", "-d", "dummy",
                                  "-r", "48000", "-p", "256"], stdout=logs["jackd"], stderr=subprocess.STDOUT)
        wait_for("the JACK server", lambda: "system:playback_1" in ports(env), 20)
        jalv = processes.start("jalv", ["stdbuf", "-oL", "jalv", "-n", "vantrel", URI],
                               stdin=subprocess.PIPE, stdout=logs["jalv"], stderr=subprocess.STDOUT)
        wait_for("jalv's ports", lambda: "vantrel:audio_out_2" in ports(env), 60)
        jalv_log = os.path.join(work, "jalv.log")

        compare("after instantiation", controls(jalv, jalv_log, len(fresh)), fresh)

        jalv.stdin.write(f"preset {preset_uris(bundle)[PRESET]}\n".encode())
        jalv.stdin.flush()
        # The values arrive with the plug-in's next cycles.
        wait_for("the preset's values", lambda: abs(controls(jalv, jalv_log, len(fresh))["feedback"]
                                                    - expected_preset["feedback"]) < 1e-3, 20)
        compare(f"after choosing {PRESET}", controls(jalv, jalv_log, len(fresh)), expected_preset)
    except (Failure, subprocess.TimeoutExpired) as error:
        with open(os.path.join(work, "jalv.log"), errors="replace") as f:
            log(f"jalv said: {f.read()[-3000:]}")
        sys.exit(f"jalv-values: FAILED: {error}")
    finally:
        processes.stop_all()
        for f in logs.values():
            f.close()
        shutil.rmtree(work, ignore_errors=True)
    log("passed: jalv knows every value after instantiation and after a preset")


if __name__ == "__main__":
    main()
