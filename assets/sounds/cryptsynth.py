"""A small synthesizer for the game's sounds and music.

Pure Python (standard library only): oscillators, filters, envelopes, plucked
strings, FM bells, drums and formant voices render into float buffers; sox does
the reverb, the loudness and the OGG encoding. Everything is seeded, so running
the scripts again gives the same files.
"""

import array
import math
import os
import random
import shutil
import subprocess
import tempfile
import wave

SR = 44100
TWO_PI = 2.0 * math.pi

_NOTE = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6,
         "Gb": 6, "G": 7, "G#": 8, "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}


def note(name):
    """MIDI number of a note name such as "D2", "F#4" or "Bb3"."""
    letters = name[:-1]
    octave = int(name[-1])
    return (octave + 1) * 12 + _NOTE[letters]


def hz(m):
    """Frequency of a MIDI number (or a note name)."""
    if isinstance(m, str):
        m = note(m)
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


def zeros(n):
    return array.array("f", bytes(4 * max(0, n)))


def samples(seconds):
    return max(1, int(round(seconds * SR)))


_rng = random.Random(1234)
_NOISE = array.array("f", [_rng.uniform(-1.0, 1.0) for _ in range(1 << 17)])
_NOISE_MASK = (1 << 17) - 1


def seed(value):
    _rng.seed(value)


def rand():
    return _rng


def noise(n, offset=None):
    """White noise from a shared table, starting at a random place."""
    start = _rng.randrange(1 << 17) if offset is None else offset
    table = _NOISE
    mask = _NOISE_MASK
    return array.array("f", (table[(start + i) & mask] for i in range(n)))


# ----------------------------------------------------------------- envelopes

def env_adsr(n, attack, decay, sustain, release, gate=None):
    """Linear attack, exponential decay to sustain, linear release after the gate."""
    out = zeros(n)
    a = max(1, samples(attack))
    d = max(1e-4, decay) * SR
    r = max(1, samples(release))
    g = n - r if gate is None else min(n, samples(gate))
    level = 0.0
    for i in range(n):
        if i < a:
            level = i / a
        elif i < g:
            level = sustain + (1.0 - sustain) * math.exp(-(i - a) / d)
        else:
            level_at_gate = sustain + (1.0 - sustain) * math.exp(-max(0, g - a) / d)
            level = level_at_gate * max(0.0, 1.0 - (i - g) / r)
        out[i] = level
    return out


def env_perc(n, attack, tau):
    """A quick rise and an exponential fall with time constant tau (seconds)."""
    out = zeros(n)
    a = max(1, samples(attack))
    k = 1.0 / (max(1e-4, tau) * SR)
    for i in range(n):
        out[i] = (i / a) if i < a else math.exp(-(i - a) * k)
    return out


def fade_edges(buf, fade_in=0.002, fade_out=0.01):
    n = len(buf)
    fi = min(n, samples(fade_in))
    fo = min(n, samples(fade_out))
    for i in range(fi):
        buf[i] *= i / fi
    for i in range(fo):
        buf[n - 1 - i] *= i / fo
    return buf


def mul(buf, env):
    for i in range(min(len(buf), len(env))):
        buf[i] *= env[i]
    return buf


def scale(buf, gain):
    for i in range(len(buf)):
        buf[i] *= gain
    return buf


def mix_into(dst, src, offset=0, gain=1.0):
    end = min(len(dst), offset + len(src))
    for i in range(max(0, offset), end):
        dst[i] += src[i - offset] * gain
    return dst


# ---------------------------------------------------------------- oscillators

def _blep(t, dt):
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def saw(freq, n, detune_cents=0.0, vibrato=(0.0, 0.0), glide=None, phase=None):
    """Band-limited sawtooth. vibrato = (rate Hz, depth cents); glide = end
    frequency reached exponentially over the note."""
    out = zeros(n)
    f0 = freq * 2.0 ** (detune_cents / 1200.0)
    ph = _rng.random() if phase is None else phase
    vr, vd = vibrato
    gl = None if glide is None else math.log(glide / freq) / n
    for i in range(n):
        f = f0
        if gl is not None:
            f *= math.exp(gl * i)
        if vd:
            f *= 2.0 ** (vd * math.sin(TWO_PI * vr * i / SR) / 1200.0)
        dt = f / SR
        out[i] = 2.0 * ph - 1.0 - _blep(ph, dt)
        ph += dt
        if ph >= 1.0:
            ph -= 1.0
    return out


def square(freq, n, width=0.5, detune_cents=0.0):
    """Band-limited pulse from two saws."""
    a = saw(freq, n, detune_cents, phase=0.0)
    b = saw(freq, n, detune_cents, phase=width)
    return array.array("f", (a[i] - b[i] for i in range(n)))


def sine(freq, n, glide=None, phase=0.0, vibrato=(0.0, 0.0)):
    out = zeros(n)
    ph = phase
    gl = None if glide is None else math.log(glide / freq) / n
    vr, vd = vibrato
    for i in range(n):
        f = freq
        if gl is not None:
            f *= math.exp(gl * i)
        if vd:
            f *= 2.0 ** (vd * math.sin(TWO_PI * vr * i / SR) / 1200.0)
        out[i] = math.sin(TWO_PI * ph)
        ph += f / SR
        if ph >= 1.0:
            ph -= 1.0
    return out


def sweep_sine(f_start, f_end, n, tau):
    """A sine whose pitch falls from f_start towards f_end with time constant tau."""
    out = zeros(n)
    ph = 0.0
    k = 1.0 / (tau * SR)
    for i in range(n):
        f = f_end + (f_start - f_end) * math.exp(-i * k)
        out[i] = math.sin(TWO_PI * ph)
        ph += f / SR
    return out


def fm(freq, n, ratio, index, index_tau, feedback=0.0):
    """Two-operator FM: a carrier at freq modulated at freq*ratio with an index
    decaying over index_tau seconds (bells, metal, glassy keys)."""
    out = zeros(n)
    fm_ = freq * ratio
    k = 1.0 / (index_tau * SR)
    last = 0.0
    for i in range(n):
        t = i / SR
        mod = index * math.exp(-i * k) * math.sin(TWO_PI * fm_ * t + feedback * last)
        last = math.sin(TWO_PI * freq * t + mod)
        out[i] = last
    return out


def pluck(freq, n, brightness=0.5, decay=0.996):
    """Karplus-Strong plucked string."""
    period = max(2, int(round(SR / freq)))
    buf = noise(period)
    # Soften the excitation: darker plucks start from smoother noise.
    smooth = 1.0 - brightness
    prev = 0.0
    for i in range(period):
        prev = prev * smooth + buf[i] * (1.0 - smooth)
        buf[i] = prev
    out = zeros(n)
    idx = 0
    for i in range(n):
        cur = buf[idx]
        nxt = buf[(idx + 1) % period]
        value = decay * 0.5 * (cur + nxt)
        out[i] = cur
        buf[idx] = value
        idx = (idx + 1) % period
    return out


# -------------------------------------------------------------------- filters

def svf(buf, cutoff, q=0.7, mode="low"):
    """Chamberlin state-variable filter. cutoff is a number or a function of the
    sample index; mode is "low", "band" or "high"."""
    out = zeros(len(buf))
    low = band = 0.0
    damp = 1.0 / max(0.5, q)
    fixed = not callable(cutoff)
    f = min(1.2, 2.0 * math.sin(math.pi * min(cutoff, SR / 6.0) / SR)) if fixed else 0.0
    for i in range(len(buf)):
        if not fixed:
            c = cutoff(i)
            f = min(1.2, 2.0 * math.sin(math.pi * min(max(c, 20.0), SR / 6.0) / SR))
        # Two passes per sample keep the filter stable at high cutoffs.
        x = buf[i]
        for _ in range(2):
            low += 0.5 * f * band
            high = x - low - damp * band
            band += 0.5 * f * high
        out[i] = low if mode == "low" else (band if mode == "band" else high)
    return out


def cutoff_env(start, end, tau):
    k = 1.0 / (tau * SR)

    def at(i):
        return end + (start - end) * math.exp(-i * k)
    return at


def one_pole_high(buf, cutoff):
    out = zeros(len(buf))
    a = math.exp(-TWO_PI * cutoff / SR)
    prev_x = prev_y = 0.0
    for i in range(len(buf)):
        x = buf[i]
        prev_y = a * (prev_y + x - prev_x)
        prev_x = x
        out[i] = prev_y
    return out


def one_pole_low(buf, cutoff):
    out = zeros(len(buf))
    a = math.exp(-TWO_PI * cutoff / SR)
    y = 0.0
    for i in range(len(buf)):
        y = (1.0 - a) * buf[i] + a * y
        out[i] = y
    return out


def saturate(buf, drive=1.0):
    for i in range(len(buf)):
        buf[i] = math.tanh(buf[i] * drive)
    return buf


# Vowel formants (Hz, bandwidth Q, gain) for growls and screams.
VOWELS = {
    "a": ((800, 6, 1.0), (1150, 8, 0.6), (2900, 10, 0.25)),
    "o": ((450, 6, 1.0), (800, 8, 0.5), (2830, 10, 0.15)),
    "u": ((325, 6, 1.0), (700, 8, 0.3), (2530, 10, 0.1)),
    "e": ((400, 6, 1.0), (1600, 9, 0.5), (2700, 10, 0.3)),
    "i": ((290, 6, 1.0), (1870, 10, 0.4), (2800, 12, 0.35)),
}


def formants(buf, vowel_from, vowel_to, shift=1.0):
    """Passes a buzz through three band-pass formants gliding between two vowels."""
    n = len(buf)
    out = zeros(n)
    a = VOWELS[vowel_from]
    b = VOWELS[vowel_to]
    for k in range(3):
        fa, qa, ga = a[k]
        fb, qb, gb = b[k]

        def cut(i, fa=fa, fb=fb):
            t = i / n
            return shift * (fa + (fb - fa) * t)
        band = svf(buf, cut, q=(qa + qb) / 2.0, mode="band")
        mix_into(out, band, 0, (ga + gb) / 2.0)
    return out


# ------------------------------------------------------------------- drums

def kick(length=0.45, punch=1.0):
    n = samples(length)
    body = sweep_sine(130.0 * punch, 44.0, n, 0.045)
    mul(body, env_perc(n, 0.001, length / 3.0))
    click = one_pole_high(noise(samples(0.006)), 1500.0)
    mix_into(body, click, 0, 0.35)
    return saturate(body, 1.4)


def taiko(length=0.9, pitch=70.0):
    n = samples(length)
    body = sweep_sine(pitch * 1.6, pitch, n, 0.03)
    mul(body, env_perc(n, 0.002, length / 3.5))
    skin = svf(noise(n), 600.0, q=0.8)
    mul(skin, env_perc(n, 0.001, 0.05))
    mix_into(body, skin, 0, 0.9)
    return saturate(body, 1.6)


def snare(length=0.25, tone=190.0):
    n = samples(length)
    rattle = one_pole_high(noise(n), 1200.0)
    mul(rattle, env_perc(n, 0.001, length / 4.0))
    body = sweep_sine(tone * 1.4, tone, n, 0.01)
    mul(body, env_perc(n, 0.001, 0.05))
    mix_into(rattle, body, 0, 0.8)
    return rattle


def hat(length=0.05, open_=False):
    n = samples(0.35 if open_ else length)
    metal = one_pole_high(one_pole_high(noise(n), 6000.0), 6000.0)
    mul(metal, env_perc(n, 0.0005, (0.12 if open_ else length / 3.0)))
    return scale(metal, 2.0)


def tick(pitch=2600.0, length=0.06):
    """A clock-like tick: a short, bright, metallic ping."""
    n = samples(length)
    ping = fm(pitch, n, 1.41, 2.0, 0.01)
    mul(ping, env_perc(n, 0.0005, 0.012))
    return ping


# --------------------------------------------------------------- mix & files

class Mix:
    """A stereo float buffer of a fixed length in seconds."""

    def __init__(self, seconds):
        self.n = samples(seconds)
        self.left = zeros(self.n)
        self.right = zeros(self.n)

    def add(self, mono, at_seconds, gain=1.0, pan=0.0):
        """Adds a mono sound at a time, panned -1 (left) .. 1 (right)."""
        angle = (max(-1.0, min(1.0, pan)) + 1.0) * math.pi / 4.0
        gl = gain * math.cos(angle) * math.sqrt(2.0)
        gr = gain * math.sin(angle) * math.sqrt(2.0)
        off = int(round(at_seconds * SR))
        end = min(self.n, off + len(mono))
        left = self.left
        right = self.right
        for i in range(max(0, off), end):
            v = mono[i - off]
            left[i] += v * gl
            right[i] += v * gr

    def add_wrapped(self, mono, at_seconds, gain=1.0, pan=0.0):
        """As add, but what runs past the end comes back in at the start, so a
        loop has no gap where it restarts."""
        off = int(round(at_seconds * SR)) % self.n
        head = mono[: self.n - off]
        self.add(head, off / SR, gain, pan)
        rest = mono[self.n - off:]
        while len(rest) > 0:
            self.add(rest[: self.n], 0.0, gain, pan)
            rest = rest[self.n:]

    def peak(self):
        return max(max(abs(v) for v in self.left), max(abs(v) for v in self.right), 1e-9)


def write_wav(path, channels, peak=0.7):
    """Writes 16-bit PCM, scaled so the loudest sample sits at `peak`."""
    top = max(max((abs(v) for v in ch), default=0.0) for ch in channels) or 1.0
    g = peak / top * 32767.0
    n = len(channels[0])
    pcm = array.array("h", bytes(2 * n * len(channels)))
    c = len(channels)
    for k, ch in enumerate(channels):
        for i in range(n):
            pcm[i * c + k] = int(max(-32767.0, min(32767.0, ch[i] * g)))
    with wave.open(path, "wb") as w:
        w.setnchannels(c)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        c = w.getnchannels()
        frames = w.readframes(w.getnframes())
    pcm = array.array("h")
    pcm.frombytes(frames)
    return [array.array("f", (pcm[i] / 32768.0 for i in range(k, len(pcm), c)))
            for k in range(c)]


def sox(*args):
    subprocess.run(["sox", *[str(a) for a in args]], check=True)


def encode(channels, out_path, effects=(), quality=4, loop_seconds=None, peak_db=-1.0):
    """Writes the channels to out_path (OGG) through sox effects, normalised to
    peak_db. With loop_seconds, whatever the effects (reverb) leave past the end
    is folded back onto the start, so the loop's tail rings into its restart."""
    tmp = tempfile.mkdtemp(prefix="cryptsynth-")
    try:
        dry = os.path.join(tmp, "dry.wav")
        wet = os.path.join(tmp, "wet.wav")
        write_wav(dry, channels)
        sox(dry, wet, *effects)
        if loop_seconds is not None:
            chans = read_wav(wet)
            n = samples(loop_seconds)
            folded = []
            for ch in chans:
                body = ch[:n] if len(ch) >= n else ch + zeros(n - len(ch))
                for i in range(n, len(ch)):
                    body[(i - n) % n] += ch[i]
                folded.append(body)
            write_wav(wet, folded, peak=0.9)
        sox(wet, "-C", quality, out_path, "norm", peak_db)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def length_of(path):
    out = subprocess.run(["soxi", "-D", path], check=True, capture_output=True, text=True)
    return round(float(out.stdout.strip()), 3)
