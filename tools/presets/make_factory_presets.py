#!/usr/bin/env python3
"""Generate Vantrel's factory presets: the first 43, then the later ones.

Usage:
    python3 tools/presets/make_factory_presets.py [OUTDIR] [--docs FILE] [--check]

Writes "<name>.vtpreset" for every preset in FACTORY below into OUTDIR
(default: resources/presets/ of the repository this script lives in) and the
preset overview table to docs/presets.md (only when OUTDIR is the default, or
wherever --docs points). With --check nothing is written: the script compares
the files on disk with what it would write and exits with status 1 on any
difference, so a build or CI step can make sure the committed presets are the
ones this table describes.

Only the Python standard library is used, and the output is deterministic:
every "random" curve comes from a fixed seed, and every number is formatted
exactly the way the plug-in itself writes it when it saves a preset.

How the numbers become sound (so the table below can be read):
  * Delay curve value g per band, in normal mode: delay = scale/100 * g * 1 s
    (0.1 s with warp). A negative scale mirrors the curve (g -> 1 - g). A band
    whose delay comes out as 0 is delayed by one sample only, i.e. it is not
    echoed at all - handy to keep the top bands out of a "dark" preset.
  * In tonal mode the same g is a pitch: the band becomes a comb resonator
    tuned to 523.2511 Hz * 2^(((2g - 1) * 24 + 48 * scale/100) / 12).
  * Pan curve value p: 0.5 centre, 1.0 hard left, 0.0 hard right.
  * morph picks/blends the 8 slots: slot k plays at morph = 100 * k / 7.
  * Level curve value v (later presets only): the band's echo level,
    (v - 1) * 48 dB, silent at 0. Decay curve value v: the band's share of
    the feedback (feedback x v). Presets without them play them at 1.
  * modDepth (%) swings every band's echo time on a slow sine at modRate
    (Hz): 100 % is +-5 ms, or +-2 % of the band's delay if that is less.

The first 43 presets carry only the first 15 parameters and the Delay and Pan
curves, exactly as they always have; the later ones (named so they sort after
them, keeping the host's program numbers) add what they use.
"""

import math
import os
import random
import struct
import sys
import zlib
from decimal import Decimal, ROUND_HALF_UP

BANDS = 16
SLOTS = 8

# Band edges of the splitter in Hz (band b spans EDGES[b] .. EDGES[b + 1]).
EDGES = [20, 31, 47, 71, 112, 172, 264, 413, 624, 958, 1500, 2300, 3600, 5500,
         8400, 12700, 19000]
CENTRES = [math.sqrt(EDGES[b] * EDGES[b + 1]) for b in range(BANDS)]

# Tonal mode reference pitch (C5).
TONAL_REF_HZ = 523.2511


# ---------------------------------------------------------------------------
# Parameters: ids, ranges and how each is stored.
# ---------------------------------------------------------------------------

# id -> (kind, start, end, interval). Kinds: "float", "bool", "choice".
PARAMETERS = {
    "filter":     ("choice", 0, 2, 1),
    "scale":      ("float", -100, 100, 0.1),
    "warp":       ("bool", 0, 1, 1),
    "tonal":      ("bool", 0, 1, 1),
    "release":    ("bool", 0, 1, 1),
    "feedback":   ("float", 0, 100, 0.1),
    "smoothing":  ("float", 0, 2000, 1),
    "inKey":      ("bool", 0, 1, 1),
    "morph":      ("float", 0, 100, 0.01),
    "processing": ("choice", 0, 1, 1),
    "hp":         ("float", 10, 10000, 1),
    "pingPong":   ("bool", 0, 1, 1),
    "width":      ("float", 0, 200, 0.1),
    "mix":        ("float", 0, 100, 0.1),
    "output":     ("float", -24, 12, 0.1),
}

# Later parameters, which only the later presets carry (when they use them).
LATER_PARAMETERS = {
    "modRate":    ("float", 0.05, 10, 0.01),
    "modDepth":   ("float", 0, 100, 0.1),
    "freeze":     ("bool", 0, 1, 1),
}

# The plug-in's parameter tree keeps its PARAM children sorted by id.
PARAM_ORDER = sorted(PARAMETERS)

# How many presets the first set has; the later ones follow them.
FIRST_SET = 43

FILTER_MODES = {"Soft": 0, "Hard": 1, "Lineal": 2}
PROCESSING_MODES = {"Clean": 0, "Saturate": 1}


def f32(x):
    """Round a Python float to the nearest 32-bit float (as a Python float)."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def snap_to_range(value, start, end, interval):
    """Snap like JUCE's NormalisableRange<float>::snapToLegalValue.

    The arithmetic is done step by step in single precision, which is what
    makes e.g. a scale of 11.2 come out as 11.20000457763672 (the value the
    plug-in itself holds after the knob is set to 11.2) rather than the float
    nearest to 11.2.
    """
    v, start, end, interval = f32(value), f32(start), f32(end), f32(interval)
    if interval > 0:
        steps = math.floor(f32(f32(f32(v - start) / interval) + 0.5))
        v = f32(start + f32(interval * steps))
    if v <= start or end <= start:
        return start
    return end if v >= end else v


def param_value(pid, raw):
    """The stored (float32) value of parameter `pid` for a table entry `raw`."""
    kind, start, end, interval = PARAMETERS[pid] if pid in PARAMETERS else LATER_PARAMETERS[pid]
    if pid == "filter":
        raw = FILTER_MODES[raw]
    elif pid == "processing":
        raw = PROCESSING_MODES[raw]
    if kind == "bool":
        return 1.0 if raw else 0.0
    if kind == "choice":
        if raw not in range(start, end + 1):
            raise ValueError("%s: bad choice %r" % (pid, raw))
        return float(raw)
    if not start <= raw <= end:
        raise ValueError("%s: %r outside %g..%g" % (pid, raw, start, end))
    return snap_to_range(raw, start, end, interval)


def format_param(value):
    """Text of a parameter value as the plug-in's state tree writes it.

    The float32 value is widened to double and written the way JUCE
    serialises a double property: whole numbers with one decimal ("2.0"),
    anything else in fixed notation with 16 significant digits, trailing
    zeros dropped. So 33.6 becomes "33.60000228881836" and 64.6 becomes
    "64.59999847412109" (note: not Python's shortest repr, "64.5999984741211").
    """
    value = f32(value)
    if value == 0:
        return "0.0"  # never "-0.0"
    if value == int(value):
        return "%.1f" % value
    magnitude = abs(value)
    if not 1e-5 < magnitude < 1e6:
        raise ValueError("no preset value should need exponent notation: %r" % value)
    # Decimal places giving 16 significant digits for this magnitude.
    places = 15 - math.floor(math.log10(magnitude))
    text = "%.*f" % (places, value)
    text = text.rstrip("0")
    return text + "0" if text.endswith(".") else text


# ---------------------------------------------------------------------------
# Curve shape helpers. Each returns 16 values, band 0 (lowest) first. Values
# may stray outside [0, 1]; they are clamped when the file is written.
# ---------------------------------------------------------------------------

def _t(b):
    return b / (BANDS - 1)


def flat(v):
    """The same value in every band."""
    return [float(v)] * BANDS


def ramp(a, z):
    """Straight line from a (band 0) to z (band 15)."""
    return [a + (z - a) * _t(b) for b in range(BANDS)]


def bend(a, z, power):
    """Curved ramp: power > 1 stays near a longer, power < 1 leaves a fast."""
    return [a + (z - a) * _t(b) ** power for b in range(BANDS)]


def steps(*levels):
    """Split the bands into len(levels) equal groups, one level per group."""
    n = len(levels)
    return [float(levels[min(n - 1, b * n // BANDS)]) for b in range(BANDS)]


def alternate(a, b):
    """a, b, a, b, ... (even bands a, odd bands b)."""
    return [float(a if i % 2 == 0 else b) for i in range(BANDS)]


def pattern(*values):
    """Repeat a short list of values across the 16 bands."""
    return [float(values[b % len(values)]) for b in range(BANDS)]


def zigzag(lo, hi, period=4, phase=0):
    """Triangle wave between lo and hi, `period` bands per cycle."""
    out = []
    for b in range(BANDS):
        x = ((b + phase) % period) / period          # 0..1 within a cycle
        tri = 1 - abs(2 * x - 1)                      # 0 -> 1 -> 0
        out.append(lo + (hi - lo) * tri)
    return out


def wave(mid, depth, cycles=1.0, phase=0.0):
    """Sine across the bands: mid +- depth, `cycles` periods over 16 bands."""
    return [mid + depth * math.sin(2 * math.pi * (cycles * b / BANDS + phase))
            for b in range(BANDS)]


def scatter(seed, lo, hi):
    """Seeded random values between lo and hi (same seed, same curve)."""
    rng = random.Random(seed)
    return [lo + (hi - lo) * rng.random() for _ in range(BANDS)]


def jitter(curve, seed, amount):
    """Add a seeded random offset of up to +-amount to every band."""
    rng = random.Random(seed)
    return [v + amount * (2 * rng.random() - 1) for v in curve]


def smooth(curve, passes=1):
    """Three-band moving average (ends kept in range), `passes` times."""
    c = list(curve)
    for _ in range(passes):
        c = [(c[max(b - 1, 0)] + c[b] + c[min(b + 1, BANDS - 1)]) / 3
             for b in range(BANDS)]
    return c


def blend(c1, c2, t):
    """Linear mix of two curves: t = 0 gives c1, t = 1 gives c2."""
    return [x + (y - x) * t for x, y in zip(c1, c2)]


def mirror(curve):
    """The curve with the band order reversed."""
    return list(reversed(curve))


def invert(curve):
    """1 - v in every band."""
    return [1 - v for v in curve]


def offset(curve, d):
    """Every band raised (or lowered) by d."""
    return [v + d for v in curve]


def splice(curve, first, tail):
    """Bands from `first` up take `tail` (a number or a 16-value curve)."""
    tail = flat(tail) if isinstance(tail, (int, float)) else tail
    return [tail[b] if b >= first else curve[b] for b in range(BANDS)]


def quiet_top(curve, first):
    """Keep bands from `first` up out of the echo (delay 0 = one sample, so
    those bands pass straight through): the echoes lose their top end."""
    return splice(curve, first, 0.0)


def snap_grid(curve, grid):
    """Round every value to a multiple of `grid` (rhythmic delay grids)."""
    return [round(v / grid) * grid for v in curve]


# --- pan shapes (0.5 centre, 1 hard left, 0 hard right) --------------------

def centre():
    return flat(0.5)


def place(*positions):
    """Pan from positions in -1 (left) .. +1 (right), repeated over the bands."""
    return [0.5 - 0.5 * positions[b % len(positions)] for b in range(BANDS)]


def spread(depth, first=0, phase=0):
    """Alternate left/right by `depth` (0..1); bands below `first` centred."""
    out = []
    for b in range(BANDS):
        if b < first:
            out.append(0.5)
        else:
            side = 1 if (b + phase) % 2 == 0 else -1
            out.append(0.5 + 0.5 * depth * side)
    return out


def fan(depth_lo, depth_hi, phase=0):
    """Alternate left/right with a depth growing from band 0 to band 15."""
    return [0.5 + 0.5 * (depth_lo + (depth_hi - depth_lo) * _t(b))
            * (1 if (b + phase) % 2 == 0 else -1) for b in range(BANDS)]


def sweep(left_to_right_from, left_to_right_to):
    """Positions moving from one side to the other across the bands
    (-1 left .. +1 right)."""
    return [0.5 - 0.5 * (left_to_right_from
                         + (left_to_right_to - left_to_right_from) * _t(b))
            for b in range(BANDS)]


def pan_scatter(seed, depth):
    """Seeded random positions within +-depth of the centre."""
    rng = random.Random(seed)
    return [0.5 + 0.5 * depth * (2 * rng.random() - 1) for _ in range(BANDS)]


# --- tonal mode: Delay values from pitches ---------------------------------

def hz(note):
    """Frequency of a note name like "A4", "F#2", "Bb3" (A4 = 440 Hz)."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[note[0]]
    rest = note[1:]
    if rest[0] == "#":
        semis, rest = semis + 1, rest[1:]
    elif rest[0] == "b":
        semis, rest = semis - 1, rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12)


# The engine rounds a tonal period down to whole samples, which would leave
# every tuned band sharp. Lengthening the period by half a sample (at a rate
# between 44.1 and 48 kHz) turns that into rounding to the nearest period.
HALF_SAMPLE_S = 0.5 / 46000.0


def tone(freq, scale):
    """Delay value that tunes a band to `freq` Hz at the given scale (%)."""
    freq = 1.0 / (1.0 / freq + HALF_SAMPLE_S)
    semis = 12 * math.log2(freq / TONAL_REF_HZ)
    return (semis - 0.48 * scale + 24) / 48


def tonal_range(scale):
    """Lowest and highest pitch a band can be tuned to at this scale."""
    lo = TONAL_REF_HZ * 2 ** ((-24 + 0.48 * scale) / 12)
    return lo, lo * 16


def chord(root, intervals, scale, lift=0, ceiling=1300.0):
    """Tune each band to a tone of the chord (root note name plus intervals
    in semitones) lying as close as possible to the band's own centre
    frequency, so every band rings on a chord tone in its own register.
    `lift` moves the target register by that many octaves. No band is tuned
    above `ceiling`: short periods come out coarse in whole samples, and a
    comb tuned lower rings on its harmonics in the upper bands anyway. Bands
    beyond the reachable range walk through the chord tones of the nearest
    octave, so neighbouring bands still ring on different notes."""
    lo, hi = tonal_range(scale)
    hi = min(hi, ceiling)
    base = hz(root)
    tones = sorted(base * 2 ** ((i + 12 * o) / 12)
                   for o in range(-8, 9) for i in intervals)
    tones = [f for f in tones if lo <= f <= hi * 1.0001]
    edge = min(len(intervals), len(tones))
    out = []
    for b in range(BANDS):
        target = CENTRES[b] * 2 ** lift
        if target < tones[0]:
            f = tones[b % edge]
        elif target > tones[-1]:
            top = tones[-edge:]
            f = top[b % len(top)]
        else:
            f = min(tones, key=lambda x: abs(math.log(x / target)))
        out.append(tone(f, scale))
    return out


def notes(names, scale):
    """Tune the bands to explicit notes, repeated across the 16 bands."""
    return [tone(hz(names[b % len(names)]), scale) for b in range(BANDS)]


def detune(curve, semis):
    """Move a tonal curve by `semis` semitones (may be a 16-value list)."""
    if isinstance(semis, (int, float)):
        semis = flat(semis)
    return [v + s / 48 for v, s in zip(curve, semis)]


def seed_of(name, salt=0):
    """A fixed seed per preset (and per slot via `salt`)."""
    return zlib.crc32(name.encode("utf-8")) + 7919 * salt


# ---------------------------------------------------------------------------
# The factory table.
#
# Each entry: name, one line of sound-design intent, the 15 parameter values
# (filter and processing by name, switches as 0/1), and the curves: `delay`
# and `pan` are either a function of the slot index s (0..7) or a list of
# eight curves. `omit` lists parameters the file does not carry (they load at
# their defaults).
# ---------------------------------------------------------------------------

def P(name, intent, params, delay, pan, omit=(), later=None, level=None, decay=None):
    """`later`: values of later parameters the preset stores; `level` and
    `decay`: Level and Decay curves like `delay` (none: not stored, 1)."""
    return {"name": name, "intent": intent, "params": params,
            "delay": delay, "pan": pan, "omit": tuple(omit),
            "later": dict(later or {}), "level": level, "decay": decay}


def params(filter, scale, warp, tonal, release, feedback, smoothing, inKey,
           morph, processing, hp, pingPong, width, mix, output):
    return dict(filter=filter, scale=scale, warp=warp, tonal=tonal,
                release=release, feedback=feedback, smoothing=smoothing,
                inKey=inKey, morph=morph, processing=processing, hp=hp,
                pingPong=pingPong, width=width, mix=mix, output=output)


# Chord progressions used by the resonators (root, intervals).
MAJ7, MIN7, MIN9, MAJ9 = (0, 4, 7, 11), (0, 3, 7, 10), (0, 3, 7, 10, 14), (0, 4, 7, 11, 14)
POWER, SUS2, SUS4, PENTA = (0, 7, 12), (0, 2, 7), (0, 5, 7), (0, 2, 4, 7, 9)
CLUSTER, TRITONE = (0, 1, 6, 7), (0, 6, 11, 13)

# "Resonator Subtle": a slow D minor ninth whose first two slots share the
# tuning, then a drifting progression through the other slots.
SUBTLE_CHORDS = [("D3", MIN9), ("D3", MIN9), ("Bb2", MAJ9), ("F3", MAJ9),
                 ("C3", SUS2), ("G2", MIN9), ("A2", SUS4), ("D3", MIN7)]

# "Resonator Blend": slots 3 and 4 are the same Cmaj7 pulled a little flat
# and a little sharp band by band; the stored morph (50 %) lands exactly
# between them, on the clean chord. Outer slots drift to other chords.
BLEND_DETUNE = [0.0, 1.0, -1.5, 2.0, -1.0, 1.5, -2.0, 1.0,
                -1.5, 2.0, -1.0, 1.5, -2.0, 1.0, -1.5, 2.0]
BLEND_CHORDS = ["A2", "F2", "E2", None, None, "D2", "G2", "C2"]

# "Unreal Voices": vowel formants (F1, F2, F3 in Hz) per slot, a - e - i -
# o - u and back, sung over a low drone in the bands between formants.
VOWELS = [(800, 1200, 2500), (500, 1800, 2500), (300, 2300, 3000),
          (500, 900, 2400), (350, 700, 2400), (650, 1100, 2600),
          (400, 2000, 2600), (700, 1300, 2500)]


def voice(formants, drone, scale, ceiling=1300.0):
    """Bands holding a formant ring on it (or on the highest subharmonic of
    it that can be tuned); the others ring on low multiples of the drone.
    All of them share the drone's harmonic series, which gives the buzz of a
    voice under the vowel."""
    out = []
    for b in range(BANDS):
        hit = [f for f in formants if EDGES[b] <= f < EDGES[b + 1]]
        f = hit[0] if hit else drone * (1 + b % 3)
        f /= math.ceil(f / ceiling)
        out.append(tone(f, scale))
    return out


# "Meow Transient Dist": the pitch contour of a meow spread over the slots,
# so sweeping morph from 0 to 100 sings "m-e-o-w".
MEOW_CONTOUR = [0, 3, 7, 10, 8, 4, -1, -6]

# "Unreal Tribal": echo times on a rhythmic grid (fractions of the 1 s range
# at scale 100: 0.125 = a sixteenth at 120 BPM).
TRIBAL = [
    (0.375, 0.375, 0.5, 0.5, 0.75, 0.25, 0.625, 0.375),
    (0.75, 0.75, 0.375, 0.375, 0.25, 0.5, 0.125, 0.625),
    (0.5, 0.25, 0.75, 0.125, 0.375, 0.625, 0.25, 0.875),
    (0.625, 0.625, 0.25, 0.25, 0.875, 0.375, 0.5, 0.125),
    (0.25, 0.5, 0.5, 0.75, 0.75, 0.125, 0.375, 0.625),
    (0.875, 0.375, 0.625, 0.25, 0.5, 0.75, 0.125, 0.25),
    (0.125, 0.375, 0.25, 0.5, 0.375, 0.625, 0.5, 0.75),
    (0.5, 0.5, 0.875, 0.625, 0.25, 0.25, 0.75, 0.375),
]


FACTORY = [
    P("Bubble Drums",
      "Short ping-pong flams (up to 112 ms) that burst every band of a hit into "
      "its own little bubble, narrow and fully wet.",
      params("Lineal", 11.2, 0, 0, 0, 33.6, 99, 1, 0, "Clean", 26, 1, 45.6, 100, 2.7),
      delay=lambda s: [scatter(seed_of("Bubble Drums", 0), 0.15, 1.0),
                       zigzag(0.2, 1.0, 3),
                       scatter(seed_of("Bubble Drums", 2), 0.3, 0.9),
                       alternate(0.25, 0.9),
                       bend(1.0, 0.15, 0.6),
                       zigzag(0.1, 0.8, 5, 2),
                       scatter(seed_of("Bubble Drums", 6), 0.05, 0.6),
                       wave(0.55, 0.4, 2.5)][s],
      pan=lambda s: jitter(spread(0.5 + 0.05 * s, phase=s), seed_of("Bubble Drums", 10 + s), 0.15)),

    P("Caos Drumk",
      "Drunken drum chaos: every band repeats at a random time up to 0.63 s and "
      "a random place; with no smoothing, moving morph jumps between the rolls.",
      params("Hard", 63, 0, 0, 0, 44, 0, 0, 47.5, "Clean", 35, 0, 150, 45, 1),
      delay=lambda s: scatter(seed_of("Caos Drumk", s), 0.06, 1.0),
      pan=lambda s: pan_scatter(seed_of("Caos Drumk", 20 + s), 1.0)),

    P("Clean Chill",
      "Laid-back, clean ping-pong echoes of 0.35 to 0.5 s that drift softly "
      "across the stereo field, low end trimmed so the mix stays clear.",
      params("Soft", 55, 0, 0, 0, 48, 600, 1, 0, "Clean", 120, 1, 120, 35, 1.5),
      delay=lambda s: wave(0.76 - 0.03 * s, 0.12 + 0.01 * s, 0.7 + 0.15 * s, 0.1 * s),
      pan=lambda s: wave(0.5, 0.22, 1.2 + 0.2 * s, 0.25 * s)),

    P("Clean Radio",
      "A thin, nearly mono slapback of the mids only, like the same groove "
      "played back through a small radio across the room.",
      params("Hard", 28, 0, 0, 0, 38, 40, 1, 0, "Clean", 700, 0, 20, 42, 2.5),
      delay=lambda s: [steps(0.5, 0.75, 0.75, 0.9),
                       steps(0.6, 0.6, 0.8, 1.0),
                       steps(0.4, 0.7, 0.9, 0.7),
                       flat(0.8),
                       steps(1.0, 0.8, 0.6, 0.5),
                       alternate(0.6, 0.85),
                       ramp(0.5, 1.0),
                       ramp(1.0, 0.55)][s],
      pan=lambda s: spread(0.08 * s, phase=s)),

    P("Dark Room PP",
      "A dark ping-pong room: lows and low mids reflect early and close, the "
      "highs arrive late and far out at the sides.",
      params("Soft", 80, 1, 0, 0, 55, 60, 1, 0, "Clean", 10, 1, 70, 38, 1.5),
      delay=lambda s: bend(0.12 + 0.03 * s, 1.0 - 0.05 * s, 2.2 - 0.15 * s),
      pan=lambda s: fan(0.0, 1.0 - 0.06 * s, phase=s)),

    P("Ghosty",
      "Airy, whispering echoes of only the top of the signal, 0.5 to 0.8 s late "
      "and very wide; inKey off, so moving morph bends them like a ghost's moan.",
      params("Lineal", -90, 0, 0, 0, 57, 1400, 0, 30, "Clean", 1500, 0, 190, 45, 3),
      delay=lambda s: offset(wave(0.25, 0.15, 1.0 + 0.25 * s, 0.125 * s), 0.02 * s),
      pan=lambda s: sweep(-0.9 + 0.25 * s, 0.9 - 0.25 * s)),

    P("Init Only PAN",
      "A per-band panner, not an echo: no delay, no feedback, every band placed "
      "by the Pan curve (bass centred, mids and highs spread to the sides).",
      params("Lineal", 0, 0, 0, 0, 0, 0, 0, 0, "Clean", 10, 0, 100, 100, 0),
      delay=lambda s: [flat(0.0),
                       ramp(0.1, 0.6),
                       ramp(0.6, 0.1),
                       flat(0.5),
                       zigzag(0.1, 0.9, 4),
                       steps(0.2, 0.4, 0.6, 0.8),
                       alternate(0.3, 0.7),
                       wave(0.5, 0.3, 1.0)][s],
      pan=lambda s: [splice(centre(), 3, fan(0.45, 0.95)),
                     sweep(-0.9, 0.9),
                     sweep(0.9, -0.9),
                     splice(centre(), 4, place(-1, -1, 1, 1)),
                     spread(1.0),
                     wave(0.5, 0.45, 2.0),
                     place(-0.6, 0, 0.6, 0),
                     centre()][s]),

    P("Lazer Luv",
      "Bright, zappy ping-pong resonances tuned to a sweet major-sixth chord: "
      "every hit fires a little laser chord that bounces left and right.",
      params("Hard", 40, 0, 1, 0, 80, 25, 0, 0, "Clean", 200, 1, 140, 36, 1.5),
      delay=lambda s: chord(["A4", "F4", "D4", "B4", "E4", "C5", "G4", "A4"][s],
                            (0, 4, 7, 9), 40, lift=0.5 if s % 2 else 0, ceiling=1600),
      pan=lambda s: fan(0.3, 0.9, phase=s)),

    P("Low Driver",
      "Saturated low-end echoes that push the groove: kick and bass repeat at "
      "0.25 to 0.37 s while the highs only slap back briefly.",
      params("Soft", 37, 0, 0, 0, 50, 80, 1, 0, "Saturate", 10, 0, 40, 45, -4),
      delay=lambda s: steps(*[(1.0, 0.66, 0.25, 0.08),
                              (0.66, 1.0, 0.33, 0.12),
                              (0.75, 0.75, 0.5, 0.05),
                              (1.0, 0.5, 0.5, 0.25),
                              (0.5, 1.0, 0.15, 0.15),
                              (1.0, 1.0, 0.66, 0.33),
                              (0.33, 0.66, 1.0, 0.1),
                              (0.9, 0.7, 0.4, 0.2)][s]),
      pan=lambda s: splice(centre(), 8, spread(0.2 + 0.05 * s, phase=s))),

    P("Meow Transient Dist",
      "Distorted, short 'meow' resonances on every transient; sweeping morph "
      "bends the pitch up and back down like a cat.",
      params("Soft", 8, 0, 1, 1, 30, 150, 0, 0, "Saturate", 200, 0, 110, 35, -1.5),
      delay=lambda s: detune(chord("E5", (0, 3, 7), 8, lift=0.3), MEOW_CONTOUR[s]),
      pan=lambda s: wave(0.5, 0.15, 1.0, 0.1 * s)),

    P("Metal Dark Room",
      "A metallic, dark little room: low and mid bands ring as short metal "
      "combs while the highs come back late and to the sides.",
      params("Hard", 41.7, 1, 0, 0, 64.6, 74, 1, 36.06, "Clean", 44, 0, 100, 42, 0),
      delay=lambda s: splice(zigzag(0.04 + 0.01 * s, 0.22 + 0.02 * s, 3 + s % 3, s),
                             10, ramp(0.65 + 0.02 * s, 1.0 - 0.03 * s)),
      pan=lambda s: splice(centre(), 9, spread(0.8, phase=s)),
      omit=("pingPong", "width")),

    P("Resonator Blend",
      "A ringing Cmaj7 resonator whose two middle slots are detuned in "
      "opposite directions: the stored morph blends them into the clean "
      "chord, moving morph smears it into clusters and other chords.",
      params("Lineal", 0, 0, 1, 0, 82, 400, 1, 50, "Clean", 60, 0, 120, 28, -2.5),
      delay=lambda s: (detune(chord("C3", MAJ7, 0), [-d for d in BLEND_DETUNE]) if s == 3 else
                       detune(chord("C3", MAJ7, 0), BLEND_DETUNE) if s == 4 else
                       chord(BLEND_CHORDS[s], MIN7 if s in (0, 2, 5) else MAJ7, 0)),
      pan=lambda s: spread(0.3 + 0.05 * s, phase=s)),

    P("Resonator Split",
      "Hard-split stereo resonator: the bands panned left ring on a power "
      "chord, the bands panned right on a sus2 chord a third above it.",
      params("Hard", -25, 0, 1, 0, 76, 0, 1, 0, "Clean", 60, 0, 200, 35, -0.5),
      delay=lambda s: [a if b % 2 == 0 else c for b, (a, c) in enumerate(zip(
          chord(["A2", "D3", "E2", "C3", "F2", "G2", "B2", "A2"][s], POWER, -25),
          chord(["C3", "F3", "G2", "E3", "A2", "B2", "D3", "E3"][s], SUS2, -25)))],
      pan=lambda s: spread(1.0 - 0.03 * s)),

    P("Resonator Subtle",
      "A faint, long-ringing D minor ninth behind the drums (mix 1 %): every "
      "band decays at the same rate, widened, gliding when morph moves.",
      params("Lineal", 27.1, 0, 1, 1, 58, 295, 0, 8.23, "Clean", 10, 0, 133.5, 1, -1.3),
      delay=lambda s: chord(SUBTLE_CHORDS[s][0], SUBTLE_CHORDS[s][1], 27.1),
      pan=lambda s: [fan(0.2, 0.6), fan(0.3, 0.8, 1), wave(0.5, 0.3, 2.0),
                     spread(0.5), fan(0.6, 0.2), sweep(-0.6, 0.6),
                     sweep(0.6, -0.6), spread(0.7, phase=1)][s]),

    P("Resonator Tonka",
      "Short, plinky toy-box tones: each hit plucks a pentatonic chord an "
      "octave up that dies away quickly and bounces between the sides.",
      params("Soft", 25, 0, 1, 1, 40, 0, 1, 0, "Clean", 300, 1, 90, 30, 0.5),
      delay=lambda s: chord(["C5", "G4", "A4", "D5", "F4", "E5", "Bb4", "C5"][s],
                            PENTA, 25),
      pan=lambda s: spread(0.4 + 0.05 * s, phase=s)),

    P("Resonator Warm Heavy",
      "A heavy, saturated low power chord: every hit drives a droning low-E "
      "resonance through the saturator, with a long ringing body.",
      params("Hard", -40, 0, 1, 0, 86, 200, 0, 14.29, "Saturate", 35, 0, 80, 40, -3.5),
      delay=lambda s: chord(["E1", "E1", "D1", "G1", "A1", "C2", "B1", "E1"][s],
                            POWER if s < 4 else (0, 5, 12), -40, lift=s * 0.1),
      pan=lambda s: splice(centre(), 6, spread(0.3 + 0.05 * s))),

    P("Room Clean",
      "A natural, clean small room: reflections of 20 to 50 ms, gently spread, "
      "that add space without colour.",
      params("Hard", 60, 1, 0, 0, 40, 50, 1, 0, "Clean", 10, 0, 120, 30, 0.5),
      delay=lambda s: smooth(scatter(seed_of("Room Clean", s), 0.2, 0.9), 1),
      pan=lambda s: jitter(spread(0.35, phase=s), seed_of("Room Clean", 30 + s), 0.08)),

    P("Room Clean Caos",
      "A clean but chaotic room: wildly uneven reflections up to 95 ms thrown "
      "to random places; with no smoothing, moving morph reshuffles the walls.",
      params("Soft", 95, 1, 0, 0, 48, 0, 0, 64.3, "Clean", 10, 0, 160, 35, 1.5),
      delay=lambda s: scatter(seed_of("Room Clean Caos", s), 0.02, 1.0),
      pan=lambda s: pan_scatter(seed_of("Room Clean Caos", 40 + s), 1.0)),

    P("Room Coder",
      "Robotic vocoder-like box: tiny delays of 1 to 4 ms in blocks of bands "
      "ring as fixed comb pitches and turn drums into a talking machine.",
      params("Hard", 8, 1, 0, 0, 70, 0, 1, 0, "Clean", 150, 0, 100, 45, 2.5),
      delay=lambda s: steps(*[(0.25, 0.5, 0.125, 0.375),
                              (0.5, 0.25, 0.375, 0.125),
                              (0.125, 0.125, 0.5, 0.5),
                              (0.375, 0.25, 0.25, 0.5),
                              (1.0, 0.5, 0.25, 0.125),
                              (0.125, 0.25, 0.5, 1.0),
                              (0.75, 0.375, 0.75, 0.375),
                              (0.25, 0.25, 0.25, 0.25)][s]),
      pan=lambda s: steps(*[(0.5, 0.2, 0.8, 0.5), (0.8, 0.5, 0.2, 0.5)][s % 2])),

    P("Room Damper",
      "A heavily damped room: one soft, boomy set of reflections of the lows and "
      "mids, no ringing tail, and hardly any highs in the echo.",
      params("Lineal", 35, 1, 0, 0, 15, 200, 1, 0, "Clean", 60, 0, 90, 40, 1),
      delay=lambda s: quiet_top(ramp(0.75 + 0.03 * s, 0.35 - 0.03 * s), 12 - s % 3),
      pan=lambda s: spread(0.25, phase=s)),

    P("Room Hell",
      "A huge, hot cave compressed into a room: dense 60 to 100 ms reflections "
      "with high feedback, bouncing ping-pong, very wide.",
      params("Soft", -100, 1, 0, 0, 74, 300, 0, 0, "Clean", 10, 1, 170, 45, 1.5),
      delay=lambda s: zigzag(0.0 + 0.03 * s, 0.6 - 0.02 * s, 3 + s % 4, s),
      pan=lambda s: fan(0.6, 1.0, phase=s)),

    P("Room Hit",
      "Tight early reflections (10 to 25 ms) that make every hit sound bigger "
      "and punchier without a tail.",
      params("Hard", 25, 1, 0, 0, 20, 30, 1, 0, "Clean", 80, 0, 130, 50, 2.5),
      delay=lambda s: steps(*[(0.4, 0.6, 0.8, 1.0), (1.0, 0.8, 0.6, 0.4),
                              (0.5, 1.0, 0.5, 1.0), (0.6, 0.6, 1.0, 1.0),
                              (0.8, 0.4, 0.8, 0.4), (1.0, 1.0, 0.6, 0.6),
                              (0.45, 0.7, 0.7, 0.45), (0.7, 0.45, 0.45, 0.7)][s]),
      pan=lambda s: spread(0.45, phase=s)),

    P("Room Quendle",
      "A wobbly, mirrored little room whose walls seem to breathe: rippling "
      "reflection times and a slow glide whenever morph moves.",
      params("Lineal", -70, 1, 0, 0, 58, 900, 0, 64, "Clean", 10, 0, 140, 35, 0),
      delay=lambda s: wave(0.5, 0.35, 0.5 + 0.5 * s, 0.13 * s),
      pan=lambda s: wave(0.5, 0.4, 0.5 + 0.5 * s, 0.13 * s + 0.25)),

    P("Room Radio",
      "A crunchy, mono little box: saturated, telephone-thin reflections of the "
      "mids only, like drums heard through an old radio speaker.",
      params("Hard", 18, 1, 0, 0, 45, 20, 1, 0, "Saturate", 900, 0, 0, 55, 2.5),
      delay=lambda s: zigzag(0.3, 0.9, 4 + s % 3, s),
      pan=lambda s: centre()),

    P("Room Road",
      "An underpass by the road: long, low rumbling reflections up to 90 ms "
      "with short bright ones on top, passing left and right.",
      params("Soft", 9, 0, 0, 0, 52, 120, 1, 28.57, "Clean", 30, 1, 150, 40, 1.5),
      delay=lambda s: bend(1.0 - 0.04 * s, 0.25 + 0.03 * s, 0.8 + 0.1 * s),
      pan=lambda s: sweep(-0.8 + 0.2 * s, 0.8 - 0.2 * s)),

    P("Room Spring",
      "A spring reverb: the bands come back one after another from lows to "
      "highs, giving the typical chirping, boingy drip.",
      params("Lineal", 45, 1, 0, 0, 66, 0, 1, 0, "Clean", 120, 0, 70, 40, 1.5),
      delay=lambda s: bend(0.03, 1.0 - 0.05 * s, 1.6 - 0.1 * s),
      pan=lambda s: spread(0.15 + 0.05 * s, phase=s)),

    P("Room Tube",
      "Inside a metal pipe: every band shares one short delay (6 ms), so the "
      "echoes fuse into a hollow tube resonance; morph changes the tube length.",
      params("Lineal", 12, 1, 0, 0, 66, 100, 1, 0, "Clean", 10, 0, 60, 40, 1),
      delay=lambda s: flat([0.5, 0.35, 0.7, 0.25, 0.85, 0.42, 0.6, 1.0][s]),
      pan=lambda s: centre() if s % 2 == 0 else spread(0.2)),

    P("Room Tube Duo",
      "Two pipes of different length, one on the left and one on the right: a "
      "hollow stereo resonance that beats between the two tubes.",
      params("Hard", 15, 1, 0, 0, 60, 100, 1, 0, "Clean", 10, 0, 150, 42, 1.5),
      delay=lambda s: alternate(*[(0.35, 0.6), (0.5, 0.75), (0.25, 0.4), (0.6, 0.9),
                                  (0.3, 0.8), (0.45, 0.55), (0.2, 1.0), (0.7, 0.5)][s]),
      pan=lambda s: spread(0.7 + 0.04 * s)),

    P("Unreal Angel",
      "A bright, heavenly wash: long ping-pong echoes of the upper spectrum "
      "that float up and out very wide; morph turns the shimmer around.",
      params("Lineal", 85, 0, 0, 0, 70, 1500, 1, 20, "Clean", 400, 1, 170, 40, 2),
      delay=lambda s: [bend(0.3, 1.0, 0.7), wave(0.7, 0.25, 1.5),
                       mirror(bend(0.35, 1.0, 1.5)), zigzag(0.4, 1.0, 5),
                       ramp(0.9, 0.5), steps(0.5, 0.8, 1.0, 0.65),
                       wave(0.6, 0.35, 3.0, 0.25), scatter(seed_of("Unreal Angel", 7), 0.45, 1.0)][s],
      pan=lambda s: fan(0.4, 0.95, phase=s)),

    P("Unreal Call",
      "Voices calling from far away: the mids answer almost a second later "
      "from the far sides, lows and highs a little earlier.",
      params("Hard", 95, 0, 0, 0, 56, 800, 1, 71.43, "Clean", 250, 1, 200, 38, 2),
      delay=lambda s: [wave(0.75, 0.2, 0.5), steps(0.6, 1.0, 1.0, 0.7),
                       alternate(0.55, 0.95), ramp(1.0, 0.55),
                       steps(0.5, 0.9, 0.5, 0.9), splice(flat(0.7), 5, steps(1.0, 0.95, 0.9, 0.8)),
                       ramp(0.5, 1.0), pattern(0.6, 0.8, 1.0)][s],
      pan=lambda s: spread(0.9, phase=s)),

    P("Unreal Dist",
      "A dirty, distorted ping-pong wash: saturated repeats of 0.15 to 0.6 s "
      "pile up into a gritty cloud; the morph slots shuffle their timing.",
      params("Hard", 60, 0, 0, 0, 66, 150, 1, 55, "Saturate", 160, 1, 170, 55, 0.5),
      delay=lambda s: [zigzag(0.2, 1.0, 4), scatter(seed_of("Unreal Dist", 1), 0.25, 1.0),
                       alternate(0.3, 0.95), wave(0.6, 0.35, 2.0),
                       bend(1.0, 0.2, 0.5), steps(0.9, 0.3, 0.7, 0.45),
                       zigzag(0.35, 0.85, 3, 1), ramp(0.25, 1.0)][s],
      pan=lambda s: fan(0.3, 0.8, phase=s)),

    P("Unreal Falling",
      "Every echo falls: the highs come back first and the lows last, up to "
      "0.7 s later; moving morph makes the repeats glide in pitch.",
      params("Lineal", 80, 0, 0, 0, 60, 1800, 0, 35, "Clean", 40, 1, 130, 40, 1.5),
      delay=lambda s: [bend(1.0, 0.1, 0.6), ramp(1.0, 0.15),
                       steps(1.0, 0.7, 0.45, 0.2), offset(blend(ramp(0.9, 0.05), zigzag(0.0, 0.3, 4), 0.5), 0.1),
                       bend(0.9, 0.05, 2.0), jitter(ramp(1.0, 0.2), seed_of("Unreal Falling", 5), 0.1),
                       ramp(0.6, 0.05), ramp(1.0, 0.5)][s],
      pan=lambda s: sweep(-0.8 + 0.15 * s, 0.8 - 0.2 * s)),

    P("Unreal Forsaken",
      "Dark and lonely: only the lows and mids echo, up to almost a second "
      "late, slowly smearing into a narrow, bleak wash.",
      params("Soft", -100, 0, 0, 0, 74, 2000, 0, 85, "Clean", 10, 1, 60, 42, 2),
      delay=lambda s: splice([ramp(0.05, 0.5), flat(0.1), zigzag(0.05, 0.45, 4),
                              ramp(0.5, 0.05), steps(0.1, 0.3, 0.2, 0.4),
                              wave(0.3, 0.25, 1.0), alternate(0.05, 0.35),
                              bend(0.02, 0.6, 2.0)][s], 10 - s % 3, 1.0),
      pan=lambda s: spread(0.25 + 0.05 * s, phase=s)),

    P("Unreal High",
      "Only the air of the signal echoes: long, very wide ping-pong sparkle "
      "above 2.4 kHz, floating over the untouched drums.",
      params("Hard", 60, 0, 0, 0, 66, 1000, 1, 40, "Clean", 2400, 1, 200, 45, 2.5),
      delay=lambda s: [zigzag(0.3, 1.0, 3), wave(0.65, 0.3, 2.0), ramp(0.4, 1.0),
                       alternate(0.45, 1.0), mirror(zigzag(0.35, 0.95, 4)),
                       steps(0.6, 0.9, 0.5, 1.0), wave(0.7, 0.25, 3.0, 0.5),
                       bend(1.0, 0.4, 2.0)][s],
      pan=lambda s: spread(0.95, phase=s)),

    P("Unreal Sartunal",
      "Saturated tonal wash: the bands ring on a drifting minor chord, driven "
      "into distortion; morph glides the resonances from chord to chord.",
      params("Soft", -8, 0, 1, 0, 78, 700, 0, 57.14, "Saturate", 60, 1, 150, 35, -1),
      delay=lambda s: chord(["A2", "F2", "C3", "G2", "D3", "Bb2", "E2", "A2"][s],
                            MIN7 if s % 2 == 0 else MAJ7, -8),
      pan=lambda s: fan(0.2, 0.8, phase=s)),

    P("Unreal Scream",
      "Screaming, dissonant high resonances that howl on after every hit, "
      "distorted and thrown from side to side.",
      params("Hard", 35, 0, 1, 1, 45, 250, 0, 25, "Saturate", 150, 1, 170, 22, -6),
      delay=lambda s: chord(["B4", "F4", "C5", "Gb4", "Db5", "G4", "D5", "B4"][s],
                            CLUSTER if s % 2 == 0 else TRITONE, 35, lift=0.5, ceiling=2200),
      pan=lambda s: spread(0.85, phase=s)),

    P("Unreal Tribal",
      "Big ritual drums: the bands repeat on a sixteenth-note grid at 120 BPM, "
      "so every hit rolls on as a wide, polyrhythmic pattern.",
      params("Hard", 100, 0, 0, 0, 55, 0, 1, 14.29, "Clean", 20, 1, 150, 45, 1.5),
      delay=lambda s: [TRIBAL[s][b // 2] for b in range(BANDS)],
      pan=lambda s: place(*[(-0.6, 0.6), (0.8, -0.8, 0), (-1, 0, 1, 0)][s % 3])),

    P("Unreal Voices",
      "Ghostly choir: the resonances sit on vowel formants over a low drone, "
      "and morph walks through a - e - i - o - u as the voices sing.",
      params("Lineal", 0, 0, 1, 0, 72, 500, 1, 43, "Clean", 90, 1, 160, 32, 0.5),
      delay=lambda s: voice(VOWELS[s], [147, 131, 165, 147, 139, 175, 196, 147][s], 0),
      pan=lambda s: fan(0.2, 0.7, phase=s)),

    P("Warm Beast",
      "A big, growling saturated echo of the lows and low mids, 0.4 to 0.7 s "
      "long, like a pushed tape machine; moving morph bends its pitch.",
      params("Hard", 70, 0, 0, 0, 62, 250, 0, 28.57, "Saturate", 30, 0, 130, 45, -3.5),
      delay=lambda s: bend(1.0 - 0.02 * s, 0.45 + 0.05 * s, 0.5 + 0.2 * s),
      pan=lambda s: splice(centre(), 6, spread(0.3 + 0.05 * s, phase=s))),

    P("Warm Black Room",
      "A warm, pitch-black small room: saturated reflections of the lows and "
      "mids only, the top end kept completely out of the echo.",
      params("Soft", 55, 1, 0, 0, 60, 80, 1, 0, "Saturate", 10, 0, 80, 40, -1),
      delay=lambda s: quiet_top(smooth(scatter(seed_of("Warm Black Room", s), 0.3, 1.0)), 10 - s % 3),
      pan=lambda s: spread(0.3, phase=s)),

    P("Warm Hellish",
      "Infernal, saturated ping-pong feedback: long mirrored repeats that "
      "burn and smear into a dense, wide roar.",
      params("Lineal", -85, 0, 0, 0, 73, 400, 0, 80, "Saturate", 20, 1, 160, 50, -3),
      delay=lambda s: [scatter(seed_of("Warm Hellish", s), 0.0, 0.7), zigzag(0.0, 0.6, 3),
                       wave(0.35, 0.3, 2.5), alternate(0.1, 0.5),
                       ramp(0.0, 0.6), zigzag(0.05, 0.55, 5, 2),
                       scatter(seed_of("Warm Hellish", 16), 0.0, 0.4),
                       bend(0.6, 0.0, 0.5)][s],
      pan=lambda s: fan(0.5, 1.0, phase=s)),

    P("Warm Kill Bass",
      "Saturated ping-pong echoes with the low end cut out: bass and kick stay "
      "dry and tight while warm mid and high repeats fill the space.",
      params("Soft", 33, 0, 0, 0, 48, 60, 1, 0, "Saturate", 300, 1, 130, 50, 4),
      delay=lambda s: ramp(0.5 + 0.05 * s, 1.0 - 0.04 * s) if s % 2 == 0 else
                      alternate(0.6 + 0.03 * s, 1.0 - 0.02 * s),
      pan=lambda s: spread(0.4, first=6, phase=s)),

    P("Warm Solid",
      "A solid, warm single-tap echo: all bands together at 0.32 s through "
      "saturation, like a well-driven tape delay; morph changes the tape speed.",
      params("Lineal", 32, 0, 0, 0, 40, 100, 1, 0, "Saturate", 25, 0, 100, 35, -2.5),
      delay=lambda s: flat([1.0, 0.75, 0.5, 0.875, 0.625, 0.375, 0.9, 0.8][s]),
      pan=lambda s: centre() if s < 4 else spread(0.1 * (s - 3))),

    # --- later presets: Level, Decay, modulation and freeze ----------------
    P("Yard Decay Split",
      "Decay split: the lows keep repeating at 78 % feedback while every band above repeats less, and the top bands answer only once - a long dub tail under crisp single slaps.",
      params("Hard", 48, 0, 0, 0, 78, 120, 1, 0, "Clean", 30, 0, 120, 38, -1.5),
      delay=lambda s: ramp(0.62 - 0.02 * s, 0.3 + 0.02 * s),
      pan=lambda s: fan(0.0, 0.6, phase=s),
      decay=lambda s: bend(1.0, 0.0, 0.8 + 0.1 * s)),
    P("Yard Level Spotlight",
      "Level spotlight: each slot lifts one group of bands to full level and sinks the rest to -24 dB, so moving morph walks a spotlight of echoes from the lows to the highs.",
      params("Lineal", 40, 0, 0, 0, 55, 250, 1, 0, "Clean", 20, 1, 130, 45, 2),
      delay=lambda s: jitter(ramp(0.45, 0.75), seed_of("Yard Level Spotlight", s), 0.08),
      pan=lambda s: spread(0.5, phase=s),
      level=lambda s: [1.0 if abs(b - 2 * s - 0.5) <= 2.5 else 0.5 for b in range(BANDS)]),
    P("Zephyr Drift",
      "Modulated echo times: long, soft repeats whose times swing slowly (35 % depth at 0.35 Hz), left and right in opposite ways - a wide, chorused tape drift; the highs fade faster than the lows.",
      params("Soft", 55, 0, 0, 0, 62, 150, 1, 0, "Clean", 60, 0, 140, 40, 0),
      delay=lambda s: ramp(0.55, 0.85 - 0.03 * s),
      pan=lambda s: fan(0.2, 0.5, phase=s),
      later={"modRate": 0.35, "modDepth": 35},
      level=lambda s: ramp(1.0, 0.8),
      decay=lambda s: ramp(1.0, 0.7)),
    P("Zephyr Freeze Bed",
      "Built for Freeze: dense, slowly drifting echoes with the low bands 12 dB down; play a chord, switch Freeze on and it holds as a pad while you play over it, switch it off and it fades away.",
      params("Hard", 35, 0, 0, 0, 70, 300, 1, 0, "Clean", 120, 0, 160, 42, -1),
      delay=lambda s: jitter(ramp(0.35, 0.9), seed_of("Zephyr Freeze Bed", s), 0.1),
      pan=lambda s: pan_scatter(seed_of("Zephyr Freeze Bed pan", s), 0.7),
      later={"modRate": 0.2, "modDepth": 20},
      level=lambda s: bend(0.75, 1.0, 0.5)),
]


# ---------------------------------------------------------------------------
# Writing: JUCE XmlElement::writeTo style (UTF-8, CR LF, attribute lines
# wrapped once they pass 60 columns), which is exactly what the plug-in
# writes when it saves a user preset.
# ---------------------------------------------------------------------------

NEWLINE = "\r\n"
LINE_WRAP = 60


def _legal_xml_chars():
    legal = set(range(ord("a"), ord("z") + 1)) | set(range(ord("A"), ord("Z") + 1))
    legal |= set(range(ord("0"), ord("9") + 1))
    legal |= {ord(c) for c in " .,;:-()_+=?!$#@[]/|*%~{}'\\"}
    return legal


_LEGAL = _legal_xml_chars()
_NAMED = {"&": "&amp;", '"': "&quot;", ">": "&gt;", "<": "&lt;"}


def escape_attribute(text):
    """Escape attribute text the way JUCE does: plain ASCII letters, digits and
    a few punctuation characters as they are, the XML specials as named
    entities, everything else (line breaks, non-ASCII) as &#N; references."""
    out = []
    for ch in text:
        if ord(ch) in _LEGAL:
            out.append(ch)
        elif ch in _NAMED:
            out.append(_NAMED[ch])
        else:
            out.append("&#%d;" % ord(ch))
    return "".join(out)


def element(tag, attributes, indent, children=None):
    """One element as text, wrapping attributes like JUCE (indent >= 0)."""
    text = " " * indent + "<" + tag
    line_len = 0
    for name, value in attributes:
        if line_len > LINE_WRAP:
            text += NEWLINE + " " * (indent + len(tag) + 1)
            line_len = 0
        att = " %s=\"%s\"" % (name, escape_attribute(value))
        text += att
        line_len += len(att)
    if not children:
        return text + "/>"
    text += ">"
    for child in children:
        text += NEWLINE + child
    return text + NEWLINE + " " * indent + "</" + tag + ">"


def quantise(v):
    """Curve values as the editor stores them: a multiple of 0.001 (halves
    away from zero), clamped to [0, 1], single precision."""
    q = float(Decimal(repr(float(v))).quantize(Decimal("0.001"), rounding=ROUND_HALF_UP))
    return f32(min(1.0, max(0.0, q)))


def curve_text(curve):
    if len(curve) != BANDS:
        raise ValueError("a curve needs %d values, got %d" % (BANDS, len(curve)))
    return " ".join("%g" % quantise(v) for v in curve)


def slot_curves(spec):
    curves = [spec(s) for s in range(SLOTS)] if callable(spec) else list(spec)
    if len(curves) != SLOTS:
        raise ValueError("need %d slots, got %d" % (SLOTS, len(curves)))
    return curves


def preset_xml(preset):
    """The complete file text of one preset."""
    missing = set(PARAMETERS) - set(preset["params"])
    if missing or set(preset["params"]) - set(PARAMETERS):
        raise ValueError("%s: parameter set mismatch %s" % (preset["name"], missing))
    if set(preset["later"]) - set(LATER_PARAMETERS):
        raise ValueError("%s: unknown later parameters" % preset["name"])
    values = dict(preset["params"], **preset["later"])
    children = []
    for pid in sorted(values):
        if pid in preset["omit"]:
            continue
        value = param_value(pid, values[pid])
        children.append(element("PARAM", [("id", pid), ("value", format_param(value))], 2))
    delays, pans = slot_curves(preset["delay"]), slot_curves(preset["pan"])
    levels = slot_curves(preset["level"]) if preset["level"] is not None else None
    decays = slot_curves(preset["decay"]) if preset["decay"] is not None else None
    curve_attributes = []
    for s in range(SLOTS):
        curve_attributes.append(("b%dc0" % s, curve_text(delays[s])))
        curve_attributes.append(("b%dc2" % s, curve_text(pans[s])))
        # Level and Decay are stored under curve indices 3 and 4, after Pan,
        # as the plug-in saves them; a preset without one stores neither.
        if levels is not None or decays is not None:
            curve_attributes.append(("b%dc3" % s, curve_text(levels[s] if levels else flat(1.0))))
            curve_attributes.append(("b%dc4" % s, curve_text(decays[s] if decays else flat(1.0))))
    curve_attributes.append(("state", " ".join(["0"] * BANDS)))
    children.append(element("CURVES", curve_attributes, 2))
    root = element("PARAMS", [("presetName", preset["name"])], 0, children)
    return '<?xml version="1.0" encoding="UTF-8"?>' + NEWLINE + NEWLINE + root + NEWLINE


# ---------------------------------------------------------------------------
# Overview document.
# ---------------------------------------------------------------------------

def _num(pid, preset):
    v = param_value(pid, preset["params"][pid])
    return ("%.2f" % v).rstrip("0").rstrip(".")


def docs_markdown():
    lines = [
        "# Factory presets",
        "",
        "The %d factory presets of Vantrel, in the order hosts number them as programs (the preset menu groups them by their first word)." % len(FACTORY),
        "This page is generated by `tools/presets/make_factory_presets.py` from the",
        "same table that writes `resources/presets/`; edit the table, not this page.",
        "",
        "Columns: split filter, delay scale (%; with tonal on, a pitch shift),",
        "warp (0.1 s range), tonal / release, feedback (%), morph (%), processing,",
        "high-pass on the echoes (Hz), ping-pong, width (%), mix (%), output (dB).",
        "",
        "| # | Preset | Intent | Filter | Scale | Warp | Tonal | Feedback | Morph "
        "| Processing | HP | PP | Width | Mix | Output |",
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    for i, p in enumerate(sorted_presets()):
        q = p["params"]
        tonal = ("on + release" if q["release"] else "on") if q["tonal"] else "-"
        pp = "-" if "pingPong" in p["omit"] else ("on" if q["pingPong"] else "-")
        width = "-" if "width" in p["omit"] else _num("width", p)
        lines.append("| %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            i, p["name"], p["intent"], q["filter"], _num("scale", p),
            "on" if q["warp"] else "-", tonal, _num("feedback", p), _num("morph", p),
            q["processing"], _num("hp", p), pp, width, _num("mix", p), _num("output", p)))
    lines.append("")
    lines.append("\"Metal Dark Room\" does not store Ping Pong and Width; they load at their")
    lines.append("defaults (off, 100 %).")
    lines.append("")
    lines.append("## Level, Decay and modulation")
    lines.append("")
    lines.append("The presets from %d on show the Level and Decay curves and the modulated" % FIRST_SET)
    lines.append("echo times; their names sort after the first %d, so hosts keep those" % FIRST_SET)
    lines.append("programs' numbers. Presets that store no Level or Decay curve play them at 1")
    lines.append("(0 dB, the whole feedback); no factory preset stores Freeze on.")
    lines.append("")
    lines.append("| # | Preset | Level (slot 1, band 1 to 16) | Decay (slot 1) | Mod depth | Mod rate |")
    lines.append("|---|---|---|---|---|---|")
    for i, p in enumerate(sorted_presets()):
        if i < FIRST_SET:
            continue
        def describe(spec):
            if spec is None:
                return "1"
            c = [quantise(v) for v in slot_curves(spec)[0]]
            return "%g to %g" % (c[0], c[-1]) if len(set(c)) > 1 else "%g" % c[0]
        later = p["later"]
        lines.append("| %d | %s | %s | %s | %s | %s |" % (
            i, p["name"], describe(p["level"]), describe(p["decay"]),
            "%g %%" % later["modDepth"] if "modDepth" in later else "0 %",
            "%g Hz" % later["modRate"] if "modRate" in later else "-"))
    lines.append("")
    return "\n".join(lines)


# ---------------------------------------------------------------------------
# Main.
# ---------------------------------------------------------------------------

def sorted_presets():
    # The plug-in lists its factory presets sorted without regard to case;
    # for names of letters and spaces that is this key.
    return sorted(FACTORY, key=lambda p: p["name"].lower())


def validate():
    names = [p["name"] for p in FACTORY]
    if len(set(names)) != len(names) or len(names) < FIRST_SET:
        raise SystemExit("expected distinct preset names, at least %d, got %d" % (FIRST_SET, len(set(names))))
    # The later presets come after the first set in the menu, so the host's
    # program numbers of the first set never change.
    first = sorted(names[:FIRST_SET], key=str.lower)
    if [p["name"] for p in sorted_presets()][:FIRST_SET] != first:
        raise SystemExit("a later preset's name sorts among the first %d" % FIRST_SET)
    for p in FACTORY[:FIRST_SET]:
        if p["later"] or p["level"] is not None or p["decay"] is not None:
            raise SystemExit("%s: the first presets stay as they are" % p["name"])
    for p in FACTORY:
        if not p["intent"] or "\n" in p["intent"]:
            raise SystemExit("%s: intent must be one line" % p["name"])


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = list(argv[1:])
    check = "--check" in args
    if check:
        args.remove("--check")
    docs_path = None
    if "--docs" in args:
        i = args.index("--docs")
        docs_path = args[i + 1]
        del args[i:i + 2]
    if len(args) > 1 or any(a.startswith("-") for a in args):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    outdir = args[0] if args else os.path.join(root, "resources", "presets")
    if docs_path is None and not args:
        docs_path = os.path.join(root, "docs", "presets.md")

    validate()
    outputs = [(os.path.join(outdir, p["name"] + ".vtpreset"), preset_xml(p).encode("utf-8"))
               for p in sorted_presets()]
    if docs_path:
        outputs.append((docs_path, docs_markdown().encode("utf-8")))

    stale = 0
    for path, data in outputs:
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale += 1
                print("out of date: %s" % path)
            continue
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote %s (%d bytes)" % (path, len(data)))

    expected = {p["name"] + ".vtpreset" for p in FACTORY}
    if os.path.isdir(outdir):
        for extra in sorted(set(f for f in os.listdir(outdir) if f.endswith(".vtpreset")) - expected):
            print("note: %s is not a factory preset of this table" % os.path.join(outdir, extra))
    if check:
        print("%d of %d files up to date" % (len(outputs) - stale, len(outputs)))
        return 1 if stale else 0
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
