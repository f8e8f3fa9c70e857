#!/usr/bin/env python3
"""Builds each harness's seed corpus from the shipped content and the test fixtures.

Usage: seeds.py REPO_ROOT OUTPUT_FOLDER
Writes OUTPUT_FOLDER/<harness>/<n> files; the regression inputs kept in
tools/fuzz/regressions/<harness>/ are added to their harness's corpus too.
"""
import glob
import io
import os
import sys
import zipfile

TABLES = ["flow.csv", "items.csv", "characters.csv", "stories.csv", "loginbonus.csv"]


def files(root, *patterns):
    found = []
    for pattern in patterns:
        found += glob.glob(os.path.join(root, pattern), recursive=True)
    return sorted(set(path for path in found if os.path.isfile(path) and os.path.getsize(path) <= 256 * 1024))


def read(path):
    with open(path, "rb") as handle:
        return handle.read()


def small_zips():
    archives = []
    for entries in ([("a.txt", b"hello")], [("dir/b.png", b"\x89PNG" + bytes(64)), ("c.json", b"{}")]):
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", compression=zipfile.ZIP_DEFLATED) as archive:
            for name, data in entries:
                archive.writestr(name, data)
        archives.append(buffer.getvalue())
    return archives


def seeds(root):
    res = os.path.join(root, "content", "res")
    corpus = {
        "master_tables_fuzzer": [bytes([index]) + read(os.path.join(res, "data", name))
                                 for index, name in enumerate(TABLES) if os.path.exists(os.path.join(res, "data", name))],
        "scripts_fuzzer": [read(p) for p in files(root, "content/res*/data/story/*.csv", "content/res*/data/talk/*.csv",
                                                  "content/res*/data/special/*.csv", "content/res*/data/movie/*.csv",
                                                  "tests/state/fixtures/**/*.csv")],
        "save_data_fuzzer": [b'{"Exp":120,"Mood":80,"DoneChara":"[0,1]","DoneStory":"[\\"a\\"]","TapCount":"{\\"1\\":3}"}',
                             b'{}', b'[]', b'{"LapCount":2,"EmptyNode":"[1,2,3]","FullNode":"[4,5]"}'],
        "container_json_fuzzer": [b"[1,2,3]", b'["a","b"]', b'{"1":[1,2]}', b"1,2,,3"],
        "language_file_fuzzer": [read(p) for p in files(root, "content/res*/*.json")],
        "layout_fuzzer": [read(p) for p in files(root, "content/res*/layout/**/*.json", "content/res*/scene/**/*.json",
                                                 "content/res*/node/**/*.json", "content/res*/layer/**/*.json",
                                                 "tests/render/fixtures/**/*.json")],
        "particle_fuzzer": [read(p) for p in files(root, "content/res*/particle/**/*.json", "content/res/layout/sample/sparkle.json")],
        "asset_manifest_fuzzer": [read(p) for p in files(root, "content/res/manifests/*", "content/package/**/*.manifest")],
        "zip_entries_fuzzer": small_zips(),
        "json_text_fuzzer": [b'{"status":true,"data":{"count":3,"timestamp":1800000000}}',
                             b'{"status":true,"data":{"uuid":"0f1e2d3c-aaaa-bbbb-cccc-123456789abc"}}',
                             b'{"status":false,"data":null}', b'[1e999, -0.0, "\\u3042"]'],
        "dev_server_request_fuzzer": [b"POST /api/login/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 41\r\n"
                                      b"Content-Type: application/x-www-form-urlencoded",
                                      b"GET /package/manifests/package.manifest?v=1 HTTP/1.1\r\nRange: bytes=10-\r\n"
                                      b"Connection: close"],
    }
    for harness in corpus:
        corpus[harness] += [read(p) for p in files(root, "tools/fuzz/regressions/%s/*" % harness)]
    return corpus


def main():
    root, output = sys.argv[1], sys.argv[2]
    for harness, inputs in seeds(root).items():
        folder = os.path.join(output, harness)
        os.makedirs(folder, exist_ok=True)
        for index, data in enumerate(inputs):
            with open(os.path.join(folder, "seed-%04d" % index), "wb") as handle:
                handle.write(data)


if __name__ == "__main__":
    main()
