#!/usr/bin/env python3
"""Synthesises the game's sound effects, menu music and level ambience as WAV files (16-bit
mono, 22050 Hz).

Every sound is made here from noise and sine waves with a fixed seed, so the build makes the
same files on every machine and nothing is downloaded. Usage: make-sounds.py OUT_DIR
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def noise(rng, seconds, decay, cutoff=1.0, gain=1.0):
    """White noise through a one-pole low-pass (cutoff 0..1), with an exponential decay."""
    out, y = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        y += cutoff * (rng.uniform(-1, 1) - y)
        out.append(gain * y * math.exp(-t / decay))
    return out


def tone(freq, seconds, decay=None, gain=1.0, attack=0.005):
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        if decay:
            env *= math.exp(-t / decay)
        out.append(gain * env * math.sin(2 * math.pi * freq * t))
    return out


def mix(*parts, offsets=None):
    offsets = offsets or [0.0] * len(parts)
    length = max(int(o * RATE) + len(p) for p, o in zip(parts, offsets))
    out = [0.0] * length
    for p, o in zip(parts, offsets):
        start = int(o * RATE)
        for i, v in enumerate(p):
            out[start + i] += v
    return out


def shot(rng, seconds, decay, cutoff, thump_hz, gain=0.9):
    return mix(noise(rng, seconds, decay, cutoff, gain), tone(thump_hz, seconds, decay * 1.5, 0.5, 0.0))


def sounds():
    rng = random.Random(20261225)
    notes = {"C5": 523.25, "E5": 659.25, "G5": 783.99, "C6": 1046.5, "Eb5": 622.25, "G4": 392.0,
             "C4": 261.63, "E4": 329.63}
    yield "click", tone(2000, 0.04, 0.008, 0.6, 0.0)
    yield "shot_pistol", shot(rng, 0.25, 0.05, 0.6, 180)
    yield "shot_smg", shot(rng, 0.12, 0.03, 0.7, 220, 0.8)
    yield "shot_rifle", shot(rng, 0.3, 0.07, 0.5, 140)
    yield "shot_shotgun", shot(rng, 0.45, 0.1, 0.3, 90, 1.0)
    yield "shot_sniper", mix(shot(rng, 0.6, 0.12, 0.8, 110), tone(3000, 0.05, 0.01, 0.4, 0.0))
    yield "reload", mix(tone(1400, 0.05, 0.01, 0.5, 0.0), noise(rng, 0.06, 0.015, 0.9, 0.4),
                        tone(900, 0.06, 0.015, 0.6, 0.0), offsets=[0.0, 0.0, 0.28])
    yield "empty", tone(2600, 0.03, 0.004, 0.5, 0.0)
    yield "hit", mix(tone(150, 0.15, 0.04, 0.8, 0.0), noise(rng, 0.08, 0.02, 0.2, 0.5))
    yield "enemy_shot", shot(rng, 0.2, 0.04, 0.25, 160, 0.6)
    yield "footstep", noise(rng, 0.1, 0.025, 0.1, 0.9)
    yield "explosion", mix(noise(rng, 1.2, 0.3, 0.08, 1.0), tone(55, 1.0, 0.3, 0.7, 0.0))
    yield "level_complete", mix(*[tone(notes[n], 0.35, 0.15, 0.4) for n in ("C5", "E5", "G5", "C6")],
                                offsets=[0.0, 0.12, 0.24, 0.36])
    yield "level_failed", mix(*[tone(notes[n], 0.45, 0.2, 0.4) for n in ("G4", "Eb5", "C4")],
                              offsets=[0.0, 0.2, 0.4])
    # Four seconds of a soft chord whose notes all complete whole periods, so it loops cleanly.
    loop = [0.0] * (4 * RATE)
    for f in (130.0, 164.5, 196.0, 261.5):
        for i in range(len(loop)):
            t = i / RATE
            loop[i] += 0.08 * math.sin(2 * math.pi * f * t) * (0.75 + 0.25 * math.sin(2 * math.pi * 0.5 * t))
    yield "menu_loop", loop
    # Each level's bed under the fight: wind for open ground, a distant hum for built-up places,
    # birds for woods and villages, insects at night, lapping water by the sea.
    yield "amb_wind_loop", ambience(rng, 6.5, 0.02, 0.9, 0.15)
    yield "amb_town_loop", ambience(rng, 6.5, 0.008, 1.4, 0.1)
    yield "amb_forest_loop", ambience(rng, 6.5, 0.015, 0.5, 0.2, (2500, 4200), 0.05)
    yield "amb_night_loop", ambience(rng, 6.5, 0.01, 0.4, 0.3, (4500, 5200), 0.03)
    yield "amb_water_loop", ambience(rng, 6.5, 0.03, 0.8, 0.4)
    # A door swinging or a gate sliding: a creak over a low knock.
    yield "door", mix(tone(220, 0.35, 0.12, 0.35, 0.02), noise(rng, 0.12, 0.03, 0.3, 0.5))


def seamless(samples, fade_seconds=0.5):
    """A loop from a stretch of sound: its last half second fades into its first, so the seam
    is not heard."""
    n = int(fade_seconds * RATE)
    body = samples[n:]
    for i in range(n):
        t = i / n
        body[len(body) - n + i] = body[len(body) - n + i] * (1 - t) + samples[i] * t
    return body


def ambience(rng, seconds, cutoff, gain, swell_hz=0.25, chirps=None, chirp_gain=0.0):
    """A bed of filtered noise that swells slowly, with optional short chirps (birds, insects)."""
    bed = noise(rng, seconds, 1e9, cutoff, gain)
    for i in range(len(bed)):
        bed[i] *= 0.7 + 0.3 * math.sin(2 * math.pi * swell_hz * i / RATE)
    if chirps:
        for _ in range(int(seconds * 2)):
            at = rng.uniform(0, seconds - 0.3)
            f = rng.uniform(*chirps)
            start = int(at * RATE)
            for i, v in enumerate(tone(f, 0.08, 0.03, chirp_gain, 0.005)):
                bed[start + i] += v
    return seamless(bed)


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-sounds.py OUT_DIR")
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, samples in sounds():
        write(os.path.join(sys.argv[1], name + ".wav"), samples)


if __name__ == "__main__":
    main()
