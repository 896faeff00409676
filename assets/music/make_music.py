"""Composes and renders the game's music loops into this folder and writes
music.json, the index the game reads (tracks in play order, with lengths).

Track 0 is the menu theme, track 1 the battle theme, tracks 2 and 3 follow as
Survival waves go on (each darker and faster). Every track is a seamless loop:
notes and reverb that ring past the end come back in at the start.

Run through make_music.sh; needs python3 and sox (with OGG support).
"""

import json
import math
import multiprocessing
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "sounds"))

import cryptsynth as s  # noqa: E402


class Song:
    """A loop of whole bars in 4/4 at a tempo; places sounds by beat."""

    def __init__(self, bpm, bars):
        self.spb = 60.0 / bpm
        self.beats = bars * 4
        self.seconds = self.beats * self.spb
        self.mix = s.Mix(self.seconds)

    def dur(self, beats):
        return beats * self.spb

    def put(self, mono, beat, gain=1.0, pan=0.0):
        self.mix.add_wrapped(mono, (beat % self.beats) * self.spb, gain, pan)


# ---------------------------------------------------------------- instruments

def bass_pluck(f, seconds, bright=1.0):
    n = s.samples(seconds + 0.08)
    v = s.saw(f, n)
    s.mix_into(v, s.square(f / 2, n, 0.5), 0, 0.5)
    v = s.svf(v, s.cutoff_env(250 + 1500 * bright, 160, 0.06), q=1.6)
    s.mul(v, s.env_adsr(n, 0.003, 0.12, 0.55, 0.07, gate=seconds))
    return s.saturate(v, 1.5)


def sub_bass(f, seconds):
    n = s.samples(seconds + 0.3)
    v = s.sine(f, n)
    s.mix_into(v, s.svf(s.saw(f, n), 300, q=0.7), 0, 0.5)
    s.mul(v, s.env_adsr(n, 0.02, 0.4, 0.8, 0.3, gate=seconds))
    return v


def drone(freqs, seconds, cutoff=320.0, lfo=0.07):
    n = s.samples(seconds)
    v = s.zeros(n)
    for k, f in enumerate(freqs):
        for det in (-7.0, 0.0, 6.0):
            s.mix_into(v, s.saw(f, n, det + k), 0, 0.3)
    v = s.svf(v, lambda i: cutoff * (1.0 + 0.6 * math.sin(s.TWO_PI * lfo * i / s.SR)), q=1.8)
    return v


def pad(freqs, seconds, cutoff=900.0, attack=0.6, release=1.2):
    n = s.samples(seconds + release)
    v = s.zeros(n)
    for f in freqs:
        for det in (-9.0, 8.0):
            s.mix_into(v, s.saw(f, n, det, vibrato=(0.3, 4.0)), 0, 0.25)
    v = s.svf(v, cutoff, q=0.8)
    s.mul(v, s.env_adsr(n, attack, 1.0, 0.85, release, gate=seconds))
    return v


def strings(f, seconds, vibrato_depth=14.0, bright=2400.0):
    n = s.samples(seconds + 0.4)
    v = s.saw(f, n, -5.0, vibrato=(5.2, vibrato_depth))
    s.mix_into(v, s.saw(f, n, 6.0, vibrato=(4.7, vibrato_depth)), 0, 0.8)
    s.mix_into(v, s.saw(f * 2, n, 2.0, vibrato=(5.0, vibrato_depth)), 0, 0.2)
    v = s.svf(v, bright, q=0.9)
    s.mul(v, s.env_adsr(n, 0.09, 0.4, 0.8, 0.35, gate=seconds))
    return v


def tremolo_strings(f, seconds, rate=11.0):
    v = strings(f, seconds, 8.0, 3200.0)
    for i in range(len(v)):
        v[i] *= 0.55 + 0.45 * math.sin(s.TWO_PI * rate * i / s.SR)
    return v


def brass_stab(freqs, seconds):
    n = s.samples(seconds + 0.3)
    v = s.zeros(n)
    for f in freqs:
        s.mix_into(v, s.saw(f, n, 4.0), 0, 0.35)
        s.mix_into(v, s.saw(f, n, -6.0), 0, 0.3)
    v = s.svf(v, s.cutoff_env(2600, 350, 0.12), q=1.1)
    s.mul(v, s.env_adsr(n, 0.01, 0.2, 0.3, 0.25, gate=seconds))
    return s.saturate(v, 1.3)


def bell(f, seconds, index=1.4):
    n = s.samples(seconds + 1.5)
    v = s.fm(f, n, 3.5, index, 0.4)
    s.mul(v, s.env_perc(n, 0.002, 0.9))
    tone = s.sine(f, n)
    s.mul(tone, s.env_perc(n, 0.004, 1.4))
    s.mix_into(v, tone, 0, 0.7)
    return v


def harp(f, seconds):
    n = s.samples(max(seconds, 1.8))
    return s.pluck(f, n, 0.55, 0.9975)


# ------------------------------------------------------------- dark corridor

# One four-bar cycle: root (MIDI, octave 2) and chord tones of each bar, in D
# minor: i, VI, iv, V (the V with its raised third keeps the pull home).
DARK_BARS = [
    ("D2", ("D3", "F3", "A3")),
    ("Bb1", ("Bb2", "D3", "F3")),
    ("G1", ("G2", "Bb2", "D3")),
    ("A1", ("A2", "C#3", "E3")),
]
# Eight eighth-note steps of the ostinato, as semitones over the bar's root.
DARK_RIFF = [0, 0, 12, 0, 0, 7, 0, 8]
DARK_RIFF_V = [0, 0, 12, 0, 0, 7, 0, 1]
# (beat, beats, note) over sixteen bars: silent for the first cycle, then low,
# then an octave up, then the climb that leads back into the top of the loop.
DARK_MELODY = [
    (16, 3, "D4"), (19, 1, "E4"), (20, 4, "F4"), (24, 2, "G4"), (26, 1, "F4"), (27, 1, "E4"),
    (28, 2, "E4"), (30, 2, "C#4"),
    (32, 3, "D5"), (35, 1, "E5"), (36, 3, "F5"), (39, 1, "D5"), (40, 2, "Bb4"), (42, 1, "A4"),
    (43, 1, "G4"), (44, 4, "A4"),
    (48, 2, "F5"), (50, 2, "E5"), (52, 2, "D5"), (54, 2, "F5"), (56, 3, "G5"), (59, 1, "F5"),
    (60, 2, "E5"), (62, 2, "C#5"),
]


def dark_track(transpose, bpm, intensity, seed):
    """The corridor theme. intensity 0: the battle; 1 and 2: later Survival
    waves, with a denser riff, a driving kick and backbeat, and more ticking."""
    s.seed(seed)
    song = Song(bpm, 16)
    up = 2 ** (transpose / 12.0)

    def f(name, octave_shift=0):
        return s.hz(s.note(name) + transpose + 12 * octave_shift)

    # A low drone under everything.
    root = DARK_BARS[0][0]
    song.put(drone([f(root, -1), f(root), f("A2")], song.seconds, 300 + 60 * intensity),
             0, 0.22)

    # Pad chords, one per bar, overlapping into the next.
    for bar in range(16):
        _, chord = DARK_BARS[bar % 4]
        song.put(pad([f(m) for m in chord], song.dur(4), 700 + 200 * intensity, 0.5, 1.0),
                 bar * 4, 0.13, (-0.3, 0.3)[bar % 2])

    # The ostinato: eighths (sixteenths when the waves get harder).
    for bar in range(16):
        broot, _ = DARK_BARS[bar % 4]
        riff = DARK_RIFF_V if bar % 4 == 3 else DARK_RIFF
        steps = 16 if (intensity == 2 or (intensity == 1 and bar >= 8)) else 8
        for k in range(steps):
            semis = riff[(k * 8) // steps] if steps == 8 else riff[k // 2] if k % 2 == 0 else 0
            step = 4.0 / steps
            accent = 1.0 if k == 0 else (0.75 if k % (steps // 4) == 0 else 0.55)
            m = s.note(broot) + transpose + semis
            song.put(bass_pluck(s.hz(m), song.dur(step) * 0.9, accent), bar * 4 + k * step,
                     0.42 * accent, 0.0)
        if bar % 4 == 0:
            song.put(sub_bass(f(broot, -1), song.dur(4)), bar * 4, 0.35)

    # Drums: taiko pattern; from the first wave on a kick on every beat and a
    # snare backbeat; a fill into the top of the loop.
    for bar in range(16):
        b = bar * 4
        for beat, g in ((0, 1.0), (1.5, 0.6), (2, 0.85), (3.5, 0.45)):
            song.put(s.taiko(0.9, 62 * up ** 0.3), b + beat, 0.5 * g, -0.15)
        if intensity >= 1:
            for beat in range(4):
                song.put(s.kick(0.4), b + beat, 0.42, 0.0)
            for beat in (1, 3):
                song.put(s.snare(0.22), b + beat, 0.22, 0.1)
        elif bar >= 8:
            song.put(s.snare(0.3, 170), b + 3, 0.16, 0.1)
        if bar == 15:
            for k in range(8):
                song.put(s.taiko(0.5, 90 + 6 * k), b + 2 + k * 0.25, 0.18 + 0.05 * k, 0.2)

    # The clock: ticks on eighths (sixteenths in the last wave), a tock on beats.
    tick_steps = 16 if intensity == 2 else 8
    for bar in range(16):
        for k in range(tick_steps):
            beat = bar * 4 + k * 4.0 / tick_steps
            on_beat = k % (tick_steps // 4) == 0
            song.put(s.tick(2900 if on_beat else 3400), beat, 0.09 if on_beat else 0.05,
                     0.45 if k % 2 else -0.45)
        if bar % 2 == 1:
            song.put(s.hat(open_=True), bar * 4 + 3.5, 0.05, 0.6)

    # A high, uneasy tremolo for the first cycle: the fifth against its flat sixth.
    for bar in range(4):
        m = "A4" if bar % 2 == 0 else "Bb4"
        song.put(tremolo_strings(f(m, 1), song.dur(4)), bar * 4, 0.08, 0.35)

    # The theme, doubled an octave down from the second half on.
    for beat, beats, m in DARK_MELODY:
        song.put(strings(f(m), song.dur(beats)), beat, 0.2, -0.25)
        if beat >= 32:
            song.put(strings(f(m, -1), song.dur(beats), 10.0, 1600), beat, 0.12, 0.25)

    # Brass stabs on each bar of the second half.
    for bar in range(8, 16):
        _, chord = DARK_BARS[bar % 4]
        song.put(brass_stab([f(m) for m in chord], song.dur(0.5)), bar * 4, 0.2, 0.0)
        if intensity >= 1:
            song.put(brass_stab([f(m) for m in chord], song.dur(0.25)), bar * 4 + 2.5, 0.13, 0.0)

    # A far bell tolling on each cycle.
    for cycle in range(4):
        song.put(bell(f("D4"), 3.0, 2.2), cycle * 16, 0.1, 0.5)

    return song


# ------------------------------------------------------------------ the menu

MENU_BARS = [
    ("F2", ("F3", "A3", "C4", "E4")),
    ("G2", ("G3", "B3", "D4")),
    ("E2", ("E3", "G3", "B3", "D4")),
    ("A2", ("A3", "C4", "E4")),
    ("F2", ("F3", "A3", "C4", "E4")),
    ("G2", ("G3", "B3", "D4", "F#4")),
    ("C2", ("C3", "E3", "G3", "B3")),
    ("C2", ("C3", "E3", "G3", "D4")),
    ("D2", ("D3", "F3", "A3", "C4")),
    ("E2", ("E3", "G3", "B3")),
    ("F2", ("F3", "A3", "C4", "G4")),
    ("G2", ("G3", "B3", "D4")),
]
MENU_MELODY = [
    (0, 1.5, "A5"), (1.5, 0.5, "G5"), (2, 2, "F5"),
    (4, 2, "D5"), (6, 2, "G5"),
    (8, 1.5, "E5"), (9.5, 0.5, "G5"), (10, 2, "B5"),
    (12, 4, "A5"),
    (16, 1.5, "C6"), (17.5, 0.5, "B5"), (18, 2, "A5"),
    (20, 1, "G5"), (21, 1, "A5"), (22, 2, "B5"),
    (24, 2, "C6"), (26, 2, "G5"),
    (28, 4, "E5"),
    (32, 1.5, "F5"), (33.5, 0.5, "E5"), (34, 2, "D5"),
    (36, 1.5, "E5"), (37.5, 0.5, "G5"), (38, 2, "B5"),
    (40, 2, "A5"), (42, 2, "C6"),
    (44, 2, "B5"), (46, 2, "D6"),
]


def menu_track(seed):
    """The title theme: harp arpeggios, a warm pad, a bell melody."""
    s.seed(seed)
    song = Song(92, 12)
    for bar, (root, chord) in enumerate(MENU_BARS):
        b = bar * 4
        song.put(pad([s.hz(m) for m in chord], song.dur(4), 1300, 0.8, 1.4), b, 0.12,
                 (-0.35, 0.35)[bar % 2])
        song.put(sub_bass(s.hz(root), song.dur(2)), b, 0.28)
        song.put(sub_bass(s.hz(root) * (1.5 if bar % 2 else 1.0), song.dur(2)), b + 2, 0.2)
        # Harp: up the chord and an octave above, then down again, in eighths.
        tones = [s.hz(m) * 2 for m in chord]
        tones = tones + [tones[0] * 2]
        order = tones + tones[-2:0:-1]
        for k in range(8):
            song.put(harp(order[k % len(order)], song.dur(0.5)), b + k * 0.5,
                     0.16 if k else 0.2, -0.5 + k / 7.0)
        song.put(s.kick(0.35, 0.8), b, 0.22)
        song.put(s.kick(0.35, 0.8), b + 2.5, 0.13)
        for k in range(8):
            song.put(s.hat(0.03), b + k * 0.5, 0.05 if k % 2 else 0.03, 0.5)
    for beat, beats, m in MENU_MELODY:
        song.put(bell(s.hz(m), song.dur(beats)), beat, 0.2, 0.15)
        song.put(strings(s.hz(m) / 2, song.dur(beats), 10.0, 1800), beat, 0.06, -0.2)
    return song


TRACKS = [
    # file, builder, sox effects (the corridor is long and dark; the menu is a warm hall)
    ("menu_theme", lambda: menu_track(11), ("reverb", 55, 45, 85, 100, 15, -2)),
    ("battle_corridor", lambda: dark_track(0, 104, 0, 21), ("reverb", 60, 70, 100, 100, 20, -3)),
    ("survival_deeper", lambda: dark_track(2, 116, 1, 31), ("reverb", 55, 70, 100, 100, 15, -3)),
    ("survival_last_stand", lambda: dark_track(4, 128, 2, 41),
     ("reverb", 50, 70, 100, 100, 10, -3)),
]


def render(index):
    name, build, effects = TRACKS[index]
    song = build()
    path = os.path.join(HERE, name + ".ogg")
    s.encode([song.mix.left, song.mix.right], path, ("pad", 0, 4) + effects,
             quality=3, loop_seconds=song.seconds, peak_db=-3.0)
    return name, s.length_of(path)


def main():
    with multiprocessing.Pool(len(TRACKS)) as pool:
        lengths = dict(pool.map(render, range(len(TRACKS))))
    index = {"tracks": [{"clip": name, "length": lengths[name]} for name, _, _ in TRACKS]}
    with open(os.path.join(HERE, "music.json"), "w") as out:
        json.dump(index, out, indent=2)
        out.write("\n")


if __name__ == "__main__":
    main()
