#!/usr/bin/env python3
"""Writes the demo input the set-up command runs through the plug-in: a few plucked-string notes
(Karplus-Strong), mono, 48 kHz, 16-bit, 3 seconds, peak at -3 dBFS. Deterministic: the same file every run.

    tools/demo/make-demo-input.py [out.wav]    # default: tools/demo/demo-input.wav
"""
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 48000
SECONDS = 3.0
# (start in seconds, frequency in Hz, length in seconds): an arpeggio up and a chord to close.
NOTES = [(0.00, 146.83, 1.4), (0.30, 220.00, 1.2), (0.60, 293.66, 1.0), (0.90, 349.23, 0.9),
         (1.20, 440.00, 0.8), (1.60, 146.83, 1.4), (1.60, 220.00, 1.4), (1.60, 349.23, 1.4)]


def pluck(frequency, length, rng):
    period = max(2, round(RATE / frequency))
    line = [rng.uniform(-1.0, 1.0) for _ in range(period)]
    out = []
    decay = 0.996
    for n in range(int(length * RATE)):
        k = n % period
        sample = line[k]
        line[k] = decay * 0.5 * (sample + line[(k + 1) % period])
        out.append(sample)
    # A short fade keeps the note's end from clicking.
    fade = min(len(out), int(0.02 * RATE))
    for i in range(fade):
        out[-1 - i] *= i / fade
    return out


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("demo-input.wav")
    rng = random.Random(20240611)
    mix = [0.0] * int(SECONDS * RATE)
    for start, frequency, length in NOTES:
        first = int(start * RATE)
        for i, sample in enumerate(pluck(frequency, length, rng)):
            if first + i < len(mix):
                mix[first + i] += sample
    gain = 10 ** (-3 / 20) / max(abs(s) for s in mix)
    frames = b"".join(struct.pack("<h", int(round(s * gain * 32767))) for s in mix)
    with wave.open(str(target), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)
    print(f"{target}: {len(mix)} frames at {RATE} Hz")


if __name__ == "__main__":
    main()
