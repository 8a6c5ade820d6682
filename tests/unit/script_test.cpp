// The script reader and store: line ends, comments, markers, the sentinel, command tests, file errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/CodePage.h"
#include "host/Errors.h"
#include "runtime/Application.h"
#include "script/MyCrypt.h"
#include "script/MyScript.h"
#include "tests/support/OffscreenTest.h"

namespace {

using Host::Cp932;
namespace fs = std::filesystem;

// A fresh off-screen application and an empty store; script files go to a temporary folder.
class ScriptReader : public Testing::OffscreenTest {
 protected:
  // Returns the written file's path as a string; `Load` always passes the default name, so each
  // `Load` in a test writes to `story.txt` again.
  std::string WriteScript(const std::string& bytes, const std::string& name = "story.txt") {
    return folder_.Write(name, bytes).string();
  }

  // The store's lines with the sentinel, after loading bytes from a file.
  std::vector<std::string> Load(const std::string& bytes, bool scrambled = false) {
    // `EXPECT` rather than `ASSERT`, so a failed load still returns what the store holds and the
    // comparison shows the difference. After any successful load the cursor is back at 0, even
    // when earlier calls had advanced it.
    EXPECT_TRUE(MyScript::LoadScript(WriteScript(bytes), scrambled));
    EXPECT_EQ(MyScript::ScriptLines().cursor, 0u);
    return MyScript::StoredLines();
  }

  // Each test gets its own scratch folder, so files from one test never reach another.
  Testing::ScratchFolder folder_;
};

// Each case lists only the real lines. A lone CR joins its neighbours rather than splitting them,
// so `"a\rb\n"` gives `"ab"`. Byte `0x1A` ends the file only at the start of a line; inside a line
// it stays as text.
TEST_F(ScriptReader, ReadsLinesByTheLineEndRules) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> lines;  // without the sentinel
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"mixed line ends", "a\r\nb\nc", {"a", "b", "c"}},
      {"last line without line end", "a\nb", {"a", "b"}},
      {"lone CR is dropped", "a\rb\n", {"ab"}},
      {"lone CR at the end", "a\r", {"a"}},
      {"CR CR LF", "a\r\r\n", {"a"}},
      {"blank lines", "\n\n", {"", ""}},
      {"end-of-file mark at the start of a line", "a\n\x1A\nb\n", {"a"}},
      {"end-of-file mark first", "\x1A" "a\n", {}},
      {"end-of-file mark inside a line stays", "a\x1A" "b\nc\n", {"a\x1A" "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> expected = c.lines;
    // The sentinel is added for every case. The empty file and a file starting with `0x1A` both
    // store just `"#End"`.
    expected.emplace_back("#End");
    EXPECT_EQ(Load(c.file), expected);
  }
}

// Apart from the two byte-literal cases, the cases use `Cp932`-converted text. So the `//` search
// and the marker test must step over double-byte characters whole. A trail byte that equals `@`,
// `\\` or a lead byte must neither start a comment nor make a marker.
TEST_F(ScriptReader, RemovesCommentsAndReducesMarkers) {
  const std::string n = Cp932("ン");
  const std::string halfWidth = Cp932("ｱｲｳ");
  const std::string hyou = Cp932("表");
  const std::string smallA = Cp932("ァ");
  struct Case {
    const char* name;
    std::string line;
    std::string stored;
  };
  // A line whose first word starts with `@` is cut to that word, whatever follows. Other lines
  // keep their white space up to the first `//`, including the space before it.
  const Case cases[] = {
      {"text with a comment keeps its trailing space", "text //note", "text "},
      {"comment-only line is blank", "// only a comment", ""},
      {"only the first // starts the comment", "a // b // c", "a "},
      {"text keeps its white space", "  two  spaces\t", "  two  spaces\t"},
      {"marker line is its first word", "  @mark  more words", "@mark"},
      {"marker after a full-width space and a comment", "\x81\x40@mark\tx // c", "@mark"},
      {"a lone marker", "@", "@"},
      {"trail byte before // that looks like a lead byte", n + "//x", n},
      {"odd number of half-width katakana before //", halfWidth + "//x", halfWidth},
      {"trail bytes @ and \\ in a file name", "#cg " + smallA + hyou + ".bmp", "#cg " + smallA + hyou + ".bmp"},
      {"trail byte @ first is not a marker", smallA + " x", smallA + " x"},
      {"a single slash is text", "and/or /", "and/or /"},
      {"many words", "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
                     "sixteen seventeen",
       "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen"},
      {"many comment pieces", "a//b//c//d//e//f//g//h//i//j//k//l//m//n//o//p//q//r", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case ends in CR LF, so the stored result is exactly the processed line followed by the
    // sentinel.
    EXPECT_EQ(Load(c.line + "\r\n"), (std::vector<std::string>{c.stored, "#End"}));
  }
}

TEST_F(ScriptReader, LoadsLongLinesAndLongFilesWhole) {
  std::string longLine(200000, 'x');
  EXPECT_EQ(Load(longLine), (std::vector<std::string>{longLine, "#End"}));

  std::string manyLines;
  for (int i = 0; i < 12000; ++i) manyLines += "line " + std::to_string(i) + "\n";
  std::vector<std::string> lines = Load(manyLines);
  ASSERT_EQ(lines.size(), 12001u);
  EXPECT_EQ(lines[11999], "line 11999");
  EXPECT_EQ(lines[12000], "#End");
}

// Each line is scrambled on its own, while the CR LF and LF between them stay plain. Comment
// removal and marker reduction then work on the unscrambled text: the first line keeps `"#cg
// sky.bmp "` and `"  @go"` becomes `"@go"`.
TEST_F(ScriptReader, UnscramblesLinesButNotLineEnds) {
  std::string file = MyCrypt::ScrambleText("#cg sky.bmp // the sky") + "\r\n" + MyCrypt::ScrambleText("  @go") + "\n" +
                     MyCrypt::ScrambleText(Cp932("今日は")) + "\n";
  EXPECT_EQ(Load(file, true), (std::vector<std::string>{"#cg sky.bmp ", "@go", Cp932("今日は"), "#End"}));
}

// `"a\n\nb"` stores `"a"`, `""`, `"b"`, `"#End"`. Six calls hand out the three lines and then the
// sentinel three times. The cursor stops at 4, the number of stored entries, instead of growing
// with each call.
TEST_F(ScriptReader, HandsOutLinesThenTheSentinelForever) {
  Load("a\n\nb");
  std::vector<std::string> handed;
  for (int i = 0; i < 6; ++i) handed.emplace_back(MyScript::NextScriptLine());
  EXPECT_EQ(handed, (std::vector<std::string>{"a", "", "b", "#End", "#End", "#End"}));
  EXPECT_EQ(MyScript::ScriptLines().cursor, 4u);
}

// With nothing loaded, `NextScriptLine` still returns the sentinel and leaves the cursor at 0.
TEST_F(ScriptReader, EmptyStoreHandsOutTheSentinel) {
  EXPECT_EQ(MyScript::NextScriptLine(), "#End");
  EXPECT_EQ(MyScript::ScriptLines().cursor, 0u);
}

// A missing file gives `false` and one message box whose text names the path as given, in cp932.
// The store loaded before, and its cursor of 1 after one `NextScriptLine`, survive the failure.
TEST_F(ScriptReader, MissingFileIsReportedAndEndsTheProgram) {
  Load("kept\n");
  MyScript::NextScriptLine();
  const std::string path = Cp932("dat\\無い物語.txt");
  EXPECT_FALSE(MyScript::LoadScript(path, false));

  ASSERT_EQ(backend_->Boxes().size(), 1u);
  EXPECT_EQ(backend_->Boxes()[0].kind, Runtime::BoxKind::Message);
  EXPECT_EQ(backend_->Boxes()[0].text, Cp932("『dat\\無い物語.txt』が見つかりません。終了します。"));
  EXPECT_EQ(backend_->Boxes()[0].caption, "MyScript");
  EXPECT_FALSE(Runtime::QuitRequested());  // only posted so far
  Runtime::PumpMessages();
  EXPECT_TRUE(Runtime::QuitRequested());

  EXPECT_EQ(MyScript::StoredLines(), (std::vector<std::string>{"kept", "#End"}));
  EXPECT_EQ(MyScript::ScriptLines().cursor, 1u);
}

// A folder at the path counts as a missing file: `false` and one box, no exception.
TEST_F(ScriptReader, FolderIsAMissingFile) {
  fs::create_directory(folder_.Path() / "story.txt");
  EXPECT_FALSE(MyScript::LoadScript((folder_.Path() / "story.txt").string(), false));
  EXPECT_EQ(backend_->Boxes().size(), 1u);
}

// An unreadable file differs from a missing one: it throws `Host::TextFileError`, raises no box
// and leaves the earlier store in place.
TEST_F(ScriptReader, UnreadableFileRaisesTheTextFileErrorAndKeepsTheStore) {
  Load("kept\n");
  // Exists and opens, but every read fails, even for root.
  EXPECT_THROW(MyScript::LoadScript("/proc/self/mem", false), Host::TextFileError);
  EXPECT_TRUE(backend_->Boxes().empty());
  EXPECT_EQ(MyScript::StoredLines(), (std::vector<std::string>{"kept", "#End"}));
}

TEST_F(ScriptReader, FileOverTheLimitIsNamedWithTheLimit) {
  Load("kept\n");
  // Sparse: 300 MB on paper, next to nothing on disk.
  const fs::path story = folder_.Write("story.txt", "page\n");
  // `300u << 20` is 300 MiB, over the 256 MiB limit named in the message. The message is cp932, so
  // it is converted to UTF-8 before the comparison.
  fs::resize_file(story, 300u << 20);
  try {
    MyScript::LoadScript(story.string(), false);
    ADD_FAILURE() << "loaded";
  } catch (const Host::TextFileError& error) {
    EXPECT_EQ(Host::Utf8FromCp932(error.what()), "ファイル " + story.string() + " は大きすぎます (上限 256 MiB)");
    EXPECT_EQ(error.Code(), Host::TextFileError::kFileTooLarge);
  }
  EXPECT_EQ(MyScript::StoredLines(), (std::vector<std::string>{"kept", "#End"}));
}

TEST_F(ScriptReader, KeepsTheLinesInTheBytesItWasGiven) {
  // A story takes its own size in memory once: the store is the file's bytes, rewritten in place.
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + " // a comment\r\n  @marker words\r\n";
  const char* bytes = text.data();
  MyScript::LoadScriptText(std::move(text), false);
  EXPECT_EQ(MyScript::ScriptLines().text.data(), bytes);
  const std::vector<std::string> lines = MyScript::StoredLines();
  ASSERT_EQ(lines.size(), 2001u);
  EXPECT_EQ(lines[0], "line 0 ");
  EXPECT_EQ(lines[1], "@marker");
  EXPECT_EQ(lines[1998], "line 999 ");
  EXPECT_EQ(lines[2000], "#End");
}

// The first word must equal the command whole, letters compared without case: `"#endless"` and
// `"#cg2"` fail. `//` is not removed here, and a full-width space separates words.
TEST(MatchCommand, ComparesTheFirstWordIgnoringLetterCase) {
  struct Case {
    std::string line;
    const char* command;
    bool match;
    std::string secondWord;
  };
  const Case cases[] = {
      {"#CG sky.bmp", "#cg", true, "sky.bmp"},
      {"#cg\x81\x40sky.bmp", "#cg", true, "sky.bmp"},
      {"  #Cg  a.bmp  b.bmp", "#cg", true, "a.bmp"},
      {"#cg", "#cg", true, ""},
      {"#End", "#end", true, ""},
      {"#NOTEXT // none", "#notext", true, "//"},
      {"#endless", "#end", false, ""},
      {"#cg2 x", "#cg", false, "x"},
      {"text #end", "#end", false, "#end"},
      {"", "#end", false, ""},
      // A double-byte word must match exactly: the trail byte "A" is no letter.
      {Cp932("ア"), "\x83\x61", false, ""},
      {"#end one two three four five six seven eight nine ten eleven twelve", "#end", true, "one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Filling every slot with `"stale"` shows that each call rewrites `words`, matched or not.
    // `words[1]` becomes the second word, or empty when there is none, even for a line with more
    // words than the 11 slots.
    std::vector<std::string_view> words(11, "stale");
    EXPECT_EQ(MyScript::MatchCommand(c.line, c.command, words), c.match);
    EXPECT_EQ(words[1], c.secondWord);
  }
}

}  // namespace
