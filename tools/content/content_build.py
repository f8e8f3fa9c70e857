#!/usr/bin/env python3
"""Builds the game's pictures and sounds from the text sources under content/src.

Every source file makes one or more outputs under content/res (or content/res_en
for sources under content/src/res_en, content/package for sources under
content/src/package: the downloadable resource package). A file whose path holds {{key}}
placeholders is a template: it is built once per entry of the parameter set that
defines the key (content/src/params/*.json), with {{key}} replaced by the entry's
value in its path and in its text. content/README.md explains the conventions.

The manifest (content/src/outputs.sha256) records, for every output, the hash of
its fully expanded recipe and the hash of the file that recipe produced, so an
unchanged source is never built again and `--check` proves the committed outputs
current without running any renderer.
"""

from __future__ import annotations

import argparse
import base64
import concurrent.futures
import hashlib
import itertools
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from dataclasses import dataclass, field
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import tune  # noqa: E402  (the note-list renderer beside this file)

# Bump a kind's version when its rendering changes, so every output of that kind is built again.
RECIPE_VERSIONS = {"picture": "picture-1", "music": "music-2", "effect": "effect-2", "voice": "voice-2", "text": "text-1"}

MANIFEST_NAME = "outputs.sha256"
PARAMS_FOLDER = "params"
PLACEHOLDER = re.compile(r"\{\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*\}\}")
# A partial's name may itself hold placeholders: {{> _parts/hair_{{hairstyle}}.svg}}
PARTIAL = re.compile(r"\{\{>\s*((?:[^{}\s]|\{\{\s*\w+\s*\}\})+)\s*\}\}")
# A built picture embedded in another source: {{picture images/character/chara01/head_normal.png}}
PICTURE = re.compile(r"\{\{picture\s+([^{}\s]+)\s*\}\}")
VOICE_TABLE_SUFFIX = ".voices.tsv"
VOICE_COLUMNS = ["file", "lang", "pitch", "speed", "text"]
# Output kinds whose files must all come from a source: a stray one is reported by --check.
GENERATED_SUFFIXES = (".png", ".mp3")

# One loudness for every sound: RMS level in dBFS, with peaks kept below the ceiling.
TARGET_RMS_DB = -18.0
PEAK_CEILING_DB = -1.0
MUSIC_KBPS = 96  # 0.72 MB per minute, under the budget below
MUSIC_BYTES_PER_MINUTE = 1_000_000
# A phone loads every picture at the design size at most, and the app ships small.
MAX_PICTURE_SIZE = (750, 1334)
MAX_CONTENT_BYTES = 40_000_000
# The resource package every first run downloads, and the repository carries.
MAX_PACKAGE_BYTES = 4_000_000
# Output folders: the installed content, its English overrides, the package and the package's English overrides.
RES, RES_EN, PACKAGE, PACKAGE_EN = "content/res", "content/res_en", "content/package", "content/package/res_en"
OUTPUT_FOLDERS = (RES, RES_EN, PACKAGE)
SHORT_KBPS = 64
# Shapes a picture marks class="shine" (the white band across a button's top) are where no text may be
# laid; the pictures' bands are written to this file of content/res, keyed by the name the game loads.
SHINE_CLASS = "shine"
SHINE_BANDS = "shine_bands.json"
SAMPLE_RATE = 44100
VOICE_RATE = 22050


class BuildError(Exception):
    """A source that cannot be built; the message names the file and the problem."""


@dataclass
class Job:
    """One output and everything needed to build it."""

    kind: str
    source: str  # source path relative to the repository root (for messages)
    output: str  # output path relative to the repository root
    recipe: str  # the fully expanded source text (or table row) the output is made from
    options: dict = field(default_factory=dict)
    waiting_for: list = field(default_factory=list)  # embedded pictures that are not built yet

    def recipe_hash(self) -> str:
        digest = hashlib.sha256()
        digest.update(RECIPE_VERSIONS[self.kind].encode())
        digest.update(b"\0")
        digest.update(json.dumps(self.options, sort_keys=True).encode())
        digest.update(b"\0")
        digest.update(self.recipe.encode("utf-8"))
        return digest.hexdigest()


def file_hash(path: Path) -> str:
    return hashlib.sha256(path.read_bytes()).hexdigest()


# ---------------------------------------------------------------- parameter sets and templates


def load_parameter_sets(src: Path) -> dict[str, list[dict[str, str]]]:
    """Every params/*.json: a list of objects with the same keys. Returns key -> the set defining it."""
    by_key: dict[str, list[dict[str, str]]] = {}
    folder = src / PARAMS_FOLDER
    if not folder.is_dir():
        return by_key
    for path in sorted(folder.glob("*.json")):
        try:
            entries = json.loads(path.read_text(encoding="utf-8"))
        except json.JSONDecodeError as error:
            raise BuildError(f"{path}: line {error.lineno}: not valid JSON: {error.msg}")
        if not isinstance(entries, list) or not entries or not all(isinstance(e, dict) for e in entries):
            raise BuildError(f"{path}: a parameter set is a non-empty list of objects")
        keys = set(entries[0])
        for index, entry in enumerate(entries):
            if set(entry) != keys:
                raise BuildError(f"{path}: entry {index} has keys {sorted(entry)}, the first has {sorted(keys)}")
        for key in keys:
            if key in by_key:
                raise BuildError(f"{path}: key '{key}' is already defined by another parameter set")
            by_key[key] = [{k: str(v) for k, v in entry.items()} for entry in entries]
    return by_key


def expand_partials(text: str, src: Path, origin: str, values: dict[str, str], depth: int = 0) -> str:
    if depth > 8:
        raise BuildError(f"{origin}: partials nest deeper than 8 levels")

    def insert(match: re.Match) -> str:
        name = substitute(match.group(1), values, origin)
        part = src / name
        if not part.is_file():
            raise BuildError(f"{origin}: partial '{name}' does not exist under content/src")
        return expand_partials(part.read_text(encoding="utf-8"), src, f"{origin} > {name}", values, depth + 1)

    return PARTIAL.sub(insert, text)


def substitute(text: str, values: dict[str, str], origin: str) -> str:
    def value(match: re.Match) -> str:
        key = match.group(1)
        if key not in values:
            raise BuildError(f"{origin}: placeholder {{{{{key}}}}} has no value (not in this template's parameter sets)")
        return values[key]

    return PLACEHOLDER.sub(value, text)


def parameter_combinations(relative: str, sets: dict[str, list[dict[str, str]]], origin: str):
    """The value dictionaries a source is built with: one per entry of each set its path names (a product)."""
    path_keys = PLACEHOLDER.findall(relative)
    if not path_keys:
        return [{}]
    chosen: list[list[dict[str, str]]] = []
    for key in path_keys:
        if key not in sets:
            raise BuildError(f"{origin}: path placeholder {{{{{key}}}}} is defined by no parameter set")
        if not any(s is sets[key] for s in chosen):
            chosen.append(sets[key])
    combos = []
    for entries in itertools.product(*chosen):
        merged: dict[str, str] = {}
        for entry in entries:
            merged.update(entry)
        combos.append(merged)
    return combos


# ---------------------------------------------------------------- planning


def output_base(root: Path, relative: str) -> tuple[Path, str]:
    """content/src/res_en/... goes to content/res_en/..., content/src/package/[res_en/]... to
    content/package/[res_en/]..., everything else to content/res/..."""
    for prefix, folder in (("package/res_en/", PACKAGE_EN), ("package/", PACKAGE), ("res_en/", RES_EN)):
        if relative.startswith(prefix):
            return root / folder, relative[len(prefix):]
    return root / RES, relative


def installed_folders_for(output: str) -> tuple[str, ...]:
    """Where the game finds what an output's embedded pictures name: English content over the base."""
    english = output.startswith(RES_EN + "/") or output.startswith(PACKAGE_EN + "/")
    return (RES_EN, RES) if english else (RES,)


def is_source(relative: str) -> bool:
    parts = relative.split("/")
    if any(part.startswith("_") or part.startswith(".") for part in parts):
        return False  # partials and hidden files
    if parts[0] == PARAMS_FOLDER or relative == MANIFEST_NAME or parts[-1].lower() == "readme.md":
        return False
    return True


def plan(root: Path) -> list[Job]:
    src = root / "content" / "src"
    if not src.is_dir():
        return []
    sets = load_parameter_sets(src)
    jobs: list[Job] = []
    for path in sorted(p for p in src.rglob("*") if p.is_file()):
        relative = path.relative_to(src).as_posix()
        if not is_source(relative):
            continue
        origin = path.relative_to(root).as_posix()
        text = path.read_text(encoding="utf-8")
        for values in parameter_combinations(relative, sets, origin):
            out_relative = substitute(relative, values, origin)
            body = substitute(expand_partials(text, src, origin, values), values, origin)
            jobs.extend(jobs_for(root, origin, out_relative, body))
    bands = shine_bands_job(jobs)
    if bands:
        jobs.append(bands)
    seen: dict[str, str] = {}
    for job in jobs:
        if job.output in seen:
            raise BuildError(f"{job.source}: output {job.output} is also made by {seen[job.output]}")
        seen[job.output] = job.source
    for job in jobs:
        embed_pictures(root, job, seen)
    return jobs


def loaded_name(output: str) -> str:
    """The name the game loads an output by: its path inside the output folder it is in."""
    for folder in (PACKAGE_EN, PACKAGE, RES_EN, RES):
        if output.startswith(folder + "/"):
            return output[len(folder) + 1:]
    return output


def svg_number(element: ElementTree.Element, name: str, origin: str) -> float:
    text = element.get(name, "0").strip().removesuffix("px")
    try:
        return float(text)
    except ValueError:
        raise BuildError(f"{origin}: the shine's {name} \"{text}\" is not a number") from None


def shape_box(element: ElementTree.Element, origin: str) -> tuple[float, float, float, float]:
    """Left, top, right and bottom of a rect, ellipse or circle in the picture's user units."""
    number = lambda name: svg_number(element, name, origin)  # noqa: E731
    shape = element.tag.rsplit("}", 1)[-1]
    if shape == "rect":
        return number("x"), number("y"), number("x") + number("width"), number("y") + number("height")
    if shape == "ellipse":
        return (number("cx") - number("rx"), number("cy") - number("ry"), number("cx") + number("rx"),
                number("cy") + number("ry"))
    if shape == "circle":
        return number("cx") - number("r"), number("cy") - number("r"), number("cx") + number("r"), number("cy") + number("r")
    raise BuildError(f"{origin}: a shine must be a rect, an ellipse or a circle, not a {shape}")


def shine_bands(svg: str, origin: str) -> list[list[float]]:
    """The picture's shine shapes as [left, top, right, bottom] fractions of its size, from its top left."""
    try:
        root = ElementTree.fromstring(svg)
    except ElementTree.ParseError as error:
        raise BuildError(f"{origin}: not readable as SVG ({error})") from None
    view = (root.get("viewBox") or "").replace(",", " ").split()
    if len(view) == 4:
        left, top, width, height = (float(value) for value in view)
    else:
        left, top = 0.0, 0.0
        width, height = svg_number(root, "width", origin), svg_number(root, "height", origin)
    if width <= 0 or height <= 0:
        raise BuildError(f"{origin}: a picture with a shine needs a width and a height")
    bands = []

    def visit(element: ElementTree.Element, moved: bool) -> None:
        moved = moved or element.get("transform") is not None
        if SHINE_CLASS in (element.get("class") or "").split():
            if moved:
                raise BuildError(f"{origin}: a shine must not be transformed (its band would not be where it is drawn)")
            x0, y0, x1, y1 = shape_box(element, origin)
            bands.append([round((x0 - left) / width, 4), round((y0 - top) / height, 4),
                          round((x1 - left) / width, 4), round((y1 - top) / height, 4)])
        for child in element:
            visit(child, moved)

    visit(root, False)
    return bands


def shine_bands_job(jobs: list[Job]) -> Job | None:
    """The bands of every picture that has one, as one file of content/res; none when no picture has a shine."""
    bands: dict[str, list[list[float]]] = {}
    sources: dict[str, str] = {}
    for job in jobs:
        if job.kind != "picture" or SHINE_CLASS not in job.recipe:
            continue
        found = shine_bands(job.recipe, job.source)
        if not found:
            continue
        name = loaded_name(job.output)
        if name in bands and bands[name] != found:
            raise BuildError(f"{job.source}: its shine differs from that of {sources[name]}, which the game loads "
                             f"by the same name {name}")
        bands[name], sources[name] = found, job.source
    if not bands:
        return None
    lines = [f"  {json.dumps(name)}: {json.dumps(bands[name])}" for name in sorted(bands)]
    text = "{\n" + ",\n".join(lines) + "\n}\n"
    return Job("text", "content/src/**/*.svg (their shapes of class \"shine\")", f"{RES}/{SHINE_BANDS}", text)


def embed_pictures(root: Path, job: Job, outputs: dict[str, str]) -> None:
    """Replaces {{picture NAME}} by the built PNG as a data URI, so its bytes are part of the recipe
    and a change to that picture makes this output stale."""
    folders = installed_folders_for(job.output)

    def data_uri(match: re.Match) -> str:
        name = match.group(1)
        for folder in folders:
            path = root / folder / name
            if path.is_file():
                return "data:image/png;base64," + base64.b64encode(path.read_bytes()).decode("ascii")
        if any(f"{folder}/{name}" in outputs for folder in folders):
            job.waiting_for.append(name)
            return match.group(0)
        raise BuildError(f"{job.source}: embedded picture '{name}' is neither in content/res nor made by a source")

    job.recipe = PICTURE.sub(data_uri, job.recipe)


def jobs_for(root: Path, origin: str, out_relative: str, body: str) -> list[Job]:
    base, inner = output_base(root, out_relative)
    out_dir = base.relative_to(root).as_posix()

    def out(name: str) -> str:
        return f"{out_dir}/{name}"

    if inner.endswith(VOICE_TABLE_SUFFIX):
        folder = inner.rsplit("/", 1)[0] if "/" in inner else ""
        return [
            Job("voice", f"{origin}:{line}", out(f"{folder}/{row['file']}.mp3".lstrip("/")), json.dumps(row, sort_keys=True))
            for line, row in read_voice_table(body, origin)
        ]
    stem, dot, suffix = inner.rpartition(".")
    if suffix == "svg":
        # The package brings pictures in full colour; the installed copies are palette pictures a third the size.
        options = {"true_colour": True} if out_dir.startswith(PACKAGE) else {}
        return [Job("picture", origin, out(stem + ".png"), body, options)]
    if suffix == "tune":
        return [Job("music", origin, out(stem + ".mp3"), body)]
    if suffix == "sfx":
        return [Job("effect", origin, out(stem + ".mp3"), body)]
    return [Job("text", origin, out(inner), body)]


def read_voice_table(body: str, origin: str):
    rows = []
    lines = body.split("\n")
    header = lines[0].rstrip("\r").split("\t") if lines else []
    if header != VOICE_COLUMNS:
        raise BuildError(f"{origin}: line 1: the header must be the columns {' TAB '.join(VOICE_COLUMNS)}")
    for number, line in enumerate(lines[1:], start=2):
        line = line.rstrip("\r")
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != len(VOICE_COLUMNS):
            raise BuildError(f"{origin}: line {number}: {len(fields)} fields, a voice row has {len(VOICE_COLUMNS)}")
        row = dict(zip(VOICE_COLUMNS, fields))
        if row["lang"] not in ("ja", "en"):
            raise BuildError(f"{origin}: line {number}: lang must be ja or en, not '{row['lang']}'")
        if not row["pitch"].isdigit() or not row["speed"].isdigit() or not row["file"] or not row["text"]:
            raise BuildError(f"{origin}: line {number}: pitch and speed are whole numbers; file and text are not empty")
        rows.append((number, row))
    return rows


# ---------------------------------------------------------------- the manifest


def read_manifest(root: Path) -> dict[str, tuple[str, str]]:
    path = root / "content" / "src" / MANIFEST_NAME
    entries: dict[str, tuple[str, str]] = {}
    if not path.is_file():
        return entries
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("  ")
        if len(fields) != 3:
            raise BuildError(f"{path}: line {number}: expected 'recipe-hash  output-hash  path'")
        entries[fields[2]] = (fields[0], fields[1])
    return entries


def write_manifest(root: Path, entries: dict[str, tuple[str, str]]) -> None:
    path = root / "content" / "src" / MANIFEST_NAME
    lines = ["# recipe-hash  output-hash  output: written by tools/content/build.sh, do not edit"]
    lines += [f"{recipe}  {output}  {name}" for name, (recipe, output) in sorted(entries.items())]
    temporary = path.with_suffix(".tmp")
    temporary.write_text("\n".join(lines) + "\n", encoding="utf-8")
    os.replace(temporary, path)


# ---------------------------------------------------------------- renderers


def run(command: list[str], origin: str, **kwargs) -> subprocess.CompletedProcess:
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        detail = (result.stderr or result.stdout).strip().splitlines()
        raise BuildError(f"{origin}: {command[0]} failed: {detail[-1] if detail else 'exit ' + str(result.returncode)}")
    return result


def render_picture(job: Job, target: Path, work: Path) -> None:
    svg = work / "source.svg"
    svg.write_text(job.recipe, encoding="utf-8")
    raw = work / "raw.png"
    run(["rsvg-convert", "--format=png", "--output", str(raw), str(svg)], job.source)
    chosen = raw if job.options.get("true_colour") else quantise(raw, work)
    run(["optipng", "-quiet", "-o2", "-strip", "all", str(chosen)], job.source)
    shutil.copyfile(chosen, target)


def quantise(raw: Path, work: Path) -> Path:
    """Palette pictures are a third the size; a picture that loses too much stays true colour."""
    quantised = work / "quantised.png"
    result = subprocess.run(
        ["pngquant", "--quality=70-98", "--speed", "1", "--strip", "--output", str(quantised), "--", str(raw)],
        capture_output=True,
    )
    return quantised if result.returncode == 0 else raw


def sound_levels(wav: Path, origin: str) -> tuple[float, float]:
    stats = run(["sox", str(wav), "-n", "stats"], origin).stderr
    rms = re.search(r"RMS lev dB\s+(-?[\d.]+|-inf)", stats)
    peak = re.search(r"Pk lev dB\s+(-?[\d.]+|-inf)", stats)
    if not rms or not peak or "inf" in rms.group(1):
        raise BuildError(f"{origin}: the sound is silent")
    return float(rms.group(1)), float(peak.group(1))


def normalise_and_encode(wav: Path, target: Path, work: Path, origin: str, kbps: int, mono: bool) -> None:
    rms, _ = sound_levels(wav, origin)
    # Brought to the target level with a limiter catching the peaks, then the ceiling's headroom taken off.
    headroom = -PEAK_CEILING_DB
    levelled = work / "levelled.wav"
    run(["sox", "-R", str(wav), str(levelled), "gain", "-l", f"{TARGET_RMS_DB - rms + headroom:.2f}", "gain",
         f"{-headroom:.2f}"], origin)
    mp3 = work / "out.mp3"
    mode = ["-m", "m"] if mono else ["-m", "j"]
    run(["lame", "--quiet", "--noreplaygain", "-b", str(kbps), *mode, "--id3v2-only", str(levelled), str(mp3)], origin)
    shutil.copyfile(mp3, target)


def render_notes(job: Job, wav: Path, work: Path, channels: int) -> None:
    try:
        tune.render(job.recipe, wav, work, SAMPLE_RATE, channels, job.source)
    except tune.TuneError as error:
        raise BuildError(str(error))


def render_music(job: Job, target: Path, work: Path) -> None:
    wav = work / "mix.wav"
    render_notes(job, wav, work, channels=2)
    normalise_and_encode(wav, target, work, job.source, MUSIC_KBPS, mono=False)


def render_effect(job: Job, target: Path, work: Path) -> None:
    wav = work / "effect.wav"
    render_notes(job, wav, work, channels=1)
    normalise_and_encode(wav, target, work, job.source, SHORT_KBPS, mono=True)


def render_voice(job: Job, target: Path, work: Path) -> None:
    row = json.loads(job.recipe)
    spoken = work / "spoken.wav"
    voice = "ja" if row["lang"] == "ja" else "en-us"
    run(["espeak-ng", "-v", voice, "-p", row["pitch"], "-s", row["speed"], "-w", str(spoken), row["text"]], job.source)
    shaped = work / "shaped.wav"
    # A little warmth and room so the synthetic voice sits with the music.
    run(["sox", "-R", str(spoken), "-r", str(VOICE_RATE), "-c", "1", str(shaped), "highpass", "90", "bass", "+3",
         "reverb", "18", "50", "60", "pad", "0.05", "0.15"], job.source)
    normalise_and_encode(shaped, target, work, job.source, SHORT_KBPS, mono=True)


def render_text(job: Job, target: Path, work: Path) -> None:
    target.write_text(job.recipe, encoding="utf-8")


RENDERERS = {"picture": render_picture, "music": render_music, "effect": render_effect, "voice": render_voice,
             "text": render_text}


def build_one(root: Path, job: Job) -> str:
    target = root / job.output
    target.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="content-build-") as folder:
        staged = Path(folder) / ("staged" + target.suffix)
        RENDERERS[job.kind](job, staged, Path(folder))
        # Written beside the target and renamed, so an interrupted build never leaves half a file.
        beside = target.with_name(target.name + ".partial")
        shutil.copyfile(staged, beside)
        os.replace(beside, target)
    return file_hash(target)


# ---------------------------------------------------------------- commands


def untracked_outputs(root: Path, known: set[str]) -> list[str]:
    """Pictures and sounds in the output folders that no source makes."""
    stray = []
    for base in OUTPUT_FOLDERS:
        folder = root / base
        if not folder.is_dir():
            continue
        for path in folder.rglob("*"):
            name = path.relative_to(root).as_posix()
            if path.is_file() and path.suffix.lower() in GENERATED_SUFFIXES and name not in known:
                stray.append(name)
    return sorted(stray)


def over_budget(root: Path, jobs: list[Job]) -> list[str]:
    """Music that ships larger than MUSIC_BYTES_PER_MINUTE for its length."""
    problems = []
    for job in jobs:
        target = root / job.output
        if job.kind != "music" or not target.is_file():
            continue
        try:
            minutes = tune.duration(tune.parse(job.recipe, job.source)) / 60.0
        except tune.TuneError as error:
            problems.append(str(error))
            continue
        size = target.stat().st_size
        if size > MUSIC_BYTES_PER_MINUTE * minutes:
            problems.append(f"{job.output}: {size} bytes for {minutes * 60:.0f} s is over 1 MB per minute")
    return problems


def png_size(path: Path) -> tuple[int, int] | None:
    header = path.read_bytes()[:24]
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def over_size(root: Path, jobs: list[Job]) -> list[str]:
    """Pictures larger than the design size, and content folders over the app's budget."""
    problems = []
    width, height = MAX_PICTURE_SIZE
    for job in jobs:
        target = root / job.output
        if job.kind != "picture" or not target.is_file():
            continue
        size = png_size(target)
        if size and (size[0] > width or size[1] > height):
            problems.append(f"{job.output}: {size[0]} x {size[1]} is larger than the design size {width} x {height}")
    installed = folder_bytes(root, RES) + folder_bytes(root, RES_EN)
    if installed > MAX_CONTENT_BYTES:
        problems.append(f"content/res and content/res_en hold {installed} bytes, over the {MAX_CONTENT_BYTES} budget")
    package = folder_bytes(root, PACKAGE)
    if package > MAX_PACKAGE_BYTES:
        problems.append(f"content/package holds {package} bytes, over the {MAX_PACKAGE_BYTES} budget")
    return problems


def folder_bytes(root: Path, folder: str) -> int:
    base = root / folder
    return sum(path.stat().st_size for path in base.rglob("*") if path.is_file()) if base.is_dir() else 0


def shadowed_english(root: Path, jobs: list[Job]) -> list[str]:
    """The package's own files come before content/res_en in the search paths, so one that has an English
    variant in content/res_en needs its English variant in the package too, or English players get the base one."""
    planned = {job.output for job in jobs}
    problems = []
    for job in jobs:
        if not job.output.startswith(PACKAGE + "/") or job.output.startswith(PACKAGE_EN + "/"):
            continue
        inner = job.output[len(PACKAGE) + 1:]
        english = f"{RES_EN}/{inner}"
        if (english in planned or (root / english).is_file()) and f"{PACKAGE_EN}/{inner}" not in planned:
            problems.append(f"{job.output}: would hide {english} from English players; "
                            f"add its English variant under content/src/package/res_en/")
    return problems


PACKAGE_MANIFEST, PACKAGE_VERSION_FILE = "package.manifest", "version.manifest"
REWRITE_MANIFESTS = "bump the version and run build/tools/pomeline-devserver --write-manifests VERSION"


def stale_package_manifest(root: Path) -> list[str]:
    """The package's manifest must name exactly its files with their sizes and digests: a file the
    manifest does not match fails every download, and the game never gets past its first scene."""
    folder = root / PACKAGE
    manifest_path = folder / PACKAGE_MANIFEST
    if not folder.is_dir():
        return []
    name = f"{PACKAGE}/{PACKAGE_MANIFEST}"
    try:
        manifest = json.loads(manifest_path.read_text(encoding="utf-8"))
        version = json.loads((folder / PACKAGE_VERSION_FILE).read_text(encoding="utf-8")).get("version")
        assets = manifest["assets"]
    except (OSError, ValueError, KeyError, TypeError) as error:
        return [f"{name}: cannot be read with {PACKAGE_VERSION_FILE} ({error}); {REWRITE_MANIFESTS}"]
    problems = []
    if version != manifest.get("version"):
        problems.append(f"{name}: version {manifest.get('version')} but {PACKAGE_VERSION_FILE} says {version}; "
                        f"{REWRITE_MANIFESTS}")
    files = {path.relative_to(folder).as_posix(): path for path in folder.rglob("*") if path.is_file()}
    for manifest_file in (PACKAGE_MANIFEST, PACKAGE_VERSION_FILE):
        files.pop(manifest_file, None)
    for relative in sorted(set(files) | set(assets)):
        asset = assets.get(relative)
        path = files.get(relative)
        if asset is None:
            problems.append(f"{name}: does not list {relative}; {REWRITE_MANIFESTS}")
        elif path is None:
            problems.append(f"{name}: lists {relative}, which is not in the package; {REWRITE_MANIFESTS}")
        elif asset.get("size") != path.stat().st_size or \
                asset.get("md5") != hashlib.md5(path.read_bytes()).hexdigest():
            problems.append(f"{name}: {relative} changed since the manifest was written; {REWRITE_MANIFESTS}")
    return problems


def check(root: Path) -> list[str]:
    """Problems that make the committed outputs differ from what the sources would build."""
    jobs = plan(root)
    manifest = read_manifest(root)
    problems = []
    planned = {job.output for job in jobs}
    for job in jobs:
        recorded = manifest.get(job.output)
        target = root / job.output
        if job.waiting_for:
            problems.append(f"{job.output}: embeds {', '.join(job.waiting_for)}, which is not built yet")
        elif recorded is None:
            problems.append(f"{job.output}: not built yet from {job.source} (run tools/content/build.sh)")
        elif recorded[0] != job.recipe_hash():
            problems.append(f"{job.output}: {job.source} changed since it was built (run tools/content/build.sh)")
        elif not target.is_file():
            problems.append(f"{job.output}: missing; the manifest says {job.source} made it")
        elif file_hash(target) != recorded[1]:
            problems.append(f"{job.output}: edited by hand; it differs from what {job.source} made")
    for name in sorted(set(manifest) - planned):
        problems.append(f"{name}: recorded in the manifest but no source makes it any more (run tools/content/build.sh)")
    problems += over_budget(root, jobs)
    problems += over_size(root, jobs)
    problems += shadowed_english(root, jobs)
    problems += stale_package_manifest(root)
    for name in untracked_outputs(root, planned | set(manifest)):
        problems.append(f"{name}: no source under content/src makes this file")
    return problems


MAX_PASSES = 5  # pictures embedded in pictures, nested this deep at most


def build(root: Path, jobs_count: int, force: bool, only: list[str]) -> int:
    manifest = read_manifest(root)
    planned = {job.output for job in plan(root)}
    for name in sorted(set(manifest) - planned):
        stale = root / name
        if stale.is_file():
            stale.unlink()
        del manifest[name]
        print(f"removed {name} (its source is gone)")

    def selected(job: Job) -> bool:
        names = [job.output, job.source]
        names += [name.split("/", 2)[2] for name in names if name.count("/") >= 2]  # without content/res or src
        return not only or any(name.startswith(prefix) for prefix in only for name in names)

    def current(job: Job) -> bool:
        recorded = manifest.get(job.output)
        target = root / job.output
        return recorded is not None and recorded[0] == job.recipe_hash() and target.is_file() and \
            file_hash(target) == recorded[1]

    built: set[str] = set()
    failures: dict[str, str] = {}
    chosen: list[Job] = []
    # A picture that embeds another is built again in the next pass once that one changed.
    for pass_number in range(MAX_PASSES):
        chosen = [job for job in plan(root) if selected(job)]
        todo = [job for job in chosen if not job.waiting_for and job.output not in failures and
                ((force and pass_number == 0) or not current(job))]
        if not todo:
            break
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs_count)) as pool:
            futures = {pool.submit(build_one, root, job): job for job in todo}
            for future in concurrent.futures.as_completed(futures):
                job = futures[future]
                try:
                    manifest[job.output] = (job.recipe_hash(), future.result())
                    built.add(job.output)
                    print(f"built {job.output}")
                except BuildError as error:
                    failures[job.output] = str(error)
        write_manifest(root, manifest)
    for job in chosen:
        if job.waiting_for and job.output not in failures:
            failures[job.output] = f"{job.source}: {job.output} embeds {', '.join(job.waiting_for)}, which was not built"
    write_manifest(root, manifest)
    for failure in failures.values():
        print(f"error: {failure}", file=sys.stderr)
    print(f"{len(built)} built, {len(chosen) - len(built) - len(failures)} current, {len(failures)} failed")
    return 1 if failures else 0


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description="Build pictures and sounds from content/src.")
    parser.add_argument("--root", default=str(Path(__file__).resolve().parents[2]), help="repository root")
    parser.add_argument("--check", action="store_true", help="only verify that committed outputs are current")
    parser.add_argument("--force", action="store_true", help="build again even when current")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--list", action="store_true", help="print every output and its source")
    parser.add_argument("only", nargs="*", help="build only outputs or sources starting with these paths")
    args = parser.parse_args(argv)
    root = Path(args.root).resolve()
    try:
        if args.list:
            for job in plan(root):
                print(f"{job.output}\t{job.source}")
            return 0
        if args.check:
            problems = check(root)
            for problem in problems:
                print(f"content-outputs: {problem}", file=sys.stderr)
            if not problems:
                print("content outputs are current")
            return 1 if problems else 0
        return build(root, args.jobs, args.force, args.only)
    except BuildError as error:
        print(f"error: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
