#!/usr/bin/env python3
"""Every list of the reader's keys says what the program's table says: the keys the player's --help,
README.md, the manual page, the Windows README and the web page's words name are the keys of
runtime/ReaderInput.cpp's tables (the reading keys, the story so far's and the window's), no more and
no fewer. The web page's words leave out the keys the browser keeps (fullscreen) and those of the
story so far that it shows with its own words, but name no key the table lacks.

Run: python3 tests/docs/test_keys.py --build-dir build/ci --source-dir .
"""
import argparse
import re
import subprocess
import sys
import unittest
from pathlib import Path

# The virtual-key codes of the table (runtime/Messages.h's names, or a letter), and the words the
# documents name each key with, longest first where one holds another ("Page Up" holds "Up").
KEY_WORDS = {
    "Alt+Enter": ["Alt+Enter"],
    "VK_PRIOR": ["Page Up"],
    "VK_NEXT": ["Page Down"],
    "VK_SPACE": ["Space", "スペース"],
    "VK_RETURN": ["Enter"],
    "VK_RIGHT": ["Right", "→"],
    "VK_LEFT": ["Left", "←"],
    "VK_UP": ["Up", "↑"],
    "VK_DOWN": ["Down", "↓"],
    "VK_BACK": ["Backspace"],
    "VK_ESCAPE": ["Escape"],
    "VK_F11": ["F11"],
    "'A'": ["A"],
    "'H'": ["H"],
    "'V'": ["V"],
}
# How the wheel is named, which is no key: "the wheel turned down", "wheel up".
WHEEL = re.compile(r"wheel(?: turned)? (?:down|up)|turned down past")

TABLE = re.compile(r"constexpr std::array<ReaderKey, \d+> k(\w+)Keys\{\{(.*?)\}\};", re.S)
ENTRY = re.compile(r"\{(VK_\w+|'\w'), ReaderAction::(\w+)(?:, KeyChord::(\w+))?\}")


def table_keys(source):
    """{table name: set of keys} of runtime/ReaderInput.cpp: Reading, History, Window. A key pressed with
    Alt is named with it ("Alt+Enter")."""
    text = (source / "runtime" / "ReaderInput.cpp").read_text(encoding="utf-8")
    tables = {}
    for name, body in TABLE.findall(text):
        tables[name] = {("Alt+Enter" if key == "VK_RETURN" and chord == "alt" else key)
                        for key, _, chord in ENTRY.findall(body)}
    return tables


def named_keys(text):
    """The keys a text names, by KEY_WORDS."""
    text = WHEEL.sub(" ", text)
    found = set()
    for key, words in sorted(KEY_WORDS.items(), key=lambda item: -max(len(w) for w in item[1])):
        for word in words:
            pattern = re.escape(word) if not word.isascii() or not word[-1].isalnum() else r"(?<![\w+])" + re.escape(word) + r"\b"
            if re.search(pattern, text):
                found.add(key)
                text = re.sub(pattern, " ", text)
    return found


def between(text, start, end):
    """The part of text from the line holding start to the first match of end after it."""
    begin = text.index(start)
    finish = re.compile(end, re.M).search(text, begin + len(start))
    return text[begin:finish.start() if finish else len(text)]


def key_lists(source, build):
    """{document: the text that lists the reader's keys}."""
    readme = (source / "README.md").read_text(encoding="utf-8")
    manual = (source / "man" / "vestrel.6").read_text(encoding="utf-8")
    windows = (source / "packaging" / "windows" / "README.txt").read_text(encoding="utf-8")
    player = build / "app" / "vestrel"
    help_text = subprocess.run([str(player), "--help"], capture_output=True, text=True, check=True, timeout=30).stdout
    return {
        "--help": between(help_text, "Keys and the wheel:", r"^$"),
        "README.md": between(readme, "| to | do |", r"^$"),
        "man/vestrel.6": between(manual, ".SH KEYS", r"^\.SH "),
        "packaging/windows/README.txt": between(windows, "The keys and the wheel:", r"^\S"),
    }


def page_words(source):
    """{language: the web page's words for the keys}."""
    words = (source / "web" / "page" / "words.js").read_text(encoding="utf-8")
    found = {}
    for language, body in re.findall(r"^  (ja|en): \{(.*?)^  \}", words, re.S | re.M):
        pieces = re.search(r"^    keys: ((?:'(?:[^'\\]|\\.)*'\s*\+?\s*)+)", body, re.M)
        found[language] = "".join(re.findall(r"'((?:[^'\\]|\\.)*)'", pieces.group(1)))
    return found


class KeyLists(unittest.TestCase):
    source = None
    build = None

    def setUp(self):
        self.tables = table_keys(self.source)
        self.assertEqual(set(self.tables), {"Reading", "History", "Window"}, "the tables of ReaderInput.cpp")
        self.every = set().union(*self.tables.values())
        self.assertGreater(len(self.every), 12)

    def test_each_list_names_the_tables_keys(self):
        for document, text in key_lists(self.source, self.build).items():
            with self.subTest(document=document):
                named = named_keys(text)
                self.assertEqual(sorted(named - self.every), [], "named, but in no table")
                self.assertEqual(sorted(self.every - named), [], "in a table, but not named")

    def test_the_page_names_its_reading_keys(self):
        words = page_words(self.source)
        self.assertEqual(set(words), {"ja", "en"})
        for language, text in words.items():
            with self.subTest(language=language):
                named = named_keys(text)
                self.assertEqual(sorted(named - self.every), [], "named, but in no table")
                self.assertEqual(sorted(self.tables["Reading"] - named), [], "a reading key not named")

    def test_a_wrong_list_is_caught(self):
        self.assertEqual(named_keys("Space, Enter, → or the wheel turned down; Page Up; Alt+Enter"),
                         {"VK_SPACE", "VK_RETURN", "VK_RIGHT", "VK_PRIOR", "Alt+Enter"})
        self.assertEqual(named_keys("Up, H, wheel up: the story so far (Page Down scrolls it)"),
                         {"VK_UP", "'H'", "VK_NEXT"})
        self.assertEqual(named_keys("Home goes to the start"), set())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", default=str(Path(__file__).resolve().parents[2]))
    parser.add_argument("--build-dir", required=True)
    args, rest = parser.parse_known_args()
    KeyLists.source = Path(args.source_dir).resolve()
    KeyLists.build = Path(args.build_dir).resolve()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
