#!/usr/bin/env python3
"""Rewrites tools/content-check/known_missing.txt from what content-check finds missing now.

    tools/content-check/update_known_missing.py build/tools/content-check/content-check

Run it after landing content (entries for files that now exist go away) or when a
table starts naming content that will be written later (new entries appear);
look at the diff before committing: every new line is content someone still owes.
"""

import re
import subprocess
import sys
from pathlib import Path

LIST = Path(__file__).resolve().parent / "known_missing.txt"
HEADER = """# Content the tables and the code already name but nobody has written yet.
# tools/content-check accepts exactly these missing files on the shipped content
# (CTest content_check_shipped); any other problem fails. Delete a line when
# its file lands (an entry whose file exists is reported as stale), or run
# tools/content-check/update_known_missing.py build/tools/content-check/content-check
"""
GROUPS = [
    ("Scripts (story chapters, talks, movie scripts, special scenes, login day scripts)", ("data/",)),
    ("Voices of the characters and special scenes", ("sounds/",)),
    ("Room: backgrounds, header icons, small figures, particles",
     ("images/bg/room", "images/character/header_icon", "node/sd", "images/particle")),
    ("Album: thumbnails, buttons, figures, stills",
     ("images/album", "node/character", "node/still", "images/still", "images/popup")),
    ("Login bonus pictures", ("images/loginbonus",)),
]


def main(checker: str) -> int:
    output = subprocess.run([checker], capture_output=True, text=True).stdout
    names = sorted(set(re.findall(r'"([^"]+)" does not exist', output)))
    lines = [HEADER]
    used = set()
    for title, prefixes in GROUPS + [("Other", ("",))]:
        chosen = [name for name in names if name.startswith(prefixes) and name not in used]
        if chosen:
            lines.append(f"# {title}\n" + "\n".join(chosen) + "\n")
            used.update(chosen)
    LIST.write_text("\n".join(lines), encoding="utf-8")
    print(f"{LIST}: {len(names)} files still to write")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
