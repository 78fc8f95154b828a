#!/usr/bin/env python3
"""wav_measure.py on small files: full scale is sound, NaN and infinity are not finite, and an integer
file, which cannot tell the two apart, is refused; the pitch of a tone, and none of silence."""
import math
import os
import struct
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))


def tone(hz, seconds=0.5, detune=1.0):
    """A sawtooth with a quieter second one beside it (a unison's beating), after a silent start."""
    count = int(48000 * seconds)
    saw = lambda i, f: 2.0 * ((i * f / 48000.0) % 1.0) - 1.0
    return [0.0] * 4800 + [0.3 * saw(i, hz) + 0.15 * saw(i, hz * detune) for i in range(count)]


def wav(samples, tag=3, bits=32):
    code = "f" if tag == 3 else "i"
    body = struct.pack("<%d%s" % (len(samples), code), *samples)
    fmt = struct.pack("<HHIIHH", tag, 1, 48000, 48000 * bits // 8, bits // 8, bits)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(body)) + body
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


# name, file, expectation, exit status, what the output must hold, options
cases = [
    ("full scale both ways", wav([0.5, 1.0, -1.0, 0.0]), "sound", 0, "peak_dbfs=0.0 nonfinite=0"),
    ("silence", wav([0.0] * 8), "silent", 0, "nonfinite=0"),
    ("NaN", wav([0.5, math.nan, 0.0]), "sound", 1, "peak_dbfs=-6.0 nonfinite=1"),
    ("infinities", wav([math.inf, -math.inf, 0.25]), "sound", 1, "nonfinite=2"),
    ("beyond full scale", wav([1.5]), "sound", 1, "nonfinite=0"),
    ("32-bit integers", wav([-2 ** 31, 0], tag=1), "sound", 1, "only 32-bit float"),
    ("a straight C3", wav(tone(130.8)), "sound", 0, "pitch_hz=130.", ["--pitch"]),
    ("a C3 bent up two semitones, in unison", wav(tone(146.8, detune=1.004)), "sound", 0, "pitch_hz=146.", ["--pitch"]),
    ("a C4 an octave up", wav(tone(261.6)), "sound", 0, "pitch_hz=261.", ["--pitch"]),
    ("silence has no pitch", wav([0.0] * 24000), "silent", 0, "pitch_hz=none", ["--pitch"]),
]

failures = 0
with tempfile.TemporaryDirectory() as folder:
    for name, data, expect, status, shown, *options in cases:
        path = os.path.join(folder, "case.wav")
        with open(path, "wb") as out:
            out.write(data)
        run = subprocess.run([sys.executable, os.path.join(here, "wav_measure.py"), path, expect, *sum(options, [])],
                             capture_output=True, text=True, timeout=60)
        if run.returncode != status or shown not in run.stdout + run.stderr:
            print("FAIL %s: exit %d, printed %r %r" % (name, run.returncode, run.stdout, run.stderr))
            failures += 1
        else:
            print("PASS " + name)
sys.exit(1 if failures else 0)
