#!/usr/bin/env python3
"""The Windows build under Wine, against the Linux build.

1. vantrel-render.exe renders a test signal with a few factory presets and
   each Filter mode as the Linux vantrel-render does (same length, samples
   within 1e-6), and refuses bad input with the same exit code and message,
   paths shown as typed. With names in Latin-1, Cyrillic and Japanese it
   renders, saves and loads a preset, reads a state and refuses an output
   that is the input.
2. vantrel-vst3-check.exe (JUCE's VST3 hosting) loads Vantrel.vst3 and checks
   what a host sees, its renders compared with the Linux renderer's.

usage: run_wine_checks.py OUT_WINDOWS LINUX_RENDER WORK_DIR

Runs inside one virtual display (xvfb-run) when there is no display, with a
Wine prefix of its own in WORK_DIR/prefix. Prints one line per check and
exits 1 if any failed.
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
from pathlib import Path

TOLERANCE = 1e-6
RATE = 44100

# Renders compared between the two renderers: (label, renderer arguments).
RENDERS = [
    ("Init (Hard)", []),
    ("Filter Soft", ["--set", "filter=Soft"]),
    ("Filter Hard", ["--set", "filter=Hard", "--set", "feedback=60"]),
    ("Filter Lineal", ["--set", "filter=Lineal"]),
    ("Lineal, no compensation", ["--set", "filter=Lineal", "--no-latency-compensation"]),
    ("Room Spring", ["--preset", "Room Spring"]),
    ("Unreal Angel", ["--preset", "Unreal Angel"]),
    ("Warm Beast", ["--preset", "Warm Beast", "--set", "filter=Lineal"]),
    ("Meow Transient Dist", ["--preset", "Meow Transient Dist"]),
]

# Bad input both renderers must refuse alike: (label, arguments); {dir} is the
# scratch folder.
REFUSALS = [
    ("missing input", ["{dir}/none.wav", "{dir}/out.wav"]),
    ("not audio", ["{dir}/notes.txt", "{dir}/out.wav"]),
    ("missing output folder", ["{dir}/in.wav", "{dir}/no/out.wav"]),
    ("output is the input", ["{dir}/in.wav", "{dir}/in.wav"]),
    ("unknown option", ["{dir}/in.wav", "{dir}/out.wav", "--loud"]),
    ("bad block size", ["{dir}/in.wav", "{dir}/out.wav", "--block", "0"]),
    ("bad value", ["{dir}/in.wav", "{dir}/out.wav", "--set", "filter=Medium"]),
    ("unknown preset", ["{dir}/in.wav", "{dir}/out.wav", "--preset", "Room Sprang"]),
]

# Names that the ANSI code page cannot hold, each used for every file the
# renderer opens, writes or compares, and for a preset.
UNICODE_NAMES = ["café", "Дождь", "ドラム"]

# Programs the test host renders, checked against the renderer with that preset.
HOST_PROGRAMS = ["Init", "Room Spring", "Resonator Split", "Warm Solid"]

failures = 0


def report(passed, check, detail):
    global failures
    print(f"{'ok    ' if passed else 'FAIL  '}{check}: {detail}", flush=True)
    if not passed:
        failures += 1


def write_float_wav(path, channels):
    """A 32-bit float WAV of equally long channels."""
    frames = len(channels[0])
    data = bytearray()
    for i in range(frames):
        for channel in channels:
            data += struct.pack("<f", channel[i])
    fmt = struct.pack("<HHIIHH", 3, len(channels), RATE, RATE * 4 * len(channels), 4 * len(channels), 32)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    Path(path).write_bytes(b"RIFF" + struct.pack("<I", len(body)) + body)


def read_float_wav(path):
    """The channels of a 32-bit float WAV (as both renderers write with --float)."""
    raw = Path(path).read_bytes()
    assert raw[:4] == b"RIFF" and raw[8:12] == b"WAVE", path
    pos, channels, data = 12, 0, None
    while pos + 8 <= len(raw):
        kind, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
        body = raw[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            tag, channels = struct.unpack("<HH", body[:4])
            bits = struct.unpack("<H", body[14:16])[0]
            assert bits == 32, f"{path}: {bits}-bit"
        elif kind == b"data":
            data = body
        pos += 8 + size + (size & 1)
    samples = struct.unpack(f"<{len(data) // 4}f", data)
    return [samples[c::channels] for c in range(channels)]


def compare(a, b):
    """(same length, largest difference, bit-identical) of two channel lists."""
    if len(a) != len(b) or any(len(x) != len(y) for x, y in zip(a, b)):
        return False, math.inf, False
    largest = max((abs(x - y) for ca, cb in zip(a, b) for x, y in zip(ca, cb)), default=0.0)
    identical = all(struct.pack(f"<{len(ca)}f", *ca) == struct.pack(f"<{len(cb)}f", *cb) for ca, cb in zip(a, b))
    return True, largest, identical


def test_signal(seconds):
    """Noise bursts, clicks and a tone: every band of the splitter gets energy."""
    rng = random.Random(29)
    frames = int(seconds * RATE)
    left, right = [], []
    for i in range(frames):
        t = i / RATE
        burst = 0.3 * (rng.random() * 2 - 1) if (i // 4410) % 4 == 0 else 0.0
        click = 0.8 if i % 11025 == 100 else 0.0
        tone = 0.2 * math.sin(2 * math.pi * 330 * t)
        left.append(burst + click + tone)
        right.append(0.5 * burst - click + 0.2 * math.sin(2 * math.pi * 1250 * t))
    return [left, right]


def noise(seconds, seed):
    rng = random.Random(seed)
    frames = int(seconds * RATE)
    return [[0.25 * (rng.random() * 2 - 1) for _ in range(frames)] for _ in range(2)]


class Runner:
    def __init__(self, out, linux_render, work):
        self.out, self.linux_render, self.work = out, linux_render, work
        self.scratch = work / "scratch"
        shutil.rmtree(self.scratch, ignore_errors=True)
        (self.scratch / "home").mkdir(parents=True)
        self.env = dict(os.environ, WINEPREFIX=str(work / "prefix"), WINEARCH="win64", WINEDEBUG="-all",
                        # No Mono or Gecko installer dialogs in a fresh prefix, and
                        # a crash ends the program instead of waiting in winedbg.
                        WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d",
                        # Wine reads the Unix command line in the locale's
                        # encoding: UTF-8, as the names below are passed.
                        LANG="C.UTF-8", LC_ALL="C.UTF-8")

    @staticmethod
    def windows_path(path):
        return "Z:" + str(path).replace("/", "\\")

    def linux(self, args):
        env = dict(os.environ, HOME=str(self.scratch / "home"))
        return subprocess.run([str(self.linux_render)] + args, capture_output=True, text=True, env=env, timeout=600)

    def wine(self, program, args):
        return subprocess.run(["wine", str(self.out / program)] + args, capture_output=True, text=True,
                              env=self.env, timeout=900, errors="replace")

    def start_wine(self):
        subprocess.run(["wineboot", "--init"], env=self.env, capture_output=True, timeout=600)
        subprocess.run(["wineserver", "--wait"], env=self.env, timeout=600)

    def stop_wine(self):
        subprocess.run(["wineserver", "--kill"], env=self.env, timeout=60)

    @staticmethod
    def error_line(result, dir_linux, dir_windows):
        """The renderer's own error lines, with the scratch folder's path spelled alike."""
        lines = [line for line in result.stderr.splitlines() if line.startswith("vantrel-render:")]
        text = "\n".join(lines)
        # Paths appear as typed: a Windows path with its single backslashes.
        text = text.replace(dir_windows, "{dir}").replace(dir_linux, "{dir}")
        return text.replace("\\", "/")

    def renders(self):
        d = self.scratch
        write_float_wav(d / "in.wav", test_signal(3.0))
        for label, args in RENDERS:
            name = "".join(c if c.isalnum() else "_" for c in label)
            linux = self.linux([str(d / "in.wav"), str(d / f"{name}.linux.wav"), "--float", "--quiet", "--tail", "2"] + args)
            windows = self.wine("vantrel-render.exe", [self.windows_path(d / "in.wav"),
                                                       self.windows_path(d / f"{name}.windows.wav"),
                                                       "--float", "--quiet", "--tail", "2"] + args)
            if linux.returncode != 0 or windows.returncode != 0:
                report(False, f"render {label}", f"exit codes Linux {linux.returncode}, Wine {windows.returncode}: "
                       f"{(linux.stderr + windows.stderr).strip()[:300]}")
                continue
            a, b = read_float_wav(d / f"{name}.linux.wav"), read_float_wav(d / f"{name}.windows.wav")
            same_length, largest, identical = compare(a, b)
            report(same_length and largest <= TOLERANCE, f"render {label}",
                   f"{len(b[0])} frames (Linux {len(a[0])}), max difference {largest:.3g}"
                   + (", bit-identical" if identical else ""))

    def refusals(self):
        d = self.scratch
        (d / "notes.txt").write_text("not a sound\n")
        for label, args in REFUSALS:
            linux = self.linux([a.replace("{dir}", str(d)) for a in args])
            windows = self.wine("vantrel-render.exe",
                                [a.replace("{dir}/", self.windows_path(d) + "\\") for a in args])
            said_linux = self.error_line(linux, str(d), self.windows_path(d))
            said_windows = self.error_line(windows, str(d), self.windows_path(d))
            alike = linux.returncode == windows.returncode and said_linux == said_windows and linux.returncode != 0
            report(alike, f"refuses {label}", f"exit {windows.returncode} (Linux {linux.returncode}): {said_windows}"
                   + ("" if said_linux == said_windows else f" | Linux: {said_linux}"))

    def unicode_names(self):
        d = self.scratch
        source = d / "in.wav"
        for name in UNICODE_NAMES:
            folder = d / f"{name}-folder"
            folder.mkdir(exist_ok=True)
            given = folder / f"{name}.wav"
            shutil.copyfile(source, given)
            out = folder / f"{name}-out.wav"
            result = self.wine("vantrel-render.exe", [self.windows_path(given), self.windows_path(out), "--quiet", "--tail", "1"])
            report(result.returncode == 0 and out.is_file(), f"renders '{name}'",
                   f"exit {result.returncode}" + ("" if out.is_file() else ", no output") + f" {result.stderr.strip()[:200]}")

            preset = f"{name} preset"
            saved = self.wine("vantrel-render.exe", ["--save-preset", preset, "--set", "feedback=41"])
            listed = self.wine("vantrel-render.exe", ["--list-presets"])
            report(saved.returncode == 0 and f"user     {preset}" in listed.stdout, f"saves preset '{preset}'",
                   f"exit {saved.returncode}, listed: {preset in listed.stdout} {saved.stderr.strip()[:200]}")
            by_preset = folder / f"{name}-preset.wav"
            loaded = self.wine("vantrel-render.exe", [self.windows_path(given), self.windows_path(by_preset),
                                                      "--preset", preset, "--quiet", "--tail", "1"])
            report(loaded.returncode == 0 and by_preset.is_file(), f"renders with preset '{preset}'",
                   f"exit {loaded.returncode} {loaded.stderr.strip()[:200]}")

            state = folder / f"{name}.vtpreset"
            state.write_text('<PARAMS presetName="x"><PARAM id="feedback" value="41.0"/></PARAMS>', encoding="utf-8")
            by_state = folder / f"{name}-state.wav"
            from_state = self.wine("vantrel-render.exe", [self.windows_path(given), self.windows_path(by_state),
                                                          "--state", self.windows_path(state), "--quiet", "--tail", "1"])
            report(from_state.returncode == 0 and by_state.is_file(), f"reads state '{state.name}'",
                   f"exit {from_state.returncode} {from_state.stderr.strip()[:200]}")

            before = given.read_bytes()
            same = self.wine("vantrel-render.exe", [self.windows_path(given), self.windows_path(given), "--quiet"])
            said = "\n".join(line for line in same.stderr.splitlines() if line.startswith("vantrel-render:"))
            report(same.returncode == 1 and given.read_bytes() == before and self.windows_path(given) in said,
                   f"refuses '{name}' as its own output", f"exit {same.returncode}: {said[:200]}")

    def host(self):
        d = self.scratch
        write_float_wav(d / "host-in.wav", noise(0.5, 11))
        pairs = []
        for k, program in enumerate(HOST_PROGRAMS):
            reference = d / f"host-ref{k}.wav"
            args = [str(d / "host-in.wav"), str(reference), "--block", "512", "--tail", "0",
                    "--no-latency-compensation", "--float", "--quiet"]
            if program != "Init":
                args += ["--preset", program]
            linux = self.linux(args)
            if linux.returncode != 0:
                report(False, f"reference '{program}'", linux.stderr.strip())
                continue
            pairs.append(f"{program}={self.windows_path(reference)}")
        result = self.wine("vantrel-vst3-check.exe", [self.windows_path(self.out / "Vantrel.vst3"),
                                                      self.windows_path(d / "host-in.wav")] + pairs)
        lines = [line for line in result.stdout.splitlines() if line.startswith(("ok ", "FAIL "))]
        for line in lines:
            print(line, flush=True)
        global failures
        failures += sum(1 for line in lines if line.startswith("FAIL"))
        if result.returncode != 0 and not any(line.startswith("FAIL") for line in lines):
            report(False, "test host", f"exit {result.returncode}: {(result.stdout + result.stderr).strip()[-500:]}")


def main():
    if len(sys.argv) != 4:
        print("usage: run_wine_checks.py OUT_WINDOWS LINUX_RENDER WORK_DIR", file=sys.stderr)
        return 2
    if not os.environ.get("DISPLAY") and shutil.which("xvfb-run"):
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)

    out, linux_render, work = (Path(a).resolve() for a in sys.argv[1:])
    work.mkdir(parents=True, exist_ok=True)
    runner = Runner(out, linux_render, work)
    runner.start_wine()
    try:
        runner.renders()
        runner.refusals()
        runner.unicode_names()
        runner.host()
    finally:
        runner.stop_wine()
    print("all Wine checks passed" if failures == 0 else f"{failures} Wine check(s) failed", flush=True)
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
