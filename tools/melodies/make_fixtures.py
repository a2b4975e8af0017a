#!/usr/bin/python3
"""Makes the short MP3 files the automated tests play (tests/fixtures/).

    short-a.mp3   1.5 s, 440 Hz tone, 20 ms fade in and out
    short-b.mp3   2.0 s, 660 Hz tone, 20 ms fade in and out
    long.mp3      8 s, a gentle repeating three-note figure (E5 G5 C6)
    not-audio.mp3 a text file with an .mp3 name, for the "cannot play" case

All mono, 44100 Hz, 64 kbps. Needs python3-numpy and lame.
"""

import argparse
import os
import sys
import tempfile

import numpy as np

sys.dont_write_bytecode = True      # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from synth import SR, encode_mp3, hz, midi, ramp_in, ramp_out, write_wav  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def tone(freq, seconds, level_db=-6.0, fade=0.02):
    t = np.arange(int(round(seconds * SR))) / SR
    y = np.sin(2 * np.pi * freq * t) * 10 ** (level_db / 20.0)
    ramp_in(y, fade)
    return ramp_out(y, fade)


def figure(seconds=8.0, level_db=-6.0):
    """E5 G5 C6 repeated, each note a soft chime of 0.5 s."""
    n = int(round(seconds * SR))
    y = np.zeros(n)
    notes = [midi("E5"), midi("G5"), midi("C6")]
    step = 0.5
    k = 0
    while k * step < seconds - 0.05:
        f = hz(notes[k % 3])
        i = int(round(k * step * SR))
        length = min(n - i, int(1.2 * SR))
        t = np.arange(length) / SR
        note = (np.sin(2 * np.pi * f * t) + 0.2 * np.sin(4 * np.pi * f * t)) * np.exp(-t / 0.35)
        ramp_in(note, 0.005)
        y[i:i + length] += note
        k += 1
    ramp_in(y, 0.02)
    ramp_out(y, 0.3)
    return y * (10 ** (level_db / 20.0) / np.abs(y).max())


def main():
    ap = argparse.ArgumentParser(description="Writes the MP3 test fixtures.")
    ap.add_argument("--out", default=os.path.join(REPO, "tests", "fixtures"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)

    with tempfile.TemporaryDirectory() as tmp:
        for name, audio in (("short-a", tone(440.0, 1.5)), ("short-b", tone(660.0, 2.0)),
                            ("long", figure(8.0))):
            wav = os.path.join(tmp, name + ".wav")
            write_wav(wav, audio[np.newaxis, :], seed=7)
            mp3 = os.path.join(args.out, name + ".mp3")
            encode_mp3(wav, mp3, 64, "m")
            print("%-14s %.2f s  %d bytes" % (name + ".mp3", len(audio) / SR, os.path.getsize(mp3)))

    path = os.path.join(args.out, "not-audio.mp3")
    with open(path, "w", encoding="utf-8") as f:
        f.write("This is not an MP3 file.\n")
    print("%-14s text, %d bytes" % ("not-audio.mp3", os.path.getsize(path)))


if __name__ == "__main__":
    main()
