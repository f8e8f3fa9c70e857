"""The content generator on a small repository of its own: templates, the manifest and --check."""

import hashlib
import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import content_build  # noqa: E402
import tune  # noqa: E402

SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}">
  <rect width="{w}" height="{h}" fill="{fill}"/>
</svg>
"""


def png_size(path: Path) -> tuple[int, int]:
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


class Repository:
    def __init__(self, test: unittest.TestCase):
        self.folder = tempfile.TemporaryDirectory(prefix="content-build-test-")
        test.addCleanup(self.folder.cleanup)
        self.root = Path(self.folder.name)
        (self.root / "content" / "src").mkdir(parents=True)

    def write(self, relative: str, text: str) -> Path:
        path = self.root / "content" / "src" / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
        return path

    def build(self, *extra: str) -> int:
        return content_build.main(["--root", str(self.root), "--jobs", "2", *extra])

    def problems(self) -> list[str]:
        return content_build.check(self.root)

    def res(self, relative: str) -> Path:
        return self.root / "content" / "res" / relative


class Templates(unittest.TestCase):
    def setUp(self):
        self.repo = Repository(self)
        self.repo.write("params/people.json", json.dumps([{"who": "a", "hair": "#FF0000"},
                                                          {"who": "b", "hair": "#00FF00"}]))
        self.repo.write("params/moods.json", json.dumps([{"mood": "shy", "w": "30"}, {"mood": "sad", "w": "40"}]))

    def test_a_template_is_built_once_per_entry_of_every_set_its_path_names(self):
        self.repo.write("img/head_{{who}}_{{mood}}.svg", SVG.format(w="{{w}}", h="10", fill="{{hair}}"))
        self.repo.write("img/plain.svg", SVG.format(w="8", h="8", fill="#000"))
        self.assertEqual(self.repo.build(), 0)
        for who in "ab":
            self.assertEqual(png_size(self.repo.res(f"img/head_{who}_shy.png")), (30, 10))
            self.assertEqual(png_size(self.repo.res(f"img/head_{who}_sad.png")), (40, 10))
        self.assertEqual(png_size(self.repo.res("img/plain.png")), (8, 8))
        self.assertEqual(self.repo.problems(), [])

    def test_partials_take_placeholders_in_their_names_and_text(self):
        self.repo.write("_parts/hair_a.svg", '<rect width="5" height="5" fill="{{hair}}"/>')
        self.repo.write("_parts/hair_b.svg", '<circle r="5" fill="{{hair}}"/>')
        self.repo.write("layout/Chara_{{who}}.json", '{"hair": "{{> _parts/hair_{{who}}.svg}}"}')
        self.assertEqual(self.repo.build(), 0)
        self.assertEqual(self.repo.res("layout/Chara_a.json").read_text(),
                         '{"hair": "<rect width="5" height="5" fill="#FF0000"/>"}')
        self.assertIn("<circle", self.repo.res("layout/Chara_b.json").read_text())

    def test_mistakes_name_the_source(self):
        cases = [
            ("an unknown placeholder in the text", "x/{{who}}.json", "{{nothing}}", "{{nothing}}"),
            ("an unknown placeholder in the path", "x/{{nobody}}.json", "{}", "{{nobody}}"),
            ("a missing partial", "x/y.json", "{{> _parts/none.svg}}", "_parts/none.svg"),
        ]
        for what, path, text, expected in cases:
            with self.subTest(what):
                repo = Repository(self)
                repo.write("params/people.json", json.dumps([{"who": "a"}]))
                repo.write(path, text)
                with self.assertRaises(content_build.BuildError) as raised:
                    content_build.plan(repo.root)
                self.assertIn(f"content/src/{path}", str(raised.exception))
                self.assertIn(expected, str(raised.exception))

    def test_sources_under_res_en_go_to_the_english_folder(self):
        self.repo.write("res_en/img/logo.svg", SVG.format(w="4", h="4", fill="#123456"))
        self.assertEqual(self.repo.build(), 0)
        self.assertEqual(png_size(self.repo.root / "content" / "res_en" / "img" / "logo.png"), (4, 4))


GRADIENT = """<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
  <defs><linearGradient id="g"><stop offset="0" stop-color="#3D4463"/><stop offset="1" stop-color="#F9C75C"/></linearGradient></defs>
  <rect width="64" height="64" fill="url(#g)"/>
</svg>
"""


def png_colour_type(path: Path) -> int:
    """2 true colour, 3 palette, 6 true colour with alpha."""
    return path.read_bytes()[25]


class Package(unittest.TestCase):
    def setUp(self):
        self.repo = Repository(self)

    def package(self, relative: str) -> Path:
        return self.repo.root / "content" / "package" / relative

    def build_and_publish(self) -> None:
        """Builds, then writes the manifests as the development server does."""
        self.assertEqual(self.repo.build(), 0)
        folder = self.package("")
        self.write_manifests("1.0.0", {path.relative_to(folder).as_posix(): path.read_bytes()
                                       for path in folder.rglob("*.png")})

    def test_package_sources_build_into_the_package_in_full_colour_and_installed_ones_as_palettes(self):
        self.repo.write("img/still.svg", GRADIENT)
        self.repo.write("package/img/still.svg", "{{> img/still.svg}}")
        self.repo.write("package/res_en/img/logo.svg", SVG.format(w="4", h="4", fill="#123456"))
        self.build_and_publish()
        self.assertEqual(png_colour_type(self.repo.res("img/still.png")), 3)
        self.assertIn(png_colour_type(self.package("img/still.png")), (2, 6))
        self.assertEqual(png_size(self.package("img/still.png")), (64, 64))
        self.assertEqual(png_size(self.package("res_en/img/logo.png")), (4, 4))
        self.assertEqual(self.repo.problems(), [])

        self.package("img/hand_made.png").write_bytes(self.package("img/still.png").read_bytes())
        problems = self.repo.problems()
        self.assertEqual(len(problems), 2, problems)
        self.assertIn("content/package/package.manifest: does not list img/hand_made.png", problems[0])
        self.assertIn("content/package/img/hand_made.png: no source under content/src makes this file", problems[1])

    def test_a_package_file_with_an_installed_english_variant_needs_its_own(self):
        self.repo.write("res_en/img/sign.svg", SVG.format(w="4", h="4", fill="#123456"))
        self.repo.write("package/img/sign.svg", SVG.format(w="8", h="8", fill="#654321"))
        self.build_and_publish()
        problems = self.repo.problems()
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("content/package/img/sign.png: would hide content/res_en/img/sign.png from English players",
                      problems[0])
        self.repo.write("package/res_en/img/sign.svg", SVG.format(w="8", h="8", fill="#123456"))
        self.build_and_publish()
        self.assertEqual(self.repo.problems(), [])

    def write_manifests(self, version: str, files: dict[str, bytes]) -> None:
        assets = {name: {"md5": hashlib.md5(data).hexdigest(), "size": len(data)} for name, data in files.items()}
        self.package("package.manifest").write_text(json.dumps({"version": version, "assets": assets}))
        self.package("version.manifest").write_text(json.dumps({"version": version}))

    def test_the_package_manifest_must_name_exactly_its_files(self):
        self.repo.write("package/img/still.svg", GRADIENT)
        self.repo.write("package/img/other.svg", SVG.format(w="4", h="4", fill="#123456"))
        self.assertEqual(self.repo.build(), 0)
        still = self.package("img/still.png").read_bytes()
        other = self.package("img/other.png").read_bytes()
        cases = [
            ("current", "1.1.0", {"img/still.png": still, "img/other.png": other}, None, None),
            ("a file not listed", "1.1.0", {"img/still.png": still}, None, "does not list img/other.png"),
            ("a file listed but gone", "1.1.0", {"img/still.png": still, "img/other.png": other, "img/gone.png": b"x"},
             None, "lists img/gone.png, which is not in the package"),
            ("a file changed", "1.1.0", {"img/still.png": still + b"x", "img/other.png": other}, None,
             "img/still.png changed since the manifest was written"),
            ("the version file behind", "1.1.0", {"img/still.png": still, "img/other.png": other}, "1.0.9",
             "version 1.1.0 but version.manifest says 1.0.9"),
        ]
        for name, version, files, version_file, expected in cases:
            with self.subTest(name):
                self.write_manifests(version, files)
                if version_file:
                    self.package("version.manifest").write_text(json.dumps({"version": version_file}))
                problems = self.repo.problems()
                if expected is None:
                    self.assertEqual(problems, [])
                    continue
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(f"content/package/package.manifest: {expected}", problems[0])
                self.assertIn("--write-manifests", problems[0])

    def test_the_package_has_a_budget_of_its_own(self):
        self.repo.write("package/img/still.svg", GRADIENT)
        self.build_and_publish()
        budget = content_build.MAX_PACKAGE_BYTES
        content_build.MAX_PACKAGE_BYTES = 100
        self.addCleanup(setattr, content_build, "MAX_PACKAGE_BYTES", budget)
        problems = self.repo.problems()
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("content/package holds", problems[0])
        self.assertIn("over the 100 budget", problems[0])


EMBEDDING = """<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">
  <image href="{{picture img/part.png}}" x="0" y="0" width="10" height="10"/>
</svg>
"""


class EmbeddedPictures(unittest.TestCase):
    def setUp(self):
        self.repo = Repository(self)
        self.part = self.repo.write("img/part.svg", SVG.format(w="10", h="10", fill="#F27A8A"))
        self.repo.write("img/whole.svg", EMBEDDING)

    def pixel(self, name: str) -> str:
        result = subprocess.run(["convert", str(self.repo.res(name)), "-format",
                                 "%[fx:int(255*p{5,5}.r)],%[fx:int(255*p{5,5}.g)],%[fx:int(255*p{5,5}.b)]", "info:"],
                                capture_output=True, text=True, check=True)
        return result.stdout

    def test_a_picture_embeds_another_built_in_the_same_run_and_follows_its_changes(self):
        self.assertEqual(self.repo.build(), 0)
        self.assertEqual(png_size(self.repo.res("img/whole.png")), (20, 20))
        self.assertEqual(self.pixel("img/whole.png"), "242,122,138")
        self.assertEqual(self.repo.problems(), [])

        self.part.write_text(SVG.format(w="10", h="10", fill="#7ACCB5"))
        problems = self.repo.problems()
        self.assertIn("img/part.png: content/src/img/part.svg changed", problems[0])
        self.assertEqual(self.repo.build(), 0)
        self.assertEqual(self.repo.problems(), [], "the embedding picture was built again with the new part")
        self.assertEqual(self.pixel("img/whole.png"), "122,204,181")

    def test_a_picture_nobody_makes_cannot_be_embedded(self):
        self.repo.write("img/other.svg", EMBEDDING.replace("img/part.png", "img/none.png"))
        with self.assertRaises(content_build.BuildError) as raised:
            content_build.plan(self.repo.root)
        self.assertIn("content/src/img/other.svg: embedded picture 'img/none.png'", str(raised.exception))


class Manifest(unittest.TestCase):
    def setUp(self):
        self.repo = Repository(self)
        self.source = self.repo.write("img/dot.svg", SVG.format(w="6", h="6", fill="#F27A8A"))
        self.assertEqual(self.repo.build(), 0)

    def test_check_reports_every_way_outputs_go_stale(self):
        def changed_source():
            self.source.write_text(SVG.format(w="6", h="6", fill="#000000"))

        def edited_output():
            self.repo.res("img/dot.png").write_bytes(self.repo.res("img/dot.png").read_bytes() + b"x")

        def deleted_output():
            self.repo.res("img/dot.png").unlink()

        def deleted_source():
            self.source.unlink()

        def new_source():
            self.repo.write("img/new.svg", SVG.format(w="2", h="2", fill="#000"))

        def stray_picture():
            self.repo.res("img/hand_made.png").write_bytes(self.repo.res("img/dot.png").read_bytes())

        cases = [
            (changed_source, "img/dot.png: content/src/img/dot.svg changed"),
            (edited_output, "img/dot.png: edited by hand"),
            (deleted_output, "img/dot.png: missing"),
            (deleted_source, "img/dot.png: recorded in the manifest but no source makes it"),
            (new_source, "img/new.png: not built yet"),
            (stray_picture, "img/hand_made.png: no source under content/src makes this file"),
        ]
        for change, expected in cases:
            with self.subTest(expected):
                self.setUp()
                self.assertEqual(self.repo.problems(), [])
                change()
                problems = self.repo.problems()
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(expected, problems[0])
                if change is not stray_picture:
                    self.assertEqual(self.repo.build(), 0)
                    self.assertEqual(self.repo.problems(), [])

    def test_pictures_over_the_design_size_and_content_over_budget_fail_the_check(self):
        self.repo.write("img/wide.svg", SVG.format(w="751", h="10", fill="#000"))
        self.assertEqual(self.repo.build(), 0)
        problems = self.repo.problems()
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("img/wide.png: 751 x 10 is larger than the design size 750 x 1334", problems[0])
        self.repo.write("img/wide.svg", SVG.format(w="750", h="1334", fill="#000"))
        self.assertEqual(self.repo.build(), 0)
        self.assertEqual(self.repo.problems(), [])
        budget = content_build.MAX_CONTENT_BYTES
        content_build.MAX_CONTENT_BYTES = 100
        self.addCleanup(setattr, content_build, "MAX_CONTENT_BYTES", budget)
        problems = self.repo.problems()
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("over the 100 budget", problems[0])

    def test_a_path_builds_only_the_outputs_under_it(self):
        self.repo.write("img/other/far.svg", SVG.format(w="2", h="2", fill="#000"))
        self.repo.write("snd/near.svg", SVG.format(w="2", h="2", fill="#000"))
        for prefix in ("img/other", "content/src/img/other", "content/res/img/other/far.png"):
            with self.subTest(prefix):
                for name in ("img/other/far.png", "snd/near.png"):
                    if self.repo.res(name).exists():
                        self.repo.res(name).unlink()
                self.assertEqual(self.repo.build(prefix), 0)
                self.assertTrue(self.repo.res("img/other/far.png").is_file())
                self.assertFalse(self.repo.res("snd/near.png").exists())

    def test_a_current_output_is_not_built_again(self):
        before = self.repo.res("img/dot.png").stat().st_mtime_ns
        self.assertEqual(self.repo.build(), 0)
        self.assertEqual(self.repo.res("img/dot.png").stat().st_mtime_ns, before)
        self.assertEqual(self.repo.build("--force"), 0)
        self.assertNotEqual(self.repo.res("img/dot.png").stat().st_mtime_ns, before)

    def test_a_source_that_fails_leaves_no_record_and_the_others_build(self):
        self.repo.write("img/broken.svg", "<svg")
        self.repo.write("img/fine.svg", SVG.format(w="3", h="3", fill="#000"))
        self.assertEqual(self.repo.build(), 1)
        self.assertTrue(self.repo.res("img/fine.png").is_file())
        self.assertFalse(self.repo.res("img/broken.png").exists())
        self.assertTrue(any("img/broken.png: not built yet" in p for p in self.repo.problems()))


SHINY = """<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{view}">
  <rect width="200" height="100" fill="#F27A8A"/>
  {shine}
</svg>
"""


class Shines(unittest.TestCase):
    """Shapes of class "shine" become the picture's bands in content/res/shine_bands.json."""

    def setUp(self):
        self.repo = Repository(self)

    def bands(self) -> dict:
        return json.loads(self.repo.res(content_build.SHINE_BANDS).read_text(encoding="utf-8"))

    def test_each_shape_is_a_band_in_fractions_of_the_picture_from_its_top_left(self):
        cases = [
            ("rect", '<rect class="shine" x="20" y="10" width="160" height="20"/>', [0.1, 0.1, 0.9, 0.3]),
            ("ellipse", '<ellipse class="shine glow" cx="100" cy="25" rx="50" ry="15"/>', [0.25, 0.1, 0.75, 0.4]),
            ("circle", '<circle class="shine" cx="50" cy="50" r="10"/>', [0.2, 0.4, 0.3, 0.6]),
        ]
        for shape, shine, band in cases:
            with self.subTest(shape):
                # Drawn at twice the view box: the fractions are the same.
                self.repo.write("img/pill.svg", SHINY.format(w=400, h=200, view="0 0 200 100", shine=shine))
                self.assertEqual(self.repo.build(), 0)
                self.assertEqual(self.bands(), {"img/pill.png": [band]})
                self.assertEqual(self.repo.problems(), [])

    def test_pictures_without_shine_make_no_bands_and_a_changed_shine_makes_the_bands_stale(self):
        self.repo.write("img/plain.svg", SVG.format(w="8", h="8", fill="#000"))
        self.assertEqual(self.repo.build(), 0)
        self.assertFalse(self.repo.res(content_build.SHINE_BANDS).exists())
        self.repo.write("img/pill.svg", SHINY.format(w=200, h=100, view="0 0 200 100",
                                                     shine='<rect class="shine" x="20" y="10" width="160" height="20"/>'))
        self.assertEqual(self.repo.build(), 0)
        self.repo.write("img/pill.svg", SHINY.format(w=200, h=100, view="0 0 200 100",
                                                     shine='<rect class="shine" x="20" y="40" width="160" height="20"/>'))
        self.assertTrue(any(content_build.SHINE_BANDS in problem and "changed" in problem
                            for problem in self.repo.problems()))
        self.assertEqual(self.repo.build(), 0)
        self.assertEqual(self.bands(), {"img/pill.png": [[0.1, 0.4, 0.9, 0.6]]})

    def test_a_shine_whose_band_cannot_be_known_names_its_source(self):
        cases = [
            ("transformed", '<rect class="shine" x="0" y="0" width="10" height="10" transform="scale(2)"/>',
             "must not be transformed"),
            ("in a moved group", '<g transform="translate(0,5)"><rect class="shine" width="10" height="10"/></g>',
             "must not be transformed"),
            ("a path", '<path class="shine" d="M0,0 L10,10"/>', "rect, an ellipse or a circle"),
            ("a bad number", '<rect class="shine" x="left" width="10" height="10"/>', "not a number"),
        ]
        for name, shine, complaint in cases:
            with self.subTest(name):
                self.repo.write("img/pill.svg", SHINY.format(w=200, h=100, view="0 0 200 100", shine=shine))
                with self.assertRaises(content_build.BuildError) as raised:
                    content_build.plan(self.repo.root)
                self.assertIn("content/src/img/pill.svg", str(raised.exception))
                self.assertIn(complaint, str(raised.exception))

    def test_an_english_picture_may_share_its_name_only_with_the_same_shine(self):
        shine = '<rect class="shine" x="20" y="10" width="160" height="20"/>'
        self.repo.write("img/pill.svg", SHINY.format(w=200, h=100, view="0 0 200 100", shine=shine))
        self.repo.write("res_en/img/pill.svg", SHINY.format(w=200, h=100, view="0 0 200 100", shine=shine))
        self.assertEqual(len([job for job in content_build.plan(self.repo.root)
                              if job.output.endswith(content_build.SHINE_BANDS)]), 1)
        self.repo.write("res_en/img/pill.svg",
                        SHINY.format(w=200, h=100, view="0 0 200 100", shine=shine.replace('y="10"', 'y="30"')))
        with self.assertRaises(content_build.BuildError) as raised:
            content_build.plan(self.repo.root)
        self.assertIn("img/pill.png", str(raised.exception))


def sound_seconds(path: Path) -> float:
    result = subprocess.run(["soxi", "-D", str(path)], capture_output=True, text=True, check=True)
    return float(result.stdout)


def rms_db(path: Path) -> float:
    stats = subprocess.run(["sox", str(path), "-n", "stats"], capture_output=True, text=True, check=True).stderr
    line = next(line for line in stats.splitlines() if line.startswith("RMS lev dB"))
    return float(line.split()[3])


class Sounds(unittest.TestCase):
    def test_tunes_effects_and_voices_become_mp3_at_one_loudness(self):
        repo = Repository(self)
        repo.write("sounds/bgm/song.tune", "# a song\ntempo 120  # fast\nrepeat 2\nreverb 20\ntrack lead pluck -6\n| C5/1 F#5 G5 C6+Eb5/1 |\n"
                                           "track beat kick -3\n| x/1 r/1 x/1 r/1 |\n")
        repo.write("sounds/se/pop.sfx", "tempo 600\ntrack pop sine 0\nC6>G6/1\n")
        repo.write("sounds/voice/hello.voices.tsv", "file\tlang\tpitch\tspeed\ttext\n"
                                                    "hello_ja\tja\t60\t150\tこんにちは\n"
                                                    "# a comment row\n"
                                                    "hello_en\ten\t55\t160\tHello there\n")
        self.assertEqual(repo.build(), 0)
        song = repo.res("sounds/bgm/song.mp3")
        self.assertAlmostEqual(sound_seconds(song), 4.0, delta=0.3)  # 4 beats at 120 bpm, twice
        for name in ("sounds/bgm/song.mp3", "sounds/se/pop.mp3", "sounds/voice/hello_ja.mp3",
                     "sounds/voice/hello_en.mp3"):
            with self.subTest(name):
                level = rms_db(repo.res(name))
                self.assertLess(abs(level - content_build.TARGET_RMS_DB), 4.0, f"{name} at {level} dB")
        self.assertEqual(repo.problems(), [])

    def test_music_over_its_size_budget_fails_the_check(self):
        repo = Repository(self)
        repo.write("sounds/bgm/loop.tune", "tempo 120\ntrack a sine 0\nC4/2 E4/2\n")
        self.assertEqual(repo.build(), 0)
        self.assertEqual(repo.problems(), [])
        budget = content_build.MUSIC_BYTES_PER_MINUTE
        content_build.MUSIC_BYTES_PER_MINUTE = 1000
        self.addCleanup(setattr, content_build, "MUSIC_BYTES_PER_MINUTE", budget)
        problems = repo.problems()
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("sounds/bgm/loop.mp3", problems[0])
        self.assertIn("for 2 s is over 1 MB per minute", problems[0])

    def test_bad_note_lists_name_the_line(self):
        cases = [
            ("tempo 100\nC4/1\n", "line 2: notes before the first 'track' line"),
            ("track a flute 0\nC4\n", "line 1: 'track NAME INSTRUMENT GAIN_DB'"),
            ("track a sine 0\nH4/1\n", "line 2: 'H4' is not a pitch"),
            ("track a sine 0\nC4/0\n", "line 2: 'C4/0' has a bad length"),
            ("track a kick 0\nC4/1\n", "line 2: drums play 'x'"),
            ("track a sine 0\n", "no notes"),
        ]
        for text, expected in cases:
            with self.subTest(expected):
                with self.assertRaises(tune.TuneError) as raised:
                    tune.parse(text, "x.tune")
                self.assertIn(expected, str(raised.exception))

    def test_voice_tables_are_checked_row_by_row(self):
        cases = [
            ("name\tlang\n", "line 1: the header must be"),
            ("file\tlang\tpitch\tspeed\ttext\nx\tfr\t50\t150\tsalut\n", "line 2: lang must be ja or en"),
            ("file\tlang\tpitch\tspeed\ttext\nx\tja\t50\n", "line 2: 3 fields"),
            ("file\tlang\tpitch\tspeed\ttext\nx\tja\thigh\t150\tあ\n", "line 2: pitch and speed"),
        ]
        for text, expected in cases:
            with self.subTest(expected):
                with self.assertRaises(content_build.BuildError) as raised:
                    content_build.read_voice_table(text, "v.voices.tsv")
                self.assertIn(expected, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
