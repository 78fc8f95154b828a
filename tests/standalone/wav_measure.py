#!/usr/bin/env python3
"""Measures a recorded WAV file: length, peak and samples that are not finite.

  wav_measure.py FILE [silent|sound] [--seconds S]

Prints "seconds=… channels=… rate=… peak=… peak_dbfs=… nonfinite=…" and fails (exit 1) on any non-finite
sample, on a recording shorter than S seconds, or when the recording is not what was expected:
"silent" is a peak below -90 dBFS, "sound" a peak between -40 dBFS and full scale.

Reads integer PCM (16, 24, 32 bits) and 32-bit float, plain or extensible. A recorder that writes
32-bit integers from float samples turns NaN, infinity and anything beyond full scale into the
integer -2^31, which a correct signal never reaches (-1.0 becomes -2^31 + 1): those count as
non-finite.
"""
import argparse
import math
import struct
import sys

PCM, FLOAT, EXTENSIBLE = 1, 3, 0xFFFE
SILENT_DBFS, SOUND_DBFS = -90.0, -40.0


def read_chunks(data):
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit("not a WAV file")
    chunks, offset = {}, 12
    while offset + 8 <= len(data):
        name, size = struct.unpack_from("<4sI", data, offset)
        chunks.setdefault(name, data[offset + 8:offset + 8 + size])
        offset += 8 + size + (size & 1)
    if b"fmt " not in chunks or b"data" not in chunks:
        raise SystemExit("WAV file without fmt or data chunk")
    return chunks


def samples(fmt, body):
    """Yields each sample as a float of full scale 1, or None where it is not finite."""
    tag, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", fmt)
    if tag == EXTENSIBLE:
        tag = struct.unpack_from("<H", fmt, 24)[0]
    width = bits // 8
    count = len(body) // width
    if tag == FLOAT and bits == 32:
        values = (v if math.isfinite(v) else None for v in struct.unpack_from("<%df" % count, body))
    elif tag == PCM and bits in (16, 32):
        scale = float(2 ** (bits - 1) - 1)
        lowest = -(2 ** (bits - 1))
        code = "h" if bits == 16 else "i"
        values = (None if (bits == 32 and v == lowest) else v / scale
                  for v in struct.unpack_from("<%d%s" % (count, code), body))
    elif tag == PCM and bits == 24:
        values = (int.from_bytes(body[i:i + 3], "little", signed=True) / float(2 ** 23 - 1)
                  for i in range(0, count * 3, 3))
    else:
        raise SystemExit("unsupported WAV format %d with %d bits" % (tag, bits))
    return channels, rate, count, values


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("expect", nargs="?", choices=("silent", "sound"))
    parser.add_argument("--seconds", type=float, default=0.0)
    args = parser.parse_args()

    with open(args.file, "rb") as stream:
        chunks = read_chunks(stream.read())
    channels, rate, count, values = samples(chunks[b"fmt "], chunks[b"data"])
    peak, nonfinite = 0.0, 0
    for value in values:
        if value is None:
            nonfinite += 1
        else:
            peak = max(peak, abs(value))
    seconds = count / channels / rate
    peak_dbfs = 20 * math.log10(peak) if peak > 0 else -math.inf
    print("seconds=%.3f channels=%d rate=%d peak=%.6f peak_dbfs=%.1f nonfinite=%d"
          % (seconds, channels, rate, peak, peak_dbfs, nonfinite))

    faults = []
    if nonfinite:
        faults.append("%d samples are not finite" % nonfinite)
    if seconds < args.seconds:
        faults.append("shorter than %.3f s" % args.seconds)
    if args.expect == "silent" and peak_dbfs >= SILENT_DBFS:
        faults.append("not silent")
    if args.expect == "sound" and not SOUND_DBFS <= peak_dbfs <= 0.0:
        faults.append("no sound between %.0f dBFS and full scale" % SOUND_DBFS)
    for fault in faults:
        print(args.file + ": " + fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
