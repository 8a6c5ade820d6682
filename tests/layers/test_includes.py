#!/usr/bin/env python3
"""Every #include and every target_link_libraries of the tree follows the layers: an include or a
link is an arrow from the folder that states it to the folder it names, and only the arrows in
ALLOWED may exist. The runtime's backend interface is seen only by the runtime and its backends
(and the player's main, which picks the platform's backend). The libraries of one platform (SDL,
X11, Windows, FreeType, fontconfig, iconv, the loader, emscripten, libarchive, MeCab) are included and
linked only in that platform's folders; the units, opening a story, the reader's room, the program's entry, the
runtime above its backends and the image library are plain C++: the standard library's headers and the project's own
libraries only. The web page's modules import only from their own layer or below (PAGE_LAYERS), and
its pure modules touch no DOM, and none of them (nor the page side of the window backend) restates a
rule the program hands the page (PROGRAM_RULES). Every folder the tables name exists. docs/ARCHITECTURE.md draws the
same layers.

Run: python3 tests/layers/test_includes.py --source-dir .
"""
import argparse
import re
import sys
import unittest
from pathlib import Path

# Folder (layer) -> the folders it may include from and link to. Each layer may use the layers
# below it: app -> story -> graphics -> page, story -> script, app -> clock, app -> sound; every
# unit -> runtime -> host -> image. image/ is plain C++ that any layer may use.
BELOW_THE_UNITS = {"runtime", "host", "image"}
UNITS = {"story", "graphics", "page", "script", "clock", "sound"}
ALLOWED = {
    "image": {"image"},
    "host": {"host", "image"},
    # A platform's services. posix/ is a capability that more than one platform compiles: Linux
    # all of it, the web its files, paths and FreeType text, for which host/web answers posix/Font.h
    # (where the face lies) and links midi/'s stand-in in, opening it through midi/'s own table.
    # host/libarchive: archives through libarchive, shared by the platforms that read them with it,
    # each answering its ArchiveNames.h (how a name comes out of libarchive) in its own folder.
    "host/libarchive": {"host", "host/libarchive", "image"},
    # host/speech: the session a speech service is talked to on, shared by the platforms that talk to one.
    "host/speech": {"host", "host/speech", "image"},
    "host/posix": {"host", "host/posix", "host/libarchive", "host/speech", "image"},
    "host/win32": {"host", "host/win32", "host/libarchive", "host/speech", "image"},
    "host/web": {"host", "host/web", "host/posix", "image", "midi"},
    # The window runtime and its backends; a backend may use its own platform's services.
    "runtime": {"runtime", "host", "image"},
    "runtime/sdl": {"runtime", "runtime/sdl", "host", "image"},
    "runtime/win32": {"runtime", "runtime/win32", "host", "host/win32", "image"},
    "runtime/web": {"runtime", "runtime/web", "host", "image"},
    "runtime/offscreen": {"runtime", "runtime/offscreen", "host", "image"},
    "page": {"page"} | BELOW_THE_UNITS,
    "script": {"script"} | BELOW_THE_UNITS,
    "graphics": {"graphics", "page"} | BELOW_THE_UNITS,
    "story": {"story", "graphics", "script", "page"} | BELOW_THE_UNITS,
    "clock": {"clock"} | BELOW_THE_UNITS,
    "sound": {"sound"} | BELOW_THE_UNITS,
    # Opening a story where it lies (folders and archives): the host's files and archives alone.
    "opening": {"opening"} | BELOW_THE_UNITS,
    # The web page's archive reader: a program of opening a story and the web's archives.
    "opening/web": {"opening", "opening/web", "host/web"} | BELOW_THE_UNITS,
    # The reader's services sit above the units they drive; the program's entry and main window above
    # them and opening a story.
    "reader": {"reader"} | UNITS | BELOW_THE_UNITS,
    "app": {"app", "reader", "opening"} | UNITS | BELOW_THE_UNITS,
    "midi": {"midi"},
    # vestrel-preview and the BMP writer: the player's units on the off-screen backend; cp932-table,
    # which writes the web's code page tables in their layout (host/web/Cp932Table.h).
    "tools": {"tools", "app", "reader", "opening", "runtime/offscreen", "host/web"} | UNITS | BELOW_THE_UNITS,
}
# Arrows that are links only: the player program links the window backend of its platform, which
# it reaches through runtime/WindowBackend.h, never through the backend's own files.
LINKED_ONLY = {"app": {"runtime/sdl", "runtime/win32", "runtime/web"}}
# Tests, benchmarks and fuzz targets may look at anything they exercise.
UNCHECKED = {"tests", "bench", "fuzz"}

# Headers of the runtime that only some folders may include: the backend interface, what a window
# does for the reader and what the desktop windows share belong to the runtime and its backends; the
# platform's backend is chosen by the player's main.
RUNTIME_FOLDERS = {"runtime", "runtime/sdl", "runtime/win32", "runtime/web", "runtime/offscreen"}
RESTRICTED_HEADERS = {
    "runtime/Backend.h": RUNTIME_FOLDERS,
    "runtime/ReaderWindow.h": RUNTIME_FOLDERS,
    "runtime/DesktopWindow.h": RUNTIME_FOLDERS,
    "runtime/WindowBackend.h": RUNTIME_FOLDERS | {"app/main.cpp"},
}

# Libraries of one platform, by the start of the header's name -> the folders that may include them.
PLATFORM_HEADERS = {
    "SDL": {"runtime/sdl", "bench"},
    "X11/": {"runtime/sdl", "bench"},
    # tests/marker: the libraries and the program that the load-order tests plant and run.
    "windows.h": {"host/win32", "runtime/win32", "tests/unit/win32", "tests/support/win32", "tests/marker", "tests/wine"},
    "mmsystem.h": {"runtime/win32", "tests/marker"},
    # The web's face comes in pieces, checked glyph by glyph against the whole face.
    "ft2build.h": {"host/posix", "tests/unit/web"},
    "fontconfig/": {"host/posix"},
    # The web's code page tables are written from iconv and checked against it on Linux.
    "iconv.h": {"host/posix", "tools/cp932_table", "tests/unit/posix"},
    "dlfcn.h": {"host/posix"},
    "libspeechd": {"host/posix"},
    "mecab.h": {"host/posix"},
    "sapi": {"host/win32"},
    # libarchive: host/libarchive/ alone, which the platforms that read archives compile.
    "archive": {"host/libarchive"},
    "emscripten": {"host/web", "runtime/web", "opening/web", "tests/unit/web"},
}
# The same libraries as link items -> the folders whose CMakeLists.txt may link them.
PLATFORM_LIBRARIES = {
    "PkgConfig::SDL2": {"runtime/sdl", "bench"},
    "PkgConfig::X11": {"runtime/sdl", "bench"},
    "PkgConfig::FREETYPE": {"host/posix"},
    "PkgConfig::FONTCONFIG": {"host/posix"},
    "PkgConfig::LIBARCHIVE": {"host/posix"},
    "PkgConfig::SPEECHD": {"host/posix"},
    "MeCab::MeCab": {"host/posix"},
    "sapi": {"host/win32"},
    "ole32": {"host/win32"},
    "gdi32": {"host/win32", "runtime/win32"},
    "user32": {"runtime/win32"},
    "winmm": {"tests"},
}

# Plain C++: these layers include the C++ standard library's headers (and the compiler's intrinsics,
# where a kernel is chosen at run time) and the project's own, and link only the project's libraries.
PLAIN_CPP = UNITS | {"opening", "reader", "app", "runtime", "image"}
STANDARD_HEADERS = {
    "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "cassert", "cctype", "cerrno", "cfenv",
    "cfloat", "charconv", "chrono", "cinttypes", "climits", "clocale", "cmath", "codecvt", "compare", "complex",
    "concepts", "condition_variable", "coroutine", "csetjmp", "csignal", "cstdarg", "cstddef", "cstdint", "cstdio",
    "cstdlib", "cstring", "ctime", "cuchar", "cwchar", "cwctype", "deque", "exception", "execution", "filesystem",
    "format", "forward_list", "fstream", "functional", "future", "initializer_list", "iomanip", "ios", "iosfwd",
    "iostream", "istream", "iterator", "latch", "limits", "list", "locale", "map", "memory", "memory_resource",
    "mutex", "new", "numbers", "numeric", "optional", "ostream", "queue", "random", "ranges", "ratio", "regex",
    "scoped_allocator", "semaphore", "set", "shared_mutex", "source_location", "span", "sstream", "stack",
    "stdexcept", "stop_token", "streambuf", "string", "string_view", "syncstream", "system_error", "thread",
    "tuple", "type_traits", "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility", "valarray",
    "variant", "vector", "version",
}
INTRINSICS = {"immintrin.h": {"graphics", "image"}}

# The web page's modules (web/page/, and what the build puts beside them), in layers from the bottom:
# a module imports only modules of its own layer or below. The pure modules hold no DOM (Node tests
# them as they are); the program's side runs the player and the workers; the screens are the page.
PAGE_LAYERS = [
    ("pure", {"words.js", "remembered.js", "download.js", "archive.js", "archive-reading.js", "stories.js", "published.js", "ahead.js",
              "lines.js", "aloud.js", "pieces.js", "sample.js", "fitting.js", "page-facts.js"}),
    ("program", {"player.js", "archive-reader.js", "archive-worker.js", "vestrel.js", "vestrel-archive.js"}),
    ("screens", {"language.js", "offline.js", "screens.js", "beneath.js", "history.js", "stage-menu.js", "stage-fit.js",
                 "stage-auto.js", "stage-aloud.js", "stage.js"}),
    ("entry", {"vestrel-page.js"}),
]
# What a pure module may not name: the page's document and window, and what only a browser has.
DOM_WORDS = re.compile(r"\b(document|window|navigator|localStorage|HTMLElement|customElements)\b")
PAGE_IMPORT = re.compile(r"""(?:\bfrom\s*|\bimport\s*\(\s*|\bimportScripts\s*\(\s*|new\s+URL\s*\(\s*)['"]\./([\w.-]+\.m?js)['"]""")

# The window's paint box is written by the graphics room (and the runtime that owns it) alone: the
# reader's features draw through graphics/UnitOverlay.
PAINT_BOX_WRITERS = {"graphics", "runtime"}
PAINT_BOX = re.compile(r"\bPaintBox\(\)")

SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
DEFINE_TARGET = re.compile(r'^\s*add_(?:library|executable)\(\s*([\w.-]+)', re.MULTILINE)
LINK = re.compile(r'^\s*target_link_libraries\(\s*([\w.-]+)([^)]*)\)', re.MULTILINE)
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}


def layer_of(path):
    """The layer a file of the tree belongs to: host/<folder>, runtime/<folder> and opening/<folder>
    for the platform folders, else the first folder of its path; None for files outside every layer."""
    parts = Path(path).parts
    if len(parts) < 2:
        return None
    if parts[0] in {"host", "runtime", "opening"} and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def folder_of(path):
    return str(Path(path).parent)


def within(path, folders):
    """True when the file or folder lies in one of the folders, or is one of the files named."""
    return any(path == f or folder_of(path) == f or folder_of(path).startswith(f + "/") for f in folders)


def arrow_fault(layer, target, what):
    """The line that reports an arrow from layer to target, or None when the table allows it."""
    if layer is None or layer in UNCHECKED:
        return None
    allowed = ALLOWED.get(layer)
    if allowed is None:
        return f"{what}: its folder {layer} is in no layer; add it to ALLOWED"
    if target not in allowed:
        return f"{what}: {layer} may not depend on {target}"
    return None


def include_violations(includes):
    """includes: {file: [(kind, name)]} with kind '"' or '<'. Returns one line per wrong arrow."""
    found = []
    for source, names in sorted(includes.items()):
        layer = layer_of(source)
        for kind, name in names:
            if kind == "<":
                for prefix, folders in PLATFORM_HEADERS.items():
                    if name.startswith(prefix) and not within(source, folders):
                        found.append(f"{source} includes <{name}>, which belongs to {', '.join(sorted(folders))} only")
                if layer in PLAIN_CPP and name not in STANDARD_HEADERS and layer not in INTRINSICS.get(name, ()):
                    found.append(f"{source} includes <{name}>: {layer} is plain C++ (the standard library only)")
                continue
            if layer in UNCHECKED:
                continue
            fault = arrow_fault(layer, layer_of(name), f"{source} includes {name}")
            if fault:
                found.append(fault)
            readers = RESTRICTED_HEADERS.get(name)
            if readers is not None and not (layer in readers or source in readers):
                found.append(f"{source} includes {name}, which only {', '.join(sorted(readers))} may see")
    return found


def link_violations(cmake_files):
    """cmake_files: {CMakeLists.txt path: text}. A target belongs to the folder whose CMakeLists.txt
    defines it; a link line is an arrow from the folder whose CMakeLists.txt states it (a platform
    folder adding to a library above it speaks for itself)."""
    owner = {}
    for path, text in cmake_files.items():
        for target in DEFINE_TARGET.findall(text):
            owner.setdefault(target, layer_of(path))
    found = []
    for path, text in sorted(cmake_files.items()):
        layer = layer_of(path)
        for target, items in LINK.findall(text):
            for item in items.split():
                if item in LINK_KEYWORDS:
                    continue
                folders = PLATFORM_LIBRARIES.get(item)
                if folders is not None and not within(path, folders):
                    found.append(f"{path} links {item} to {target}, which belongs to {', '.join(sorted(folders))} only")
                if layer in PLAIN_CPP and item not in owner:
                    found.append(f"{path} links {item} to {target}: {layer} links only the project's own libraries")
                if item not in owner or layer in UNCHECKED:
                    continue
                linked = owner[item]
                if linked in LINKED_ONLY.get(layer, set()):
                    continue
                fault = arrow_fault(layer, linked, f"{path} links {item} ({linked}) to {target}")
                if fault:
                    found.append(fault)
    return found


def paint_box_violations(sources):
    """sources: {file: its text}. One line per file outside PAINT_BOX_WRITERS that names the paint box."""
    return [f"{source} writes into the paint box, which only {', '.join(sorted(PAINT_BOX_WRITERS))} may"
            for source, text in sorted(sources.items())
            if layer_of(source) not in UNCHECKED and (layer_of(source) or "").split("/")[0] not in PAINT_BOX_WRITERS
            and PAINT_BOX.search(text)]


def page_layer(module):
    for index, (name, modules) in enumerate(PAGE_LAYERS):
        if module in modules:
            return index, name
    return None, None


def page_import_violations(modules):
    """modules: {module file name: its text}. One line per import against PAGE_LAYERS, per module the
    table does not name, and per pure module that names the DOM."""
    found = []
    for module, text in sorted(modules.items()):
        level, name = page_layer(module)
        if level is None:
            found.append(f"web/page/{module} is in no layer of the page; add it to PAGE_LAYERS")
            continue
        for imported in PAGE_IMPORT.findall(text):
            target, target_name = page_layer(imported)
            if target is None:
                found.append(f"web/page/{module} imports {imported}, which is in no layer of the page")
            elif target > level:
                found.append(f"web/page/{module} ({name}) imports {imported} ({target_name}), a layer above it")
        if name == "pure":
            code = re.sub(r"//[^\n]*|/\*.*?\*/", "", text, flags=re.S)
            word = DOM_WORDS.search(code)
            if word:
                found.append(f"web/page/{module} is pure but names {word.group(1)}")
    return found


# The reader's rules the program hands the page (the page facts at create, or generated at build),
# which no page module may restate: (header, the pattern of the rule's value in it, which code lines
# of the page would restate it: a literal of that value on a line that says this). The reader's
# modifier and repeat rule is the program's too: only the window backend's page side reads a key's
# Alt, Ctrl and repeat, to hand them to the program.
PROGRAM_RULES = [
    ("runtime/ReaderWindow.h", r"kAutoPaces\{\{(.*?)\}\};", re.compile(r"pace", re.I)),
    ("runtime/ReaderInput.h", r"kWheelGesturePauseMs = (\d+);", re.compile(r"wheel|gesture|pause", re.I)),
    ("reader/UnitHistory.h", r"kMaxPages = (\d+);", re.compile(r"histor|pages", re.I)),
    ("host/Archive.h", r"kMaxArchiveFiles = (\d+);", re.compile(r"")),
]
KEY_STATE = re.compile(r"\.(altKey|ctrlKey|metaKey|repeat)\b")
KEY_STATE_READERS = {"WebWindow.js"}


def program_rule_values(root):
    """[(value, what the lines that restate it say)] of PROGRAM_RULES, read from the program's headers."""
    values = []
    for header, pattern, context in PROGRAM_RULES:
        found = re.search(pattern, (root / header).read_text(encoding="utf-8"), re.S)
        if not found:
            raise AssertionError(f"{header} no longer matches {pattern}: update PROGRAM_RULES")
        for number in re.findall(r"\d+", found.group(1)):
            values.append((int(number), context))
    return values


def program_rule_violations(modules, values):
    """modules: {module file name: its text}; values: program_rule_values. One line per code line that
    restates a value of the program's rules, and per module beside the window backend that reads a
    key's modifiers or repeat."""
    found = []
    for module, text in sorted(modules.items()):
        code = re.sub(r"//[^\n]*|/\*.*?\*/", "", text, flags=re.S)
        for number, line in enumerate(code.splitlines(), 1):
            literals = {int(literal) for literal in re.findall(r"(?<![\w.])(\d+)(?![\w.])", line)}
            for value, context in values:
                if value in literals and context.search(line):
                    found.append(f"{module}:{number} restates the program's {value}: take it from the page facts")
            state = KEY_STATE.search(line)
            if state and module not in KEY_STATE_READERS:
                found.append(f"{module}:{number} reads a key's {state.group(1)}: the program's key table decides "
                             "(webWindow.keyAction)")
    return found


def named_folders():
    """Every folder the tables name."""
    folders = set(ALLOWED) | set().union(*ALLOWED.values()) | set().union(*LINKED_ONLY.values())
    for table in (PLATFORM_HEADERS, PLATFORM_LIBRARIES, RESTRICTED_HEADERS, INTRINSICS):
        for readers in table.values():
            folders |= {f for f in readers if not f.endswith((".cpp", ".h"))}
    return folders | UNCHECKED


def tree_files(root, accept):
    for path in sorted(root.rglob("*")):
        relative = path.relative_to(root)
        if relative.parts[0] in {"build", "dist", ".git"}:
            continue
        if any(part in {"node_modules", "third_party"} for part in relative.parts):
            continue
        if path.is_file() and accept(path):
            yield relative, path.read_text(encoding="utf-8", errors="replace")


def read_includes(root):
    return {str(relative): [(kind, name) for kind, name in INCLUDE.findall(text)]
            for relative, text in tree_files(root, lambda path: path.suffix in SOURCE_SUFFIXES)}


def read_page_modules(root):
    page = root / "web" / "page"
    return {path.name: path.read_text(encoding="utf-8") for path in sorted(page.glob("*.js"))}


def read_page_side(root):
    """The page's modules and the window backend's page side: what PROGRAM_RULES looks through."""
    modules = read_page_modules(root)
    modules["WebWindow.js"] = (root / "runtime" / "web" / "WebWindow.js").read_text(encoding="utf-8")
    return modules


def read_cmake_files(root):
    return {str(relative): text for relative, text in tree_files(root, lambda path: path.name == "CMakeLists.txt")}


class Layers(unittest.TestCase):
    root = None

    def test_every_include_follows_the_layers(self):
        includes = read_includes(self.root)
        self.assertGreater(len(includes), 50, "no sources found under " + str(self.root))
        wrong = include_violations(includes)
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_every_link_follows_the_layers(self):
        cmake_files = read_cmake_files(self.root)
        self.assertGreater(len(cmake_files), 15, "no CMakeLists.txt found under " + str(self.root))
        wrong = link_violations(cmake_files)
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_only_the_graphics_room_draws_into_the_paint_box(self):
        sources = {str(relative): text for relative, text in tree_files(self.root, lambda p: p.suffix in SOURCE_SUFFIXES)}
        wrong = paint_box_violations(sources)
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))
        self.assertEqual(len(paint_box_violations({
            "reader/UnitHistory.cpp": "Runtime::BitBlt(Runtime::PaintBox(), 0, 0, 600, 400, drawn, 0, 0);",
            "graphics/UnitOverlay.cpp": "Runtime::BitBlt(Runtime::PaintBox(), 0, 0, 600, 400, page, 0, 0);",
            "bench/frame_stages_bench.cpp": "Runtime::BitBlt(Runtime::PaintBox(), 0, 0, 600, 400, screen, 0, 0);",
        })), 1)

    def test_every_page_module_follows_the_page_layers(self):
        modules = read_page_modules(self.root)
        self.assertGreater(len(modules), 5, "no modules found under web/page")
        wrong = page_import_violations(modules)
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_no_page_module_restates_a_rule_of_the_program(self):
        values = program_rule_values(self.root)
        self.assertGreater(len(values), 4, "the program's rules were not found")
        wrong = program_rule_violations(read_page_side(self.root), values)
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_a_restated_rule_is_caught(self):
        values = [(60, re.compile(r"pace", re.I)), (300, re.compile(r"histor|pages", re.I)),
                  (100000, re.compile(r""))]
        cases = {
            "stage.js": "const kNormalPace = 60;\n",                          # the default pace
            "history.js": "const shown = pages.slice(-300); // the newest\n",  # the history's limit
            "stories.js": "if (files.length > 100000) throw fail('tooManyFiles');\n",
            "beneath.js": "if (event.ctrlKey || event.altKey) return;\n",      # the modifier rule
            "aloud.js": "if (event.repeat) return '';\n",                       # the repeat rule
        }
        wrong = program_rule_violations(cases, values)
        self.assertEqual(sorted({line.split(":", 1)[0] for line in wrong}), sorted(cases), "\n".join(wrong))
        self.assertEqual(program_rule_violations({
            "aloud.js": "export const kLineMsPerCharacter = 300;\n",      # a number of the page's own
            "stage.js": "// the normal pace, 60 ms a character\nconst pace = facts.defaultAutoPace;\n",
            "WebWindow.js": "const shift = event.altKey ? alt : 0;\n",     # handed to the program
        }, values), [])

    def test_every_folder_the_tables_name_exists(self):
        missing = sorted(f for f in named_folders() if not (self.root / f).is_dir())
        self.assertEqual(missing, [], "the tables name folders the tree does not have")

    def test_a_wrong_include_is_caught(self):
        cases = {
            "graphics/UnitBmp.cpp": [('"', "story/UnitStory.h")],
            "image/Bitmap.cpp": [('"', "host/Errors.h")],
            "host/Files.cpp": [('"', "runtime/Application.h")],
            "host/posix/Text.cpp": [('"', "host/win32/WideText.h")],
            "graphics/Dissolve.h": [('"', "runtime/Backend.h")],
            "app/UnitForm.cpp": [('"', "runtime/WindowBackend.h")],
            "page/UnitCommon.cpp": [('<', "SDL.h")],
            "tools/preview/main.cpp": [('"', "runtime/sdl/X11Errors.h")],
            "midi/GuruGuruSMF.cpp": [('"', "host/Library.h")],
            # Platform headers in plain C++: the units, the reader's room, the program's entry.
            "story/UnitStory.cpp": [('<', "unistd.h")],
            "opening/UnitOpen.cpp": [('<', "spawn.h")],
            "opening/UnitOpen.h": [('"', "story/UnitStory.h")],
            "app/main.cpp": [('<', "shellapi.h")],
            "runtime/Application.cpp": [('<', "pthread.h")],
            "clock/MyTime.cpp": [('<', "immintrin.h")],
            "reader/UnitReading.cpp": [('<', "archive.h")],
            "host/posix/ArchiveNames.cpp": [('<', "archive_entry.h")],
            "host/Files.cpp": [('"', "host/libarchive/ArchiveNames.h")],
        }
        wrong = include_violations(cases)
        caught = {line.split(" ", 1)[0] for line in wrong}
        self.assertEqual(caught, set(cases), "\n".join(wrong))
        self.assertEqual(include_violations({
            "story/UnitStory.cpp": [('"', "graphics/UnitBmp.h"), ('"', "page/UnitCommon.h")],
            "app/main.cpp": [('"', "runtime/WindowBackend.h")],
            "runtime/sdl/SdlBackend.cpp": [('"', "runtime/Backend.h"), ('<', "SDL.h")],
            "host/libarchive/Archive.cpp": [('<', "archive.h"), ('"', "host/libarchive/ArchiveNames.h")],
            "host/win32/ArchiveNames.cpp": [('"', "host/libarchive/ArchiveNames.h")],
        }), [])

    def test_a_wrong_link_is_caught(self):
        lines = {
            "graphics/CMakeLists.txt": "add_library(vestrel_graphics STATIC a.cpp)\n"
                                       "target_link_libraries(vestrel_graphics PUBLIC vestrel_story)\n",
            "story/CMakeLists.txt": "add_library(vestrel_story STATIC a.cpp)\n",
            "image/CMakeLists.txt": "add_library(vestrel_image STATIC a.cpp)\n"
                                    "target_link_libraries(vestrel_image PUBLIC vestrel_host)\n",
            "host/CMakeLists.txt": "add_library(vestrel_host STATIC a.cpp)\n",
            "host/posix/CMakeLists.txt": "target_link_libraries(vestrel_host PUBLIC PkgConfig::SDL2)\n",
            # Platform libraries linked by plain C++.
            "reader/CMakeLists.txt": "add_library(vestrel_reader STATIC a.cpp)\n"
                                     "target_link_libraries(vestrel_reader PUBLIC pthread)\n",
            "clock/CMakeLists.txt": "add_library(vestrel_clock STATIC a.cpp)\n"
                                    "target_link_libraries(vestrel_clock PUBLIC ${CMAKE_DL_LIBS})\n",
            "app/CMakeLists.txt": "add_library(vestrel_app STATIC a.cpp)\n"
                                  "target_link_libraries(vestrel_app PUBLIC vestrel_reader PkgConfig::SDL2)\n",
        }
        wrong = link_violations(lines)
        self.assertEqual(len(wrong), 7, "\n".join(wrong))
        self.assertEqual(link_violations({
            "app/CMakeLists.txt": "add_executable(vestrel main.cpp)\n"
                                  "target_link_libraries(vestrel PRIVATE vestrel_runtime_backend)\n",
            "runtime/sdl/CMakeLists.txt": "add_library(vestrel_runtime_backend STATIC a.cpp)\n"
                                          "target_link_libraries(vestrel_runtime_backend PRIVATE PkgConfig::SDL2)\n",
        }), [])

    def test_a_wrong_page_import_is_caught(self):
        cases = {
            "stories.js": "import { show } from './stage.js';\n",            # a pure module imports a screen
            "player.js": "const words = await import('./language.js');\n",  # the program's side imports a screen
            "words.js": "export const kLanguage = navigator.language;\n",   # a pure module names the DOM
            "curtain.js": "export const kCurtain = 1;\n",                    # a module in no layer
            "stage.js": "import { x } from './missing.js';\n",              # an import in no layer
        }
        wrong = page_import_violations(cases)
        self.assertEqual(len(wrong), len(cases), "\n".join(wrong))
        self.assertEqual(page_import_violations({
            "vestrel-page.js": "import { play } from './player.js';\nimport { show } from './stage.js';\n",
            "archive-reader.js": "new Worker(new URL('./archive-worker.js', import.meta.url));\n",
            "words.js": "// the document's language decides\nexport const kWords = {};\n",
        }), [])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", default=str(Path(__file__).resolve().parents[2]))
    parser.add_argument("--build-dir", help="accepted for the ctest command line; unused")
    args, rest = parser.parse_known_args()
    Layers.root = Path(args.source_dir).resolve()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
