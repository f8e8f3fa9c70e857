"""Renders a note list (a .tune or .sfx source) to a WAV file with sox.

Format (one directive per line; "#" at the start or after a space starts a comment):

    tempo 96                  beats per minute (default 120)
    repeat 2                  the whole piece plays this many times (default 1)
    reverb 30                 room size 0..100 of the final mix (default 0)
    fade 1.5                  seconds of fade-out at the very end (default 0)
    track lead pluck -6       a track: name, instrument, gain in dB; the lines below are its notes
    | C5/1 E5/0.5 G5/0.5 | C4+E4+G4/2 r/2 |

A note is PITCH/BEATS (beats default to 1): C4, F#3, Bb5; "r" is a rest; "+" stacks
pitches into a chord; "C5>G5" glides from the first pitch to the second. "|" only
helps the eye. Drum instruments (kick, snare, hat) ignore the pitch; write "x".
"""

from __future__ import annotations

import re
import subprocess
from dataclasses import dataclass, field
from pathlib import Path

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
PITCH = re.compile(r"^([A-Ga-g])([#b]?)(-?\d)$")
# "#" starts a comment at the start of a line or after a space; in F#4 it is a sharp.
COMMENT = re.compile(r"(^|\s)#.*$")


@dataclass(frozen=True)
class Instrument:
    """How one note of an instrument is made: sox synth type, envelope and extra effects."""

    synth: str
    attack: float
    release: float  # fraction of the note spent fading out (0..1)
    extra: tuple[str, ...] = ()
    drum: bool = False


INSTRUMENTS = {
    "sine": Instrument("sine", 0.01, 0.3),
    "triangle": Instrument("triangle", 0.01, 0.3),
    "square": Instrument("square", 0.005, 0.2, ("lowpass", "2400")),
    "sawtooth": Instrument("sawtooth", 0.005, 0.2, ("lowpass", "1800")),
    "pluck": Instrument("pluck", 0.002, 0.6),
    "bell": Instrument("sine", 0.002, 0.95),
    "pad": Instrument("triangle", 0.25, 0.5, ("lowpass", "1500")),
    "kick": Instrument("sine", 0.001, 0.9, (), True),
    "snare": Instrument("noise", 0.001, 0.95, ("lowpass", "5000", "highpass", "400"), True),
    "hat": Instrument("noise", 0.001, 0.98, ("highpass", "7000"), True),
}
DRUM_HIT = {"kick": (0.18, "150:45"), "snare": (0.16, None), "hat": (0.06, None)}


class TuneError(Exception):
    pass


@dataclass
class Track:
    name: str
    instrument: Instrument
    instrument_name: str
    gain_db: float
    notes: list[tuple[list[str], float]] = field(default_factory=list)  # (pitches, beats); [] is a rest


@dataclass
class Tune:
    tempo: float = 120.0
    repeat: int = 1
    reverb: float = 0.0
    fade: float = 0.0
    tracks: list[Track] = field(default_factory=list)


def frequency(pitch: str, origin: str) -> float:
    match = PITCH.match(pitch)
    if not match:
        raise TuneError(f"{origin}: '{pitch}' is not a pitch like C4, F#3 or Bb5")
    letter, accidental, octave = match.groups()
    semitone = NOTE_INDEX[letter.upper()] + {"#": 1, "b": -1, "": 0}[accidental]
    midi = 12 * (int(octave) + 1) + semitone
    return 440.0 * 2 ** ((midi - 69) / 12)


def parse(text: str, origin: str) -> Tune:
    tune = Tune()
    current: Track | None = None
    for number, raw in enumerate(text.splitlines(), start=1):
        line = COMMENT.sub("", raw).strip()
        where = f"{origin}: line {number}"
        if not line:
            continue
        words = line.split()
        head = words[0]
        try:
            if head in ("tempo", "repeat", "reverb", "fade") and len(words) == 2:
                value = float(words[1])
                if head == "repeat":
                    tune.repeat = max(1, int(value))
                else:
                    setattr(tune, head, value)
                continue
            if head == "track":
                if len(words) != 4 or words[2] not in INSTRUMENTS:
                    raise TuneError(f"{where}: 'track NAME INSTRUMENT GAIN_DB', instrument one of "
                                    f"{', '.join(sorted(INSTRUMENTS))}")
                current = Track(words[1], INSTRUMENTS[words[2]], words[2], float(words[3]))
                tune.tracks.append(current)
                continue
        except ValueError:
            raise TuneError(f"{where}: '{line}' needs a number")
        if current is None:
            raise TuneError(f"{where}: notes before the first 'track' line")
        for word in words:
            if word == "|":
                continue
            current.notes.append(parse_note(word, where, current.instrument.drum))
    if not tune.tracks or not any(track.notes for track in tune.tracks):
        raise TuneError(f"{origin}: no notes")
    return tune


def parse_note(word: str, where: str, drum: bool) -> tuple[list[str], float]:
    pitches, _, beats = word.partition("/")
    try:
        length = float(beats) if beats else 1.0
    except ValueError:
        raise TuneError(f"{where}: '{word}' has a bad length")
    if length <= 0:
        raise TuneError(f"{where}: '{word}' has a bad length")
    if pitches == "r":
        return [], length
    chord = pitches.split("+")
    for pitch in chord:
        if drum:
            if pitch != "x":
                raise TuneError(f"{where}: drums play 'x', not '{pitch}'")
            continue
        for part in pitch.split(">"):
            frequency(part, where)
    return chord, length


def note_chain(track: Track, pitch: str | None, seconds: float) -> list[str]:
    """sox arguments of one note (or a rest when pitch is None), as one effects chain."""
    instrument = track.instrument
    if pitch is None:
        return ["synth", f"{seconds:.4f}", "sine", "0"]
    if instrument.drum:
        hit, sweep = DRUM_HIT[track.instrument_name]
        hit = min(hit, seconds)
        tone = [instrument.synth] + ([sweep] if sweep else [])
        chain = ["synth", f"{hit:.4f}", *tone, *instrument.extra, "fade", "q", "0.001", f"{hit:.4f}",
                 f"{hit * instrument.release:.4f}"]
        if seconds > hit:
            chain += ["pad", "0", f"{seconds - hit:.4f}"]
        return chain
    parts = pitch.split(">")
    tone = ":".join(f"{frequency(p, track.name):.2f}" for p in parts) if len(parts) > 1 else \
        f"{frequency(parts[0], track.name):.2f}"
    release = max(0.005, seconds * instrument.release)
    attack = min(instrument.attack, seconds / 2)
    return ["synth", f"{seconds:.4f}", instrument.synth, tone, *instrument.extra, "fade", "q", f"{attack:.4f}",
            f"{seconds:.4f}", f"{release:.4f}"]


def layers(track: Track) -> list[list[str | None]]:
    """A chord track split into single-voice layers: layer k plays the k-th pitch of every note."""
    depth = max((len(pitches) for pitches, _ in track.notes), default=1) or 1
    return [[pitches[k] if k < len(pitches) else None for pitches, _ in track.notes] for k in range(depth)]


def sox(arguments: list[str], origin: str) -> None:
    # -R: the noise of the drums and the dither repeat, so a source always makes the same sound.
    result = subprocess.run(["sox", "-R", *arguments], capture_output=True, text=True)
    if result.returncode != 0:
        detail = result.stderr.strip().splitlines()
        raise TuneError(f"{origin}: sox failed: {detail[-1] if detail else result.returncode}")


def render_layers(tune: Tune, work: Path, rate: int, origin: str) -> list[Path]:
    beat = 60.0 / tune.tempo
    files = []
    for index, track in enumerate(tune.tracks):
        for depth, layer in enumerate(layers(track)):
            arguments = ["-n", "-r", str(rate), "-c", "1", "-b", "16"]
            target = work / f"layer{index}_{depth}.wav"
            arguments.append(str(target))
            for number, (pitch, (_, beats)) in enumerate(zip(layer, track.notes)):
                if number:
                    arguments.append(":")
                arguments += note_chain(track, pitch, beats * beat)
            sox(arguments, origin)
            gained = work / f"layer{index}_{depth}_gain.wav"
            sox([str(target), str(gained), "gain", f"{track.gain_db:.2f}"], origin)
            files.append(gained)
    return files


def mix(tune: Tune, files: list[Path], target: Path, work: Path, channels: int, origin: str) -> None:
    mixed = work / "mixed.wav"
    if len(files) == 1:
        sox([str(files[0]), str(mixed)], origin)
    else:
        # Every layer at its own gain: the tracks' dB values set the balance, the level is set afterwards.
        arguments = ["-m"]
        for path in files:
            arguments += ["-v", "1", str(path)]
        sox(arguments + [str(mixed)], origin)
    effects = ["channels", str(channels)]
    if tune.repeat > 1:
        effects += ["repeat", str(tune.repeat - 1)]
    if tune.reverb > 0:
        effects += ["reverb", f"{tune.reverb:.0f}", "50", "80", "100", "8" if channels == 2 else "0"]
    if tune.fade > 0:
        effects += ["fade", "q", "0.005", "-0", f"{tune.fade:.3f}"]
    # A mix louder than full scale is brought down before it is written, never clipped.
    sox(["--guard", str(mixed), "-b", "16", str(target), *effects], origin)


def render(text: str, target: Path, work: Path, rate: int, channels: int, origin: str) -> None:
    """Music is rendered in stereo (channels 2), effects in mono (channels 1)."""
    tune = parse(text, origin)
    mix(tune, render_layers(tune, work, rate, origin), target, work, channels, origin)


def duration(tune: Tune) -> float:
    beats = max(sum(beats for _, beats in track.notes) for track in tune.tracks)
    return beats * 60.0 / tune.tempo * tune.repeat
