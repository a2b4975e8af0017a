#!/usr/bin/python3
"""Measures MP3 files: decodes each with lame and prints what it sounds like in numbers.

    /usr/bin/python3 tools/melodies/check_mp3.py htdoc/129.mp3 ... tests/fixtures/*.mp3

Per file: channels, duration, peak and RMS level (dBFS), clipped samples, the
correlation of the two channels, the level of the first and last 10 ms, the strongest pitch, the spectral centroid,
a key guessed from the pitch-class profile (with its four strongest pitch
classes), a rough pulse rate and the ID3v2 tags.
With --png DIR a spectrogram of each file is written there as well.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import zlib

import numpy as np

sys.dont_write_bytecode = True      # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from synth import NAMES, note_name, read_wav  # noqa: E402

# Krumhansl-Kessler key profiles
MAJOR = np.array([6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88])
MINOR = np.array([6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17])


def db(x):
    return 20 * np.log10(max(x, 1e-12))


def id3_frames(path):
    with open(path, "rb") as f:
        head = f.read(10)
        if head[:3] != b"ID3":
            return {}
        size = 0
        for b in head[6:10]:
            size = (size << 7) | b
        data = f.read(size)
    frames, i = {}, 0
    while i + 10 <= len(data) and data[i:i + 4].strip(b"\0"):
        fid = data[i:i + 4].decode("latin-1")
        fsize = struct.unpack(">I", data[i + 4:i + 8])[0]
        if head[3] == 4:                                   # v2.4 sizes are sync-safe
            fsize = sum(((fsize >> (8 * k)) & 0x7F) << (7 * k) for k in range(4))
        body = data[i + 10:i + 10 + fsize]
        if fid.startswith("T") and body:
            enc, text = body[0], body[1:]
            codec = {0: "latin-1", 1: "utf-16", 2: "utf-16-be", 3: "utf-8"}.get(enc, "latin-1")
            frames[fid] = text.decode(codec, "replace").rstrip("\0")
        i += 10 + fsize
    return frames


def spectrum_stats(mono, rate):
    nfft = 8192
    hop = nfft // 2
    win = np.hanning(nfft)
    frames = [mono[i:i + nfft] * win for i in range(0, len(mono) - nfft, hop)]
    mags = np.abs(np.fft.rfft(np.array(frames), axis=1))
    freqs = np.fft.rfftfreq(nfft, 1.0 / rate)
    avg = mags.mean(axis=0)
    band = (freqs > 60) & (freqs < 2000)
    peak_f = freqs[band][np.argmax(avg[band])]
    audible = (freqs > 20) & (freqs < 16000)
    power = avg[audible] ** 2
    centroid = np.sum(freqs[audible] * power) / np.sum(power)
    # pitch-class profile from 80 Hz to 2.5 kHz
    chroma = np.zeros(12)
    sel = (freqs > 80) & (freqs < 2500)
    pcs = np.round(12 * np.log2(freqs[sel] / 440.0) + 69).astype(int) % 12
    np.add.at(chroma, pcs, avg[sel] ** 2)
    best = None
    for tonic in range(12):
        for mode, prof in (("major", MAJOR), ("minor", MINOR)):
            r = np.corrcoef(chroma, np.roll(prof, tonic))[0, 1]
            if best is None or r > best[0]:
                best = (r, "%s %s" % (NAMES[tonic], mode))
    strongest = "-".join(NAMES[i] for i in np.argsort(chroma)[::-1][:4])
    return peak_f, centroid, best[1], strongest


def tempo(mono, rate):
    """Onset-strength autocorrelation; returns the strongest period in 50..200 per minute."""
    nfft, hop = 2048, 512
    win = np.hanning(nfft)
    frames = np.array([mono[i:i + nfft] * win for i in range(0, len(mono) - nfft, hop)])
    mags = np.abs(np.fft.rfft(frames, axis=1))
    flux = np.maximum(np.diff(np.log1p(mags), axis=0), 0).sum(axis=1)
    flux -= flux.mean()
    ac = np.correlate(flux, flux, mode="full")[len(flux) - 1:]
    fps = rate / hop
    lags = np.arange(len(ac))
    bpm = 60.0 * fps / np.maximum(lags, 1)
    ok = (bpm >= 50) & (bpm <= 200)
    lag = lags[ok][np.argmax(ac[ok])]
    return 60.0 * fps / lag


def write_png(path, img):
    """img: 2-D array 0..1 (rows top->bottom) -> greyscale PNG."""
    h, w = img.shape
    raw = b"".join(b"\0" + bytes(row) for row in (np.clip(img, 0, 1) * 255).astype(np.uint8))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def spectrogram_png(path, mono, rate):
    nfft, hop = 2048, 1024
    win = np.hanning(nfft)
    frames = np.array([mono[i:i + nfft] * win for i in range(0, len(mono) - nfft, hop)])
    mag = np.abs(np.fft.rfft(frames, axis=1))
    freqs = np.fft.rfftfreq(nfft, 1.0 / rate)
    # log-frequency rows from 40 Hz to 8 kHz
    rows = 300
    edges = 40 * (8000 / 40) ** (np.arange(rows + 1) / rows)
    img = np.zeros((rows, len(frames)))
    for r in range(rows):
        sel = (freqs >= edges[r]) & (freqs < edges[r + 1])
        if not sel.any():
            sel = np.argmin(abs(freqs - edges[r]))
        img[rows - 1 - r] = mag[:, sel].reshape(len(frames), -1).max(axis=1)
    level = 20 * np.log10(img + 1e-9)
    level = (level - (level.max() - 70)) / 70
    step = max(1, len(frames) // 1200)
    write_png(path, level[:, ::step])


def check(path, png_dir=None):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "d.wav")
        r = subprocess.run(["lame", "--decode", "--silent", path, wav], capture_output=True)
        if r.returncode != 0 or not os.path.exists(wav):
            print("%-22s NOT DECODABLE (lame exit %d)" % (os.path.basename(path), r.returncode))
            return None
        data, rate = read_wav(wav)
    mono = data.mean(axis=0)
    n = data.shape[1]
    peak = np.abs(data).max()
    rms = np.sqrt(np.mean(data ** 2))
    clipped = int(np.sum(np.abs(data) >= 32767 / 32768.0))
    edge = int(0.01 * rate)
    head = np.abs(data[:, :edge]).max()
    tail = np.abs(data[:, -edge:]).max()
    peak_f, centroid, key, strongest = spectrum_stats(mono, rate)
    bpm = tempo(mono, rate) if n > 8 * rate else float("nan")
    tags = id3_frames(path)
    corr = float(np.corrcoef(data[0], data[1])[0, 1]) if data.shape[0] == 2 else 1.0
    info = {
        "file": os.path.basename(path), "channels": data.shape[0], "rate": rate,
        "seconds": n / rate, "peak_db": db(peak), "rms_db": db(rms), "clipped": clipped,
        "head_db": db(head), "tail_db": db(tail), "pitch_hz": peak_f,
        "pitch": note_name(12 * np.log2(peak_f / 440.0) + 69), "centroid": centroid,
        "corr": corr, "key": key, "pcs": strongest, "bpm": bpm, "title": tags.get("TIT2", "-"), "bytes": os.path.getsize(path),
    }
    print("{file:<14} {channels}ch {rate} Hz {seconds:6.2f} s  peak {peak_db:6.2f} dBFS  "
          "RMS {rms_db:6.2f} dBFS  clipped {clipped}  L/R corr {corr:4.2f}  edges {head_db:6.1f}/{tail_db:6.1f} dB  "
          "pitch {pitch_hz:6.1f} Hz ({pitch:<3})  centroid {centroid:6.0f} Hz  key~{key:<8} ({pcs:<14}) "
          "pulse~{bpm:5.1f}/min  {bytes} B  title {title}".format(**info))
    if tags:
        print("%14s ID3v2: %s" % ("", "; ".join("%s=%s" % kv for kv in sorted(tags.items()))))
    if png_dir:
        os.makedirs(png_dir, exist_ok=True)
        spectrogram_png(os.path.join(png_dir, info["file"] + ".png"), mono, rate)
    return info


def main():
    ap = argparse.ArgumentParser(description="Decodes MP3 files with lame and measures them.")
    ap.add_argument("files", nargs="+")
    ap.add_argument("--png", help="write spectrograms into this folder")
    args = ap.parse_args()
    total = 0
    for p in args.files:
        if check(p, args.png):
            total += os.path.getsize(p)
    print("total size of decodable files: %d bytes (%.2f MB)" % (total, total / 1e6))


if __name__ == "__main__":
    main()
