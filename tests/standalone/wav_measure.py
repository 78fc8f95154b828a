#!/usr/bin/env python3
"""Measures a recorded WAV file: length, peak and samples that are not finite.

  wav_measure.py FILE [silent|sound] [--seconds S] [--pitch]

Prints "seconds=… channels=… rate=… peak=… peak_dbfs=… nonfinite=…" and fails (exit 1) on any non-finite
sample, on a recording shorter than S seconds, or when the recording is not what was expected:
"silent" is a peak below -90 dBFS, "sound" a peak between -40 dBFS and full scale. With --pitch it
prints "pitch_hz=…" too: the fundamental of the loudest part of the recording ("none" without one),
found by its period (YIN), which tells a note played bent from one played straight.

Reads 32-bit float files, plain or extensible, as the rig records them: in integer PCM a recorder
writes NaN, infinity and full scale alike (this libsndfile writes each of them as -2^31 in 32 bits),
so only floats tell a full-scale sample from one that is not a number.
"""
import argparse
import math
import struct
import sys

FLOAT, EXTENSIBLE = 3, 0xFFFE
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
    if tag != FLOAT or bits != 32:
        raise SystemExit("WAV format %d with %d bits: only 32-bit float tells full scale from NaN" % (tag, bits))
    count = len(body) // 4
    values = (v if math.isfinite(v) else None for v in struct.unpack_from("<%df" % count, body))
    return channels, rate, count, values


PITCH_DECIMATION, PITCH_WINDOW, PITCH_THRESHOLD = 4, 2048, 0.15
LOWEST_PITCH, HIGHEST_PITCH = 50.0, 1000.0


def loudest_part(mono, length):
    """The stretch of the given length, on a grid of half its length, that holds the most energy."""
    starts = range(0, max(1, len(mono) - length + 1), length // 2)
    best = max(starts, key=lambda start: sum(v * v for v in mono[start:start + length]))
    return mono[best:best + length]


def pitch(channels, rate, values):
    """The fundamental in Hz by YIN's cumulative mean normalised difference, or None. The channels are
    mixed and every few samples averaged, which keeps the period and makes the search cheap."""
    step = channels * PITCH_DECIMATION
    mono = [sum(values[i:i + step]) / step for i in range(0, len(values) - step + 1, step)]
    rate /= PITCH_DECIMATION
    shortest, longest = int(rate / HIGHEST_PITCH), int(rate / LOWEST_PITCH) + 1
    part = loudest_part(mono, PITCH_WINDOW + longest + 1)
    if len(part) < PITCH_WINDOW + longest + 1 or not any(part):
        return None
    head = part[:PITCH_WINDOW]
    difference = [0.0] + [sum((a - b) ** 2 for a, b in zip(head, part[lag:lag + PITCH_WINDOW]))
                          for lag in range(1, longest + 1)]
    normalised, running = [1.0], 0.0
    for lag in range(1, longest + 1):
        running += difference[lag]
        normalised.append(difference[lag] * lag / running if running > 0 else 1.0)
    lag = next((lag for lag in range(shortest, longest) if normalised[lag] < PITCH_THRESHOLD), None)
    if lag is None:
        lag = min(range(shortest, longest), key=lambda candidate: normalised[candidate])
    while lag + 1 < longest and normalised[lag + 1] < normalised[lag]:
        lag += 1
    before, here, after = normalised[lag - 1], normalised[lag], normalised[lag + 1]
    bend = before - 2 * here + after
    exact = lag + (0.5 * (before - after) / bend if bend > 0 else 0.0)
    return rate / exact


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("expect", nargs="?", choices=("silent", "sound"))
    parser.add_argument("--seconds", type=float, default=0.0)
    parser.add_argument("--pitch", action="store_true")
    args = parser.parse_args()

    with open(args.file, "rb") as stream:
        chunks = read_chunks(stream.read())
    channels, rate, count, values = samples(chunks[b"fmt "], chunks[b"data"])
    values = list(values)
    peak, nonfinite = 0.0, 0
    for value in values:
        if value is None:
            nonfinite += 1
        else:
            peak = max(peak, abs(value))
    seconds = count / channels / rate
    peak_dbfs = 20 * math.log10(peak) if peak > 0 else -math.inf
    print("seconds=%.3f channels=%d rate=%d peak=%.6f peak_dbfs=%.1f nonfinite=%d"
          % (seconds, channels, rate, peak, peak_dbfs, nonfinite), end="")
    if args.pitch:
        found = pitch(channels, rate, [v or 0.0 for v in values]) if not nonfinite else None
        print(" pitch_hz=" + ("%.1f" % found if found else "none"), end="")
    print()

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
