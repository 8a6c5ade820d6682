#!/usr/bin/env python3
"""Every #include of the tree follows the layers: an include is an arrow from the including
folder to the included one, and only the arrows in ALLOWED may exist. The libraries of one
platform (SDL, X11, Windows, FreeType, fontconfig, iconv, the loader, emscripten) are included
only in that platform's folders. docs/ARCHITECTURE.md draws the same layers.

Run: python3 tests/layers/test_includes.py --source-dir .
"""
import argparse
import re
import sys
import unittest
from pathlib import Path

# Folder (layer) -> the folders it may include from. Each layer may use the layers below it:
# app -> story -> graphics -> page, story -> script, app -> clock, app -> sound, all -> host.
# host/ is the shared catalogue; a platform folder (posix, win32, web) and a window backend
# (sdl, offscreen) build on it and never on each other.
UNITS_BELOW_APP = {"story", "graphics", "page", "script", "clock", "sound", "host"}
ALLOWED = {
    "host": {"host"},
    "host/posix": {"host", "host/posix"},
    "host/win32": {"host", "host/win32"},
    "host/web": {"host", "host/web", "host/posix"},
    "host/sdl": {"host", "host/sdl"},
    "host/offscreen": {"host", "host/offscreen"},
    "page": {"page", "host"},
    "script": {"script", "host"},
    "graphics": {"graphics", "page", "host"},
    "story": {"story", "graphics", "script", "page", "host"},
    "clock": {"clock", "host"},
    "sound": {"sound", "host"},
    "app": {"app"} | UNITS_BELOW_APP,
    "midi": set(),
    # vestrel-preview and the BMP writer: the player's units on the off-screen backend; cp932-table,
    # which writes the web's code page tables in their layout (host/web/Cp932Table.h).
    "tools": {"tools", "app", "host/offscreen", "host/web"} | UNITS_BELOW_APP,
}
# Tests, benchmarks and fuzz targets may look at anything they exercise.
UNCHECKED = {"tests", "bench", "fuzz"}

# Libraries of one platform, by the start of the header's name -> the folders that may include them.
PLATFORM_HEADERS = {
    "SDL": {"host/sdl", "bench"},
    "X11/": {"host/sdl", "bench"},
    # tests/marker: the libraries and the program that the load-order tests plant and run.
    "windows.h": {"host/win32", "tests/unit/win32", "tests/support/win32", "tests/marker"},
    "mmsystem.h": {"host/win32", "tests/marker"},
    "ft2build.h": {"host/posix"},
    "fontconfig/": {"host/posix"},
    # The web's code page tables are written from iconv and checked against it on Linux.
    "iconv.h": {"host/posix", "tools/cp932_table", "tests/unit/posix"},
    "dlfcn.h": {"host/posix"},
    "emscripten": {"host/web", "tests/support/web", "tests/unit/web"},
}

SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def layer_of(path):
    """The layer a file of the tree belongs to: host/<folder> for the host's folders, else the
    first folder of its path; None for files outside every layer."""
    parts = Path(path).parts
    if len(parts) < 2:
        return None
    if parts[0] == "host" and len(parts) > 2:
        return "host/" + parts[1]
    return parts[0]


def folder_of(path):
    return str(Path(path).parent)


def violations(includes):
    """includes: {file: [(kind, name)]} with kind '"' or '<'. Returns one line per wrong arrow."""
    found = []
    for source, names in sorted(includes.items()):
        layer = layer_of(source)
        for kind, name in names:
            if kind == "<":
                for prefix, folders in PLATFORM_HEADERS.items():
                    if name.startswith(prefix) and not any(
                            folder_of(source) == f or folder_of(source).startswith(f + "/") for f in folders):
                        found.append(f"{source} includes <{name}>, which belongs to {', '.join(sorted(folders))} only")
                continue
            if layer is None or layer in UNCHECKED:
                continue
            target = layer_of(name)
            allowed = ALLOWED.get(layer)
            if allowed is None:
                found.append(f"{source}: its folder {layer} is in no layer; add it to ALLOWED")
            elif target not in allowed:
                found.append(f"{source} includes {name}: {layer} may not depend on {target}")
    return found


def read_includes(root):
    includes = {}
    for path in sorted(root.rglob("*")):
        relative = path.relative_to(root)
        if path.suffix not in SOURCE_SUFFIXES or relative.parts[0] in {"build", "dist", ".git", "node_modules"}:
            continue
        if any(part in {"node_modules", "third_party"} for part in relative.parts):
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        includes[str(relative)] = [(kind, name) for kind, name in INCLUDE.findall(text)]
    return includes


class Layers(unittest.TestCase):
    root = None

    def test_every_include_follows_the_layers(self):
        includes = read_includes(self.root)
        self.assertGreater(len(includes), 50, "no sources found under " + str(self.root))
        wrong = violations(includes)
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_a_wrong_arrow_is_caught(self):
        # The checker itself: arrows against the layers, and a platform's library elsewhere.
        cases = {
            "graphics/UnitBmp.cpp": [('"', "story/UnitStory.h")],
            "host/Application.cpp": [('"', "page/UnitCommon.h")],
            "host/posix/Text.cpp": [('"', "host/win32/WideText.h")],
            "page/UnitCommon.cpp": [('<', "SDL.h")],
            "tools/preview/main.cpp": [('"', "host/sdl/X11Errors.h")],
        }
        self.assertEqual(len(violations(cases)), len(cases), violations(cases))
        self.assertEqual(violations({"story/UnitStory.cpp": [('"', "graphics/UnitBmp.h"), ('"', "page/UnitCommon.h")]}), [])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", default=str(Path(__file__).resolve().parents[2]))
    parser.add_argument("--build-dir", help="accepted for the ctest command line; unused")
    args, rest = parser.parse_known_args()
    Layers.root = Path(args.source_dir).resolve()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
