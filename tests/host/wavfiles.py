"""WAV files for the host tests: what they write and what they read back."""

import struct


class Failure(Exception):
    pass


def write_float_wav(path, rate, channels):
    """Writes 32-bit float samples, one list per channel."""
    frames = len(channels[0])
    data = bytearray(frames * 4 * len(channels))
    for i in range(frames):
        for c, samples in enumerate(channels):
            struct.pack_into("<f", data, (i * len(channels) + c) * 4, samples[i])
    width = 4 * len(channels)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 26 + 12 + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHHH", 18, 3, len(channels), rate, rate * width, width, 32, 0))
        f.write(b"fact" + struct.pack("<II", 4, frames))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_wav(path):
    """Returns (rate, [left, right]) as floats; PCM 16/24/32 or 32-bit float."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        raise Failure(f"{path} is not a WAV file")
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(blob):
        tag, size = blob[pos:pos + 4], struct.unpack_from("<I", blob, pos + 4)[0]
        body = blob[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
            if fmt[0] == 0xFFFE:  # extensible: the sub-format's first field is the code
                fmt = (struct.unpack_from("<H", body, 24)[0],) + fmt[1:]
        elif tag == b"data":
            data = body
        pos += 8 + size + (size & 1)
    if fmt is None or data is None:
        raise Failure(f"{path} has no format or no data")
    code, channels, rate, _, _, bits = fmt
    width = bits // 8
    count = len(data) // (width * channels)
    if code == 3 and bits == 32:
        values = struct.unpack_from(f"<{count * channels}f", data)
    elif code == 1 and bits in (16, 32):
        scale = float(1 << (bits - 1))
        values = [v / scale for v in struct.unpack_from(f"<{count * channels}{'h' if bits == 16 else 'i'}", data)]
    elif code == 1 and bits == 24:
        values = [int.from_bytes(data[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, count * channels * 3, 3)]
    else:
        raise Failure(f"{path}: unsupported WAV format {code}/{bits}")
    return rate, [list(values[c::channels]) for c in range(channels)]


