"""Small additive/FM synthesiser shared by make_melodies.py and make_fixtures.py.

Everything is plain numpy; every random choice comes from a seeded generator,
so the same score always renders to the same samples.
"""

import os
import re
import subprocess
import wave

import numpy as np

SR = 44100
NYQUIST_GUARD = 0.45 * SR          # partials above this are dropped (no aliasing)

# ---------------------------------------------------------------- pitch names

_PC = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
_NOTE_RE = re.compile(r"^([A-G])(#|b)?(-?\d)$")


def pitch_class(name):
    pc = _PC[name[0]]
    for acc in name[1:]:
        pc += 1 if acc == "#" else -1
    return pc % 12


def midi(name):
    """'C4' -> 60, 'Bb3' -> 58, 'F#5' -> 78."""
    m = _NOTE_RE.match(name)
    if not m:
        raise ValueError("bad note name: %r" % name)
    letter, acc, octave = m.groups()
    pc = _PC[letter] + (1 if acc == "#" else -1 if acc == "b" else 0)
    return 12 * (int(octave) + 1) + pc


def hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


NAMES = ["C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]


def note_name(m):
    m = int(round(m))
    return "%s%d" % (NAMES[m % 12], m // 12 - 1)


# --------------------------------------------------------------------- chords

_QUALITY = {
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10),
    "maj7": (0, 4, 7, 11), "m9": (0, 3, 7, 10, 14), "6": (0, 4, 7, 9),
    "sus4": (0, 5, 7), "dim": (0, 3, 6),
}
_CHORD_RE = re.compile(r"^([A-G][#b]?)(maj7|m9|m7|m|7|6|sus4|dim)?(?:/([A-G][#b]?))?$")


class Chord:
    """A chord symbol such as 'Eb', 'Fm7', 'Bb7', 'Eb/G', 'Dm9', 'Esus4'."""

    def __init__(self, symbol):
        m = _CHORD_RE.match(symbol)
        if not m:
            raise ValueError("bad chord symbol: %r" % symbol)
        root, quality, bass = m.groups()
        self.symbol = symbol
        self.root = pitch_class(root)
        self.intervals = _QUALITY[quality or ""]
        self.pcs = [(self.root + i) % 12 for i in self.intervals]
        self.bass = pitch_class(bass) if bass else self.root
        self.has_seventh = len(self.intervals) > 3

    def note_at_or_above(self, pc, low):
        return low + (pc - low) % 12

    def bass_note(self, low):
        """The bass pitch class placed in [low, low + 12)."""
        return self.note_at_or_above(self.bass, low)

    def close(self, low, count=None):
        """Close-position voicing: chord tones in [low, low + 12), sorted."""
        pcs = self.pcs if count is None else self.pcs[:count]
        return sorted(self.note_at_or_above(pc, low) for pc in pcs)


# -------------------------------------------------------- melody text parsing

def parse_line(text, bar_units):
    """Parse 'E5/2 D5/1 | C5/3' into [(offset, length, midi or None)].

    Units are whatever the caller chooses (beats, eighths...). Every bar
    (between '|') must add up to bar_units, which catches typing mistakes.
    """
    out = []
    pos = 0.0
    for number, bar in enumerate(text.split("|"), 1):
        tokens = bar.split()
        if not tokens:
            continue
        used = 0.0
        for tok in tokens:
            name, length = tok.split("/")
            length = float(length)
            out.append((pos + used, length, None if name == "r" else midi(name)))
            used += length
        if abs(used - bar_units) > 1e-9:
            raise ValueError("bar %d of %r has %g units, expected %g" % (number, text[:40], used, bar_units))
        pos += used
    return out


# ---------------------------------------------------------------- envelopes

def ramp_in(x, seconds):
    n = min(len(x), max(1, int(seconds * SR)))
    x[:n] *= 0.5 - 0.5 * np.cos(np.pi * np.arange(n) / n)
    return x


def ramp_out(x, seconds):
    n = min(len(x), max(1, int(seconds * SR)))
    x[-n:] *= 0.5 + 0.5 * np.cos(np.pi * np.arange(n) / n)
    return x


def damp_after(x, t, start, tau):
    """Exponential damping after `start` seconds (a key release, a finger on a string)."""
    i = int(start * SR)
    if i < len(x):
        x[i:] *= np.exp(-(t[i:] - start) / tau)
    return x


def _time(n):
    return np.arange(n) / SR


# -------------------------------------------------------------- instruments
# Each instrument: f (Hz), dur (seconds the note is held), bright (0..1)
# -> mono float array starting at the note onset.

def piano(f, dur, bright):
    """Struck string: inharmonic partials, two slightly detuned strings, two-stage decay."""
    hold = min(dur, 7.0)
    n = int((hold + 0.5) * SR)
    t = _time(n)
    base_tau = float(np.clip(3.4 * (220.0 / f) ** 0.55, 0.9, 7.0))
    y = np.zeros(n)
    for k in range(1, 13):
        fk = k * f * np.sqrt(1.0 + 0.0003 * k * k)
        if fk > min(NYQUIST_GUARD, 9000.0):
            break
        a = k ** -1.15 * np.exp(-(k - 1) * (0.5 - 0.25 * bright))
        a *= 0.35 + 0.65 * abs(np.sin(np.pi * k / 7.3))      # hammer strikes at ~1/7 of the string
        tau = base_tau / (1.0 + 0.55 * (k - 1))
        env = 0.55 * np.exp(-t / (0.2 * tau)) + 0.45 * np.exp(-t / tau)
        w = 2 * np.pi * fk * t
        y += a * env * (np.sin(w) + 0.7 * np.sin(w * 1.00045 + 0.3 * k)) / 1.7
    ramp_in(y, 0.004)
    damp_after(y, t, hold, 0.09)
    return ramp_out(y, 0.02)


_TABLES = {}


def _string_table(f, bright):
    key = (round(f, 3), round(bright, 2))
    if key not in _TABLES:
        size = 4096
        ph = 2 * np.pi * np.arange(size) / size
        cutoff = 900.0 + 1700.0 * bright
        table = np.zeros(size)
        for k in range(1, 60):
            if k * f > min(NYQUIST_GUARD, 12000.0):
                break
            table += np.sin(k * ph) / k / (1.0 + (k * f / cutoff) ** 2)
        table /= np.abs(table).max()
        _TABLES[key] = table
    return _TABLES[key]


def strings(f, dur, bright, seed=0):
    """Bowed-string section pad: three detuned band-limited saw voices with delayed vibrato."""
    rng = np.random.default_rng(seed)
    attack, release = 0.5, 0.8
    n = int((dur + release) * SR)
    t = _time(n)
    table = _string_table(f, bright)
    size = len(table)
    y = np.zeros(n)
    vib_in = np.clip((t - 0.25) / 0.9, 0.0, 1.0)
    for cents in (-7.0, 0.0, 6.0):
        rate = 4.6 + rng.uniform(0.0, 1.0)
        depth = 0.0022 * rng.uniform(0.7, 1.1)
        vib = depth * vib_in * np.sin(2 * np.pi * rate * t + rng.uniform(0, 2 * np.pi))
        fv = f * 2.0 ** (cents / 1200.0) * (1.0 + vib)
        cycles = np.cumsum(fv) / SR + rng.uniform(0.0, 1.0)
        pos = (cycles % 1.0) * size
        i0 = pos.astype(np.int64)
        frac = pos - i0
        y += table[i0 % size] * (1 - frac) + table[(i0 + 1) % size] * frac
    y /= 3.0
    env = np.ones(n)
    na = min(n, int(attack * SR))
    env[:na] = np.sin(0.5 * np.pi * np.arange(na) / na) ** 2
    swell = 1.0 + 0.05 * np.sin(2 * np.pi * 0.23 * t + rng.uniform(0, 6.28))
    env *= swell
    nh = min(n, int(dur * SR))
    nr = n - nh
    if nr > 0:
        env[nh:] *= 0.5 + 0.5 * np.cos(np.pi * np.arange(nr) / nr)
    return y * env


def guitar(f, dur, bright, seed=0):
    """Plucked nylon string: partials shaped by the plucking point, high ones dying first."""
    rng = np.random.default_rng(seed)
    hold = min(dur, 4.5)
    n = int((hold + 0.3) * SR)
    t = _time(n)
    base_tau = float(np.clip(2.6 * (110.0 / f) ** 0.45, 0.5, 3.2))
    pluck = 0.16 + 0.02 * rng.uniform()
    y = np.zeros(n)
    for k in range(1, 19):
        fk = k * f * np.sqrt(1.0 + 0.00006 * k * k)
        if fk > min(NYQUIST_GUARD, 7500.0):
            break
        a = abs(np.sin(np.pi * k * pluck)) / k * np.exp(-(k - 1) * (0.14 - 0.08 * bright))
        tau = base_tau / (1.0 + 0.2 * (k - 1) + 0.03 * (k - 1) ** 2)
        y += a * np.exp(-t / tau) * np.sin(2 * np.pi * fk * t + rng.uniform(0, 0.4))
    # a faint, very short finger/nail noise at the start
    m = int(0.006 * SR)
    noise = rng.standard_normal(m)
    noise = np.convolve(noise, np.ones(6) / 6, mode="same")
    y[:m] += 0.04 * noise * np.exp(-np.arange(m) / (0.0015 * SR))
    ramp_in(y, 0.0015)
    damp_after(y, t, hold, 0.06)
    return ramp_out(y, 0.02)


def _struck_bar(f, seconds, modes):
    """Decaying partials (ratio to f, amplitude, decay time) of a struck bar, those under Nyquist."""
    n = int(seconds * SR)
    t = _time(n)
    y = np.zeros(n)
    for ratio, amp, ptau in modes:
        if ratio * f > NYQUIST_GUARD:
            continue
        y += amp * np.exp(-t / ptau) * np.sin(2 * np.pi * ratio * f * t)
    return y


def music_box(f, dur, bright):
    """Steel comb tine: clamped-bar modes 1 : 6.27 : 17.55, plus a little second harmonic."""
    tau = float(np.clip(1.9 * (784.0 / f) ** 0.5, 0.9, 2.2))
    y = _struck_bar(f, min(7.0, 5.0 * tau), ((1.0, 1.0, tau), (2.0, 0.10, 0.35 * tau),
                                              (6.27, 0.11 * (0.5 + bright), 0.09), (17.55, 0.035, 0.025)))
    ramp_in(y, 0.0008)
    return ramp_out(y, 0.3)


def marimba(f, dur, bright):
    """Rosewood bar: tuned overtones 1 : 3.93 : 9.2, soft mallet attack."""
    tau = float(np.clip(0.95 * (262.0 / f) ** 0.7, 0.3, 2.0))
    y = _struck_bar(f, min(5.0, 5.0 * tau), ((1.0, 1.0, tau), (3.93, 0.20 * (0.4 + bright), 0.2 * tau),
                                              (9.2, 0.04, 0.05 * tau)))
    ramp_in(y, 0.003)
    return ramp_out(y, 0.05)


def bell(f, dur, bright):
    """Two-operator FM bell, modulator at 3.5 x carrier, index fading with the sound."""
    n = int(7.0 * SR)
    t = _time(n)
    index = (0.6 + 0.8 * bright) * np.exp(-t / 0.7) + 0.15
    y = np.sin(2 * np.pi * f * t + index * np.sin(2 * np.pi * 3.5 * f * t)) * np.exp(-t / 2.0)
    y += 0.18 * np.sin(2 * np.pi * 2.0 * f * t) * np.exp(-t / 0.9)
    ramp_in(y, 0.004)
    return ramp_out(y, 1.0)


def soft_bass(f, dur, bright):
    """Round synth bass: sine with two weak harmonics, gentle ADSR."""
    release = 0.4
    n = int((dur + release) * SR)
    t = _time(n)
    w = 2 * np.pi * f * t
    y = np.sin(w) + 0.3 * bright * np.sin(2 * w) + 0.1 * np.sin(3 * w)
    env = 0.65 + 0.35 * np.exp(-t / 0.5)
    ramp_in(env, 0.025)
    nh = min(n, int(dur * SR))
    nr = n - nh
    if nr > 0:
        env[nh:] *= 0.5 + 0.5 * np.cos(np.pi * np.arange(nr) / nr)
    return y * env


INSTRUMENTS = {
    "piano": (1, piano), "strings": (2, strings), "guitar": (3, guitar),
    "musicbox": (4, music_box), "marimba": (5, marimba), "bell": (6, bell),
    "bass": (7, soft_bass),
}


# --------------------------------------------------------------------- score

class Score:
    """Notes placed in beats; a tempo with an optional closing ritardando."""

    def __init__(self, bpm, seed, lead_in=0.35):
        self.beat = 60.0 / bpm
        self.lead_in = lead_in
        self.rit = None
        self.notes = []
        self.rng = np.random.default_rng(seed)

    def ritardando(self, start_beat, end_beat, factor):
        """Beats get gradually longer from start_beat, reaching `factor` x at end_beat."""
        self.rit = (start_beat, end_beat, factor)

    def time(self, b):
        d = self.beat
        if self.rit is None or b <= self.rit[0]:
            return self.lead_in + b * d
        s, e, f = self.rit
        if b <= e:
            x = b - s
            return self.lead_in + s * d + d * (x + (f - 1) * x * x / (2 * (e - s)))
        return self.time(e) + (b - e) * d * f

    def add(self, inst, beat, beats, pitch, vel, pan=0.0, bright=0.5, ring=0.0, jitter=0.006):
        """One note. `ring` lets it sound that many seconds beyond its written length."""
        t0 = self.time(beat)
        dur = self.time(beat + beats) - t0 + ring
        t0 += self.rng.normal(0.0, jitter) if jitter else 0.0
        vel *= 1.0 + self.rng.normal(0.0, 0.04)
        self.notes.append((inst, max(0.0, t0), dur, pitch, vel, pan, bright))

    def line(self, inst, text, start_beat, unit, bar_units, vel, transpose=0, **kw):
        """A melody written as text; `unit` beats per text unit."""
        for off, length, m in parse_line(text, bar_units):
            if m is not None:
                self.add(inst, start_beat + off * unit, length * unit, m + transpose, vel, **kw)

    def end_time(self):
        return max(t + d for _, t, d, *_ in self.notes)


def render(score, length):
    """Mix all notes into a stereo buffer of `length` seconds."""
    n = int(length * SR)
    out = np.zeros((2, n + 10 * SR))
    cache = {}
    for inst, t0, dur, pitch, vel, pan, bright in score.notes:
        inst_id, fn = INSTRUMENTS[inst]
        key = (inst_id, pitch, round(dur, 2), round(bright, 2))
        if key not in cache:
            f = hz(pitch)
            if fn in (strings, guitar):
                cache[key] = fn(f, round(dur, 2), bright, seed=inst_id * 1000 + pitch)
            else:
                cache[key] = fn(f, round(dur, 2), bright)
        y = cache[key]
        i = int(round(t0 * SR))
        if i >= n:
            continue
        y = y[: len(out[0]) - i]
        angle = (pan + 1.0) * np.pi / 4.0                    # constant-power pan
        out[0, i:i + len(y)] += vel * np.cos(angle) * y
        out[1, i:i + len(y)] += vel * np.sin(angle) * y
    return out[:, :n]


# ------------------------------------------------------------------- effects

def _lowpass_noise(rng, n, cutoff):
    x = rng.standard_normal(n)
    spec = np.fft.rfft(x)
    freqs = np.fft.rfftfreq(n, 1.0 / SR)
    spec /= np.sqrt(1.0 + (freqs / cutoff) ** 4)
    return np.fft.irfft(spec, n)


def impulse_response(t60, seed, predelay=0.018, brightness=4500.0):
    """Stereo room: decorrelated noise tails; highs die out twice as fast as lows."""
    rng = np.random.default_rng(seed)
    n = int(t60 * 1.2 * SR)
    t = _time(n)
    ir = np.zeros((2, n))
    for ch in range(2):
        noise_seed = int(rng.integers(1 << 30))
        low = _lowpass_noise(np.random.default_rng(noise_seed), n, 1500.0)
        high = _lowpass_noise(np.random.default_rng(noise_seed), n, brightness) - low
        tail = low * np.exp(-6.91 * t / t60) + 0.5 * high * np.exp(-6.91 * t / (0.5 * t60))
        ramp_in(tail, 0.03)
        tail = ramp_out(tail, 0.2)
        d = int(predelay * SR)
        ir[ch, d:] = tail[: n - d]
        # a few early reflections
        for ms, g in ((11, 0.35), (19, 0.25), (27, 0.2), (41, 0.12)):
            j = int((ms + 3 * ch) * SR / 1000)
            ir[ch, j] += g * (1 if (ms + ch) % 2 else -1) * np.sqrt(np.sum(tail ** 2)) / 8
    # unity average power gain over 100 Hz - 4 kHz, where the music lives
    spec = np.abs(np.fft.rfft(ir, axis=1)) ** 2
    freqs = np.fft.rfftfreq(n, 1.0 / SR)
    band = (freqs > 100) & (freqs < 4000)
    return ir / np.sqrt(spec[:, band].mean())


def convolve(x, h):
    size = len(x) + len(h) - 1
    nfft = 1 << (size - 1).bit_length()
    return np.fft.irfft(np.fft.rfft(x, nfft) * np.fft.rfft(h, nfft), nfft)[: len(x)]


def reverb(stereo, t60, mix, seed):
    ir = impulse_response(t60, seed)
    mono = stereo.mean(axis=0)
    wet = np.stack([convolve(mono, ir[0]), convolve(mono, ir[1])])
    return stereo + mix * wet


def echo(stereo, delay, gain, repeats=3):
    """Ping-pong echo: each repeat jumps to the other side and gets softer."""
    out = stereo.copy()
    d = int(delay * SR)
    src = stereo.mean(axis=0)
    for r in range(1, repeats + 1):
        ch = r % 2
        g = gain ** r
        if r * d < out.shape[1]:
            out[ch, r * d:] += g * src[: out.shape[1] - r * d]
    return out


def finish(stereo, fade_in=0.5, fade_out=2.0, peak_db=-3.0):
    """Fade in, fade out, remove DC, normalise the peak."""
    y = stereo - stereo.mean(axis=1, keepdims=True)
    for ch in range(y.shape[0]):
        ramp_in(y[ch], fade_in)
        ramp_out(y[ch], fade_out)
    peak = np.abs(y).max()
    return y * (10 ** (peak_db / 20.0) / peak)


# ---------------------------------------------------------------------- I/O

def write_wav(path, samples, seed=1):
    """samples: (channels, n) floats in [-1, 1] -> 16-bit PCM with TPDF dither."""
    samples = np.atleast_2d(samples)
    rng = np.random.default_rng(seed)
    dither = (rng.uniform(-0.5, 0.5, samples.shape) + rng.uniform(-0.5, 0.5, samples.shape))
    pcm = np.clip(np.round(samples * 32767.0 + dither), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(samples.shape[0])
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.T.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        ch, rate, n = w.getnchannels(), w.getframerate(), w.getnframes()
        data = np.frombuffer(w.readframes(n), dtype="<i2").astype(np.float64) / 32768.0
    return data.reshape(-1, ch).T, rate


def encode_mp3(wav_path, mp3_path, bitrate, mode, tags=None):
    cmd = ["lame", "--silent", "--noreplaygain", "-b", str(bitrate), "-m", mode,
           "--resample", "44.1"]
    if tags:
        cmd += ["--id3v2-only", "--id3v2-utf16",
                "--tt", tags["title"], "--ta", tags["artist"], "--tl", tags["album"]]
    cmd += [wav_path, mp3_path]
    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    subprocess.run(cmd, check=True, env=env)
