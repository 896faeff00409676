"""Renders the game's sound effects into this folder and writes sounds.json,
the index the game reads (name, one-shot volume, variants with their lengths).

Run through make_sounds.sh; needs python3 and sox (with OGG support).
"""

import json
import math
import multiprocessing
import os
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import cryptsynth as s  # noqa: E402

SMALL_ROOM = ("reverb", 22, 60, 35, 100, 0, -6)
HALL = ("reverb", 55, 55, 90, 100, 10, -3)
TRIM_TAIL = ("reverse", "silence", 1, 0.005, "-62d", "reverse")


# --------------------------------------------------------------- the sounds

def damage(v):
    """A blow that cracks a shield: a thump, a crunch and a glassy splinter."""
    s.seed(100 + v)
    r = s.rand()
    n = s.samples(0.42)
    out = s.zeros(n)
    thump = s.sweep_sine(170 + 25 * v, 55 + 6 * v, n, 0.05)
    s.mul(thump, s.env_perc(n, 0.001, 0.07))
    s.mix_into(out, s.saturate(thump, 2.0), 0, 0.9)
    crunch = s.svf(s.noise(n), 1400 + 500 * v, q=1.4, mode="band")
    s.mul(crunch, s.env_perc(n, 0.001, 0.035 + 0.01 * v))
    s.mix_into(out, crunch, 0, 1.6)
    for k in range(3):
        shard = s.fm(2400 + r.uniform(-300, 600) + 350 * k, s.samples(0.3), 2.76, 3.0, 0.04)
        s.mul(shard, s.env_perc(len(shard), 0.0005, 0.05 + 0.02 * k))
        s.mix_into(out, shard, s.samples(0.004 + 0.011 * k), 0.18)
    return [s.fade_edges(out)], SMALL_ROOM


def right_answer(_):
    """A bright rising chime: fifth then octave, with a sparkle."""
    s.seed(200)
    n = s.samples(0.9)
    out = s.zeros(n)
    for at, m, g in ((0.0, "E5", 0.8), (0.07, "B5", 0.7), (0.14, "E6", 0.55)):
        bell = s.fm(s.hz(m), n - s.samples(at), 3.5, 1.6, 0.12)
        s.mul(bell, s.env_perc(len(bell), 0.002, 0.28))
        s.mix_into(out, bell, s.samples(at), g)
        tone = s.sine(s.hz(m), n - s.samples(at))
        s.mul(tone, s.env_perc(len(tone), 0.003, 0.35))
        s.mix_into(out, tone, s.samples(at), g * 0.6)
    return [s.fade_edges(out)], SMALL_ROOM


def wrong_answer(_):
    """Two low, buzzing, falling notes a tritone apart."""
    s.seed(300)
    n = s.samples(0.55)
    out = s.zeros(n)
    for at, m in ((0.0, "Bb3"), (0.16, "E3")):
        length = s.samples(0.2 if at == 0 else 0.36)
        buzz = s.square(s.hz(m), length, 0.3)
        s.mix_into(buzz, s.saw(s.hz(m), length, 12.0), 0, 0.5)
        buzz = s.svf(buzz, s.cutoff_env(2200, 500, 0.08), q=1.2)
        s.mul(buzz, s.env_adsr(length, 0.004, 0.08, 0.6, 0.06))
        s.mix_into(out, buzz, s.samples(at), 0.8)
    return [s.fade_edges(out)], SMALL_ROOM


def keyboard_feedback(v):
    """A short, soft tap of a glassy key."""
    s.seed(400 + v)
    n = s.samples(0.09)
    pitch = (1320, 1480, 1180, 1600)[v % 4]
    out = s.sine(pitch, n, glide=pitch * 0.92)
    s.mul(out, s.env_perc(n, 0.0008, 0.018))
    body = s.sine(pitch / 2, n)
    s.mul(body, s.env_perc(n, 0.0008, 0.01))
    s.mix_into(out, body, 0, 0.5)
    click = s.one_pole_high(s.noise(s.samples(0.004)), 3000)
    s.mix_into(out, click, 0, 0.25)
    return [s.fade_edges(out, 0.0005, 0.01)], ()


def door_opening(_):
    """A heavy stone door grinding open in a long hall, ending in a thud."""
    s.seed(500)
    r = s.rand()
    length = 2.8
    n = s.samples(length)
    out = s.zeros(n)
    rumble = s.svf(s.noise(n), 140, q=0.9)
    grind = s.svf(s.noise(n), 650, q=2.0, mode="band")
    # A scraping, uneven motion: slow random wobble of the grinding.
    points = [r.uniform(0.3, 1.0) for _ in range(40)]

    def wobble(i):
        x = i / n * (len(points) - 1)
        k = int(x)
        f = x - k
        return points[k] * (1 - f) + points[min(k + 1, len(points) - 1)] * f
    env = s.env_adsr(n, 0.25, 0.5, 0.8, 0.5, gate=length - 0.55)
    for i in range(n):
        w = wobble(i)
        out[i] = (rumble[i] * 2.2 + grind[i] * 1.4 * w) * env[i]
    creak = s.saw(72, n, vibrato=(3.2, 60.0), glide=58)
    creak = s.svf(creak, 900, q=4.0, mode="band")
    s.mul(creak, s.env_adsr(n, 0.4, 0.6, 0.5, 0.6, gate=length - 0.7))
    s.mix_into(out, creak, 0, 0.35)
    thud = s.taiko(0.7, 48)
    s.mix_into(out, thud, s.samples(length - 0.62), 0.9)
    return [s.fade_edges(out, 0.05, 0.05)], HALL


def monster_death(v):
    """A monster coming apart: a falling whoosh, a sinking tone, sparks."""
    s.seed(600 + v)
    r = s.rand()
    length = 1.25
    n = s.samples(length)
    out = s.zeros(n)
    start = 3200 + 500 * v
    whoosh = s.svf(s.noise(n), s.cutoff_env(start, 260, 0.3), q=2.5, mode="band")
    s.mul(whoosh, s.env_adsr(n, 0.02, 0.35, 0.25, 0.5))
    s.mix_into(out, whoosh, 0, 1.4)
    sink = s.sine(520 - 60 * v, n, glide=70)
    s.mix_into(sink, s.sine(780 - 90 * v, n, glide=105), 0, 0.4)
    s.mul(sink, s.env_adsr(n, 0.01, 0.4, 0.35, 0.5))
    s.mix_into(out, sink, 0, 0.45)
    for k in range(7):
        at = r.uniform(0.05, 0.8)
        spark = s.fm(r.uniform(2500, 5200), s.samples(0.25), 1.5, 1.5, 0.03)
        s.mul(spark, s.env_perc(len(spark), 0.001, 0.04))
        s.mix_into(out, spark, s.samples(at), 0.12 * (1 - at))
    return [s.fade_edges(out)], SMALL_ROOM


def touch_monster(v):
    """A squishy poke."""
    s.seed(700 + v)
    n = s.samples(0.24)
    base = (190, 220, 170)[v % 3]
    up = s.sine(base, n // 3, glide=base * 2.1)
    down = s.sine(base * 2.1, n - n // 3, glide=base * 1.2, phase=0.0)
    out = s.zeros(n)
    s.mix_into(out, up, 0)
    s.mix_into(out, down, n // 3)
    out = s.formants(s.saturate(out, 3.0), "o", "u")
    s.mul(out, s.env_perc(n, 0.004, 0.07))
    return [s.fade_edges(out)], SMALL_ROOM


def win_level_celebration(_):
    """A short fanfare: a plucked and belled arpeggio opening into a brassy chord."""
    s.seed(800)
    length = 3.0
    n = s.samples(length)
    left = s.zeros(n)
    right = s.zeros(n)
    arp = ("C5", "E5", "G5", "C6", "E6")
    for k, m in enumerate(arp):
        at = s.samples(0.09 * k)
        p = s.pluck(s.hz(m), n - at, 0.8, 0.997)
        b = s.fm(s.hz(m), n - at, 3.5, 1.2, 0.2)
        s.mul(b, s.env_perc(len(b), 0.002, 0.5))
        s.mix_into(left if k % 2 else right, p, at, 0.6)
        s.mix_into(right if k % 2 else left, b, at, 0.35)
    chord_at = s.samples(0.5)
    length_chord = n - chord_at
    for m, pan in (("C4", 0), ("G4", 1), ("E4", 0), ("C5", 1), ("G3", 0)):
        brass = s.saw(s.hz(m), length_chord, 6.0, vibrato=(5.0, 8.0))
        s.mix_into(brass, s.saw(s.hz(m), length_chord, -7.0), 0, 0.8)
        brass = s.svf(brass, s.cutoff_env(3200, 1200, 0.4), q=0.9)
        s.mul(brass, s.env_adsr(length_chord, 0.04, 0.6, 0.55, 0.9))
        s.mix_into(left if pan else right, brass, chord_at, 0.2)
        s.mix_into(right if pan else left, brass, chord_at, 0.12)
    boom = s.taiko(1.2, 65)
    s.mix_into(left, boom, chord_at, 0.5)
    s.mix_into(right, boom, chord_at, 0.5)
    return [s.fade_edges(left), s.fade_edges(right)], ("reverb", 40, 50, 70, 100, 5, -3)


# Death screams: a buzzing throat (saw, vibrato, rasp) through gliding vowels.
SCREAMS = {
    # name: (start Hz, end Hz, vowel from, vowel to, formant shift, rasp, drive, length)
    "MonsterSumDeathScream": (150, 85, "a", "o", 1.0, 0.35, 2.5, 1.1),
    "MonsterSubtractionDeathScream": (430, 260, "e", "a", 1.25, 0.45, 3.0, 0.95),
    "MonsterMultiplicationDeathScream": (85, 48, "o", "u", 0.8, 0.3, 3.5, 1.3),
    "MonsterDivisionDeathScream": (210, 120, "a", "u", 1.0, 0.25, 2.2, 1.15),
    "MonsterExponentialDeathScream": (260, 620, "i", "a", 1.15, 0.3, 2.6, 1.2),
}


def scream(name, v):
    f0, f1, va, vb, shift, rasp, drive, length = SCREAMS[name]
    s.seed(zlib.crc32(name.encode()) % 1000 + 10 * v)
    r = s.rand()
    detune = (0.0, 1.6, -1.4)[v % 3]
    f0 *= 2 ** (detune / 12)
    f1 *= 2 ** (detune / 12)
    length += r.uniform(-0.1, 0.1)
    n = s.samples(length)
    vib = (r.uniform(5.0, 7.5), r.uniform(35, 70))
    if name == "MonsterExponentialDeathScream":
        # Climbs ever faster, then breaks off.
        rise = s.saw(f0, int(n * 0.7), vibrato=vib, glide=f1)
        fall = s.saw(f1, n - len(rise), vibrato=vib, glide=f0 * 0.5)
        throat = s.zeros(n)
        s.mix_into(throat, rise, 0)
        s.mix_into(throat, fall, len(rise))
    else:
        throat = s.saw(f0, n, vibrato=vib, glide=f1)
        s.mix_into(throat, s.saw(f0 * 1.01, n, 9.0, vibrato=vib, glide=f1 * 1.01), 0, 0.6)
    if name == "MonsterMultiplicationDeathScream":
        s.mix_into(throat, s.saw(f0 / 2, n, glide=f1 / 2), 0, 0.7)  # a roar an octave down
    breath = s.svf(s.noise(n), 2400 * shift, q=0.8, mode="band")
    s.mix_into(throat, breath, 0, rasp * 1.2)
    voice = s.formants(throat, va, vb, shift)
    if name == "MonsterDivisionDeathScream":
        # A gurgle: fast, uneven tremolo.
        for i in range(n):
            t = i / s.SR
            voice[i] *= 0.55 + 0.45 * math.sin(s.TWO_PI * (17 + 6 * math.sin(3 * t)) * t)
    if name == "MonsterExponentialDeathScream":
        ring = s.sine(1370 + 90 * v, n)
        for i in range(n):
            voice[i] = voice[i] * (0.6 + 0.4 * ring[i])
    s.saturate(s.scale(voice, drive / max(1e-6, max(abs(x) for x in voice))), 1.0)
    s.mul(voice, s.env_adsr(n, 0.03, 0.5, 0.55, length * 0.45))
    effects = ("lowpass", 6500) + SMALL_ROOM
    if name == "MonsterExponentialDeathScream":
        effects = ("lowpass", 7500, "echo", 0.8, 0.7, 110, 0.35, 190, 0.2) + SMALL_ROOM
    return [s.fade_edges(voice, 0.005, 0.05)], effects


# name -> (volume, variant count, renderer)
SOUNDS = {
    "Damage": (0.85, 4, damage),
    "RightAnswer": (0.7, 1, right_answer),
    "WrongAnswer": (0.7, 1, wrong_answer),
    "KeyboardFeedback": (0.45, 4, keyboard_feedback),
    "DoorOpening": (0.9, 1, door_opening),
    "MonsterDeath": (0.75, 3, monster_death),
    "TouchMonster": (0.6, 3, touch_monster),
    "WinLevelCelebration": (0.85, 1, win_level_celebration),
}
for _scream in SCREAMS:
    SOUNDS[_scream] = (0.8, 3, (lambda name: lambda v: scream(name, v))(_scream))


def file_stem(name, variants, v):
    return name if variants == 1 else f"{name}_{v + 1}"


def render(job):
    name, v = job
    volume, variants, fn = SOUNDS[name]
    channels, effects = fn(v)
    stem = file_stem(name, variants, v)
    path = os.path.join(HERE, stem + ".ogg")
    s.encode(channels, path, tuple(effects) + TRIM_TAIL, quality=3, peak_db=-1.5)
    return stem, s.length_of(path)


def main():
    jobs = [(name, v) for name, (_, count, _) in SOUNDS.items() for v in range(count)]
    with multiprocessing.Pool() as pool:
        lengths = dict(pool.map(render, jobs))
    index = {"minSoundPitch": 0.88, "maxSoundPitch": 1.12, "sounds": []}
    for name, (volume, count, _) in SOUNDS.items():
        clips = []
        for v in range(count):
            stem = file_stem(name, count, v)
            clips.append({"clip": stem, "length": lengths[stem]})
        index["sounds"].append({"name": name, "volume": volume, "clips": clips})
    with open(os.path.join(HERE, "sounds.json"), "w") as f:
        json.dump(index, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
