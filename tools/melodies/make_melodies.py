#!/usr/bin/python3
"""Composes and renders the five background melodies of «Велорис».

    /usr/bin/python3 tools/melodies/make_melodies.py            # all five -> htdoc/
    /usr/bin/python3 tools/melodies/make_melodies.py --only 3   # just melody 3
    /usr/bin/python3 tools/melodies/make_melodies.py --wav /tmp/w   # also keep the WAVs

Needs python3-numpy and lame. The output is deterministic: every random
choice (timing and velocity humanisation, reverb noise) uses a fixed seed.

1  «Аврелин»     F major, 3/4, 96 bpm   - gentle piano waltz
2  «Борсель»     E-flat major, 4/4, 54 bpm - slow string chorale
3  «Вестрамов»   A minor, 6/8, 176 eighths/min - plucked guitar arpeggios with a tune
4  «Гильмарно»   G major, 2/4, 72 bpm   - music-box lullaby that winds down at the end
5  «Дорфенский»  D dorian, 5/4, 104 bpm - marimba ostinato, soft bass and an FM bell tune
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True      # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from synth import (Chord, Score, SR, echo, encode_mp3, finish, midi,  # noqa: E402
                   parse_line, render, reverb, write_wav)

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ARTIST = "Велорис"
ALBUM = "Электронное пособие «Велорис»"


# ====================================================== 1. «Аврелин» — waltz

def aurelin():
    s = Score(bpm=96, seed=101)
    bar = 3
    a_chords = ["F", "Dm", "Gm", "C7", "F", "Dm", "Gm C7", "F"]
    a2_chords = ["F", "Dm", "Bb", "C7", "F/A", "Gm", "C7", "F"]
    b_chords = ["Dm", "Bb", "Gm", "A7", "Dm", "Bb", "Gm", "C7"]
    chords = ["F", "F"] + a_chords + a2_chords + b_chords + a_chords + ["Bb", "F"]

    tune_a = ("C5/2 A4/1 | D5/2 F5/1 | G5/1.5 F5/0.5 D5/1 | C5/2 Bb4/1 | "
              "A4/1 C5/1 F5/1 | A5/2 F5/1 | Bb5/1 A5/1 G5/1 | F5/3")
    tune_a2 = ("C5/2 A4/1 | D5/1 E5/1 F5/1 | F5/1.5 D5/0.5 Bb4/1 | C5/1 E5/1 G5/1 | "
               "A5/1.5 G5/0.5 F5/1 | D5/1 G5/1 Bb5/1 | A5/1 G5/1 E5/1 | F5/3")
    tune_b = ("A5/2 F5/1 | D6/2 Bb5/1 | Bb5/1 A5/1 G5/1 | E5/2 C#5/1 | "
              "D5/2 F5/1 | D5/1 F5/1 Bb5/1 | A5/1.5 G5/0.5 F5/1 | E5/2 G5/1")
    coda = "D5/1 F5/1 A5/1 | F5/3"

    last = len(chords) - 1
    s.ritardando(bar * (last - 1), bar * (last + 1), 1.7)

    # left hand: bass on the downbeat, soft chords on beats two and three
    for i, sym in enumerate(chords):
        parts = sym.split()
        first, second = Chord(parts[0]), Chord(parts[-1])
        b0 = i * bar
        if i == last:
            s.add("piano", b0, 3, first.bass_note(41), 0.50, 0.0, 0.4, ring=3.0)
            for j, m in enumerate(first.close(53)):
                s.add("piano", b0 + 0.6 + 0.12 * j, 2.4, m, 0.26, -0.15, 0.4, ring=3.0)
            continue
        s.add("piano", b0, 2.9, first.bass_note(41), 0.42, 0.0, 0.45)
        for m in first.close(53):
            s.add("piano", b0 + 1, 0.85, m, 0.30, -0.15, 0.35)
        for m in second.close(53):
            s.add("piano", b0 + 2, 0.85, m, 0.26, -0.15, 0.35)

    # right hand: the tune, shaped a little within each eight-bar phrase
    shape = [0.9, 0.95, 1.0, 0.95, 0.95, 1.0, 1.05, 0.9]
    sections = [(tune_a, 2), (tune_a2, 10), (tune_b, 18), (tune_a, 26)]
    for text, start in sections:
        for off, length, m in parse_line(text, bar):
            v = 0.62 * shape[int(off // bar)]
            s.add("piano", start * bar + off, length, m, v, 0.15, 0.6, ring=0.12)
            if start == 26:    # the reprise is doubled an octave lower
                s.add("piano", start * bar + off, length, m - 12, v * 0.38, 0.05, 0.4, ring=0.12)
    for off, length, m in parse_line(coda, bar):
        ring = 3.0 if off >= bar else 0.12
        s.add("piano", 34 * bar + off, length, m, 0.55, 0.15, 0.5, ring=ring)

    mix = render(s, s.end_time() + 3.5)
    return reverb(mix, t60=1.8, mix=0.40, seed=11)


# ===================================================== 2. «Борсель» — chorale

def _perfect(interval):
    return interval % 12 in (0, 7)


def harmonise(melody, key_leading_tone):
    """Four-part voicing of (soprano, chord) pairs by dynamic programming.

    Alto, tenor and bass are chosen so that every chord is complete, voices
    keep their ranges and spacing, parallel fifths and octaves are avoided
    and the inner voices move as little as possible.
    """
    options = []
    for sop, sym in melody:
        chord = Chord(sym)
        s = midi(sop)
        cands = []
        for b in range(40, 62):
            if b % 12 != chord.bass:
                continue
            for t in range(max(48, b + 3), min(68, s)):
                if t - b > 19 or t % 12 not in chord.pcs:
                    continue
                for a in range(max(55, t + 1), min(75, s)):
                    if a - t > 12 or s - a > 12 or a % 12 not in chord.pcs:
                        continue
                    pcs = [b % 12, t % 12, a % 12, s % 12]
                    need = set(chord.pcs)
                    if chord.has_seventh:
                        need.discard((chord.root + 7) % 12)
                    if not need <= set(pcs):
                        continue
                    cost = 0.0
                    if pcs.count(key_leading_tone) > 1:
                        cost += 20
                    third = chord.pcs[1]
                    if pcs.count(third) > 1:
                        cost += 3
                    cost += abs(b - 48) * 0.12 + abs(t - 57) * 0.08
                    cands.append(((b, t, a, s), cost))
        if not cands:
            raise ValueError("no voicing for %s over %s" % (sop, sym))
        options.append(cands)

    def move_cost(p, q):
        cost = abs(q[1] - p[1]) + abs(q[2] - p[2]) + 0.5 * abs(q[0] - p[0])
        for i in range(4):
            for j in range(i + 1, 4):
                before, after = p[j] - p[i], q[j] - q[i]
                moved = p[i] != q[i] and p[j] != q[j]
                if moved and _perfect(before) and _perfect(after) and before % 12 == after % 12:
                    cost += 100                              # parallel fifths/octaves
        # hidden fifths/octaves between the outer voices with a leap in the soprano
        if _perfect(q[3] - q[0]) and (q[3] - p[3]) * (q[0] - p[0]) > 0 and abs(q[3] - p[3]) > 2:
            cost += 10
        for i in range(3):                                   # voice overlap
            if q[i] > p[i + 1] or q[i + 1] < p[i]:
                cost += 5
        return cost

    best = [(c, [v]) for v, c in options[0]]
    for cands in options[1:]:
        nxt = []
        for v, c in cands:
            total, path = min(((bc + move_cost(bp[-1], v), bp) for bc, bp in best),
                              key=lambda x: x[0])
            nxt.append((total + c, path + [v]))
        best = nxt
    return min(best, key=lambda x: x[0])[1]


def borsel():
    s = Score(bpm=54, seed=202)
    half = 2
    phrases = [
        [("Bb4", "Eb", 1), ("Bb4", "Gm", 1), ("C5", "Ab", 1), ("Bb4", "Eb/G", 1),
         ("Ab4", "Fm", 1), ("G4", "Eb/Bb", 1), ("F4", "Bb", 2)],
        [("G4", "Eb", 1), ("Ab4", "Fm", 1), ("Bb4", "Eb/G", 1), ("C5", "Ab", 1),
         ("Bb4", "Eb/Bb", 1), ("Ab4", "Bb7", 1), ("G4", "Eb", 2)],
        [("Bb4", "Eb", 1), ("Bb4", "Gm", 1), ("C5", "Ab", 1), ("D5", "Bb", 1),
         ("Eb5", "Cm", 1), ("D5", "G", 1), ("C5", "Cm", 1), ("C5", "Abmaj7", 1)],
        [("Bb4", "Eb/G", 1), ("Ab4", "Fm7", 1), ("G4", "Eb/Bb", 1), ("F4", "Bb7", 1),
         ("G4", "Eb", 1), ("Ab4", "Ab/Eb", 1), ("G4", "Eb", 2)],
    ]
    steps = [x for p in phrases for x in p]
    voicing = harmonise([(sop, sym) for sop, sym, _ in steps], key_leading_tone=2)

    starts, pos = [], 0
    for _, _, length in steps:
        starts.append(pos)
        pos += length * half
    total = pos
    s.ritardando(total - 8, total, 1.35)

    # voice: (volume, pan, brightness)
    voices = [(0.42, 0.0, 0.35), (0.30, 0.25, 0.45), (0.30, -0.25, 0.5), (0.46, 0.1, 0.65)]
    for v, (vol, pan, bright) in enumerate(voices):
        i = 0
        while i < len(steps):                    # tie repeated notes into one bow
            j = i
            while j + 1 < len(steps) and voicing[j + 1][v] == voicing[i][v]:
                j += 1
            b0 = starts[i]
            b1 = starts[j] + steps[j][2] * half
            ring = 2.5 if b1 == total else 0.15
            s.add("strings", b0, b1 - b0, voicing[i][v], vol, pan, bright, ring=ring, jitter=0.0)
            if v == 0 and b0 >= 16:             # double basses from the second phrase on
                s.add("strings", b0, b1 - b0, voicing[i][v] - 12, vol * 0.5, 0.0, 0.3,
                      ring=ring, jitter=0.0)
            if v == 3 and b0 >= 32:             # high violins join for the second half
                s.add("strings", b0, b1 - b0, voicing[i][v] + 12, vol * 0.32, -0.35, 0.55,
                      ring=ring, jitter=0.0)
            i = j + 1

    mix = render(s, s.end_time() + 1.5)
    return reverb(mix, t60=3.0, mix=0.55, seed=22)


# ================================================= 3. «Вестрамов» — guitar

GUITAR_SHAPES = {
    "Am": "A2 E3 A3 C4", "Fmaj7": "F2 C3 E3 A3", "C": "C3 G3 C4 E4",
    "G": "G2 D3 G3 B3", "Dm7": "D3 A3 C4 F4", "E": "E2 B2 E3 G#3",
    "F": "F2 C3 F3 A3", "C/E": "E2 C3 G3 C4", "Dm": "D3 A3 D4 F4",
    "Esus4": "E2 B2 E3 A3",
}


def vestramov():
    s = Score(bpm=176, seed=303)          # one beat = one eighth note
    bar = 6
    a = ["Am", "Fmaj7", "C", "G", "Am", "Fmaj7", "Dm7", "E"]
    b = ["F", "C/E", "Dm", "Am", "F", "G", "Esus4", "E"]
    chords = ["Am", "Am"] + a + a + b + a + ["Am"]
    patterns = {"a": [0, 1, 2, 3, 2, 1], "b": [0, 2, 3, 1, 3, 2]}

    tune_a = ("E5/4 D5/1 C5/1 | C5/2 B4/1 A4/3 | G4/2 C5/1 E5/3 | D5/4 B4/2 | "
              "E5/4 D5/1 C5/1 | F5/2 E5/1 C5/3 | D5/2 F5/1 A5/2 G5/1 | E5/2 D5/1 B4/3")
    tune_a2 = ("E5/3 A5/2 G5/1 | E5/2 C5/1 A4/3 | G4/2 C5/1 E5/2 G5/1 | B4/2 D5/1 G5/3 | "
               "A5/4 G5/1 E5/1 | F5/2 E5/1 C5/3 | D5/2 F5/1 E5/2 D5/1 | B4/3 G#4/3")
    tune_b = ("A5/4 G5/1 F5/1 | G5/2 E5/1 C5/3 | F5/4 E5/1 D5/1 | E5/2 C5/1 A4/3 | "
              "A4/2 C5/1 F5/3 | G5/2 F5/1 D5/3 | B4/2 E5/1 A5/3 | G#5/6")
    tune_a3 = ("E5/4 D5/1 C5/1 | C5/2 B4/1 A4/3 | G4/2 C5/1 E5/3 | D5/4 B4/2 | "
               "E5/4 D5/1 C5/1 | F5/2 E5/1 C5/3 | D5/2 F5/1 E5/2 D5/1 | C5/2 B4/1 G#4/3 | A4/6")

    end_bar = len(chords)
    s.ritardando(bar * (end_bar - 4), bar * (end_bar + 1), 1.6)

    for i, sym in enumerate(chords):
        shape = [midi(n) for n in GUITAR_SHAPES[sym].split()]
        pattern = patterns["b" if 18 <= i < 26 else "a"]
        b0 = i * bar
        for k, idx in enumerate(pattern):
            if k == 0:
                s.add("guitar", b0, bar, shape[0], 0.55, -0.05, 0.45, ring=0.4)
            else:
                vel = 0.36 if idx == 3 else 0.31
                s.add("guitar", b0 + k, bar - k, shape[idx], vel, -0.25, 0.5, ring=0.3)
    # closing strum, low to high
    b0 = end_bar * bar
    for j, n in enumerate("A2 E3 A3 C4 E4 A4".split()):
        s.add("guitar", b0 + 0.12 * j, bar, midi(n), 0.42, -0.25 + 0.1 * j, 0.45, ring=3.0,
              jitter=0.0)

    for text, start in ((tune_a, 2), (tune_a2, 10), (tune_b, 18), (tune_a3, 26)):
        for off, length, m in parse_line(text, bar):
            ring = 1.5 if start == 26 and off >= 8 * bar else 0.3
            s.add("guitar", start * bar + off, length, m, 0.62, 0.25, 0.7, ring=ring)

    mix = render(s, s.end_time() + 2.0)
    mix = echo(mix, delay=3 * 60.0 / 176, gain=0.16, repeats=2)
    return reverb(mix, t60=1.4, mix=0.30, seed=33)


# ================================================ 4. «Гильмарно» — music box

SCALE_G = [midi(n) % 12 for n in "G4 A4 B4 C5 D5 E5 F#5".split()]


def third_below(m):
    """The diatonic third below m in G major."""
    for d in (3, 4):
        if (m - d) % 12 in SCALE_G:
            return m - d
    return m - 3


def gilmarno():
    s = Score(bpm=72, seed=404)
    unit = 0.5                            # the tune is written in eighth notes
    bar = 2                               # beats per bar (2/4)
    a = ["G", "G", "C", "G", "Am", "D", "D7", "G"]
    b = ["Em", "Em", "C", "D", "Em", "C", "Am7", "D7"]
    coda_chords = ["C", "G", "D7", "G"]
    chords = ["G", "G"] + a + a + b + a + coda_chords

    tune_a = ("B4/3 A4/1 | G4/2 D4/2 | E4/1 G4/1 C5/2 | B4/4 | "
              "C5/3 B4/1 | A4/2 F#4/2 | A4/1 C5/1 B4/1 A4/1 | G4/4")
    tune_a2 = ("B4/3 A4/1 | G4/1 B4/1 D5/2 | E5/2 D5/1 C5/1 | B4/4 | "
               "A4/1 C5/1 E5/2 | D5/2 C5/1 A4/1 | F#4/2 A4/1 C5/1 | B4/1 A4/1 G4/2")
    tune_b = ("B4/2 E5/2 | D5/1 B4/1 G4/2 | C5/2 E5/2 | D5/4 | "
              "E5/1 D5/1 B4/2 | C5/1 B4/1 A4/2 | G4/1 A4/1 C5/2 | D5/2 C5/1 A4/1")
    coda = "E4/2 G4/2 | B4/4 | A4/2 F#4/2 | G4/4"

    last = len(chords) - 1
    s.ritardando(bar * (last - 3), bar * (last + 1), 2.0)     # the spring runs down

    for i, sym in enumerate(chords):
        c = Chord(sym)
        root = c.bass_note(48)
        fifth = root + 7
        third = root + c.intervals[1] + 12
        b0 = i * bar
        if i == last:
            for j, m in enumerate([root, fifth, third, root + 24]):
                s.add("musicbox", b0 + 0.25 * j, 1, m, 0.32, -0.1, 0.5, jitter=0.0)
            continue
        top = root + c.intervals[3] if c.has_seventh else fifth
        for k, m in enumerate([root, fifth, third, top]):
            s.add("musicbox", b0 + k * unit, unit, m, 0.42 if k == 0 else 0.33, -0.12, 0.5)

    for text, start, harmony in ((tune_a, 2, False), (tune_a2, 10, False),
                                 (tune_b, 18, False), (tune_a, 26, True), (coda, 34, False)):
        for off, length, m in parse_line(text, 4):
            beat = start * bar + off * unit
            s.add("musicbox", beat, length * unit, m + 12, 0.6, 0.12, 0.55)
            if harmony and length >= 2:
                s.add("musicbox", beat + 0.02, length * unit, third_below(m) + 12, 0.3, 0.0, 0.5)

    mix = render(s, s.end_time() + 3.5)
    return reverb(mix, t60=2.2, mix=0.45, seed=44)


# ============================================== 5. «Дорфенский» — marimba

MARIMBA_SHAPES = {
    "Dm9": "D4 A4 C5 E5 F5", "Em7": "E4 B4 D5 E5 G5",
    "Fmaj7": "F4 C5 E5 G5 A5", "G6": "G4 B4 D5 E5 G5",
}
BASS_ROOTS = {"Dm9": "D2", "Em7": "E2", "Fmaj7": "F2", "G6": "G2"}


def dorfensky():
    s = Score(bpm=104, seed=505)
    bar = 5                               # 5/4, felt as 3 + 2
    chords = ["Dm9", "Em7", "Fmaj7", "G6"] * 5 + ["Dm9", "Dm9"]
    pattern_a = [0, 2, 3, 0, 2, 4, 1, 3, 2, 4]
    pattern_b = [0, 3, 2, 1, 4, 3, 2, 4, 1, 3]
    accents = {0: 0.50, 3: 0.44, 6: 0.42, 8: 0.40}

    tune_1 = ("A5/3 G5/1 F5/1 | E5/3 D5/2 | C5/2 E5/1 G5/2 | G5/2 A5/3 | "
              "F5/3 E5/1 D5/1 | E5/2 G5/3 | C6/3 B5/1 A5/1 | B5/5")
    tune_2 = ("D6/3 C6/1 A5/1 | B5/3 G5/2 | A5/2 G5/1 E5/2 | D5/5 | "
              "F5/2 A5/1 C6/2 | B5/2 E5/1 G5/2 | G5/2 E5/1 C5/2 | D5/3 E5/2")
    coda = "F5/2 E5/1 D5/2 | A5/5"

    last = len(chords) - 1
    s.ritardando(bar * (last - 1), bar * (last + 1), 1.4)

    def pan_of(m):
        return max(-0.5, min(0.5, (m - 72) / 16.0))

    for i, sym in enumerate(chords):
        shape = [midi(n) for n in MARIMBA_SHAPES[sym].split()]
        root = midi(BASS_ROOTS[sym])
        b0 = i * bar
        if i == last:
            for j, m in enumerate(shape):
                s.add("marimba", b0 + 0.2 * j, bar, m, 0.42, pan_of(m), 0.4, jitter=0.0)
            s.add("bass", b0, bar, root, 0.45, 0.0, 1.0, ring=1.5, jitter=0.0)
            continue
        pattern = pattern_b if 12 <= i < 20 else pattern_a
        for k, idx in enumerate(pattern):
            vel = accents.get(k, 0.33) * (0.75 if i < 2 else 1.0)
            s.add("marimba", b0 + k * 0.5, 0.5, shape[idx], vel, pan_of(shape[idx]), 0.45)
        if i >= 2:
            s.add("bass", b0, 2.9, root, 0.45, 0.0, 1.0)
            s.add("bass", b0 + 3, 1.9, root + 7, 0.34, 0.0, 1.0)

    for text, start in ((tune_1, 4), (tune_2, 12), (coda, 20)):
        for off, length, m in parse_line(text, bar):
            s.add("bell", start * bar + off, length, m, 0.36, 0.15, 0.5)

    mix = render(s, s.end_time() + 3.0)
    return reverb(mix, t60=2.0, mix=0.40, seed=55)


# ===================================================================== main

MELODIES = [
    (1, "129.mp3", "Аврелин", aurelin),
    (2, "131.mp3", "Борсель", borsel),
    (3, "132.mp3", "Вестрамов", vestramov),
    (4, "133.mp3", "Гильмарно", gilmarno),
    (5, "134.mp3", "Дорфенский", dorfensky),
]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", default=os.path.join(REPO, "htdoc"), help="output folder")
    ap.add_argument("--only", type=int, action="append", help="render only melody N (1-5)")
    ap.add_argument("--wav", help="also keep the rendered WAV files in this folder")
    args = ap.parse_args()

    if not shutil.which("lame"):
        sys.exit("lame is not installed (apt-get install lame)")
    os.makedirs(args.out, exist_ok=True)
    if args.wav:
        os.makedirs(args.wav, exist_ok=True)

    with tempfile.TemporaryDirectory() as tmp:
        for number, filename, title, compose in MELODIES:
            if args.only and number not in args.only:
                continue
            audio = finish(compose(), fade_in=0.5, fade_out=2.0, peak_db=-3.0)
            wav = os.path.join(args.wav or tmp, filename.replace(".mp3", ".wav"))
            write_wav(wav, audio, seed=number)
            mp3 = os.path.join(args.out, filename)
            encode_mp3(wav, mp3, 96, "j", {"title": title, "artist": ARTIST, "album": ALBUM})
            print("%d %-11s %s  %.1f s  %d bytes" % (number, title, mp3, audio.shape[1] / SR,
                                                    os.path.getsize(mp3)))


if __name__ == "__main__":
    main()
