// tools/preview/main.cpp -- vestrel-preview: renders and checks a story without a window.
//
// Exit status: 0 success (check: no problem), 1 failure (check: problems found), 2 usage error or a story
// that cannot be opened.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/Library.h"
#include "opening/UnitOpen.h"
#include "tools/preview/Check.h"
#include "tools/preview/Output.h"
#include "tools/preview/StoryRun.h"

namespace {

namespace fs = std::filesystem;

// Exit status 1 covers an unreadable story file, problems found by check and any std::exception
// that reaches main; 2 covers bad command lines and stories UnitOpen cannot open.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// More frames than anyone watches; keeps a mistyped count from running for hours.
constexpr int kMaxFrameCount = 100000;
// The steps pages writes unless told otherwise: a contact sheet's worth. Each page is a 700 KB
// picture, and a story of tens of thousands of pages would fill a disk.
constexpr int kDefaultMaxSteps = 100;

constexpr std::string_view kProgramHelp =
    "Usage: vestrel-preview COMMAND [OPTIONS] [STORY]\n"
    "\n"
    "Renders and checks a Vestrel story without opening a window. STORY is what the player takes:\n"
    "the story's folder (the one that holds dat/story.txt and the pictures, or dat/ itself) or a\n"
    "zip or LHA archive of one; it defaults to the current folder.\n"
    "\n"
    "Commands:\n"
    "  pages   play the story click by click and write every page, a listing and a contact sheet\n"
    "  frames  write the animated screen after a number of frames, from a fixed random seed\n"
    "  check   report problems in the story: missing pictures, long lines, bad bytes, dead text\n"
    "\n"
    "Run 'vestrel-preview COMMAND --help' for a command's options.\n";

// The 100 in this text and the ranges in the frames help below repeat kDefaultMaxSteps,
// kMaxFrameCount and the uint32_t seed range, so they must change together.
constexpr std::string_view kPagesHelp =
    "Usage: vestrel-preview pages [--max N | --all] --out OUTDIR [STORY]\n"
    "\n"
    "Plays the story as the player would: the start-up step, then one step per click, until the\n"
    "program would end, but at most 100 steps (--max N: N steps, --all: every step); standard\n"
    "error says how many pages were left out. Writes into OUTDIR (created when missing):\n"
    "  pages.jsonl   one JSON object per step: step, text (each line as far as the page shows it),\n"
    "                text_bytes (each line's whole length), picture, image, boxes, quit\n"
    "  page-NNN.bmp  the page composed in step NNN (600 x 400, 24-bit BMP)\n"
    "  index.html    a contact sheet of every step for a browser\n"
    "Exit status: 0 on success, 1 when the story file cannot be read, 2 for a usage error or a story\n"
    "that cannot be opened.\n";

constexpr std::string_view kFramesHelp =
    "Usage: vestrel-preview frames --seed N --count K [--each] --out OUTDIR [STORY]\n"
    "\n"
    "Starts the story with the random generator's seed set to N (0 to 4294967295) instead of the\n"
    "time of day, runs K frames (1 to 100000) back to back and writes the screen after the last\n"
    "one as OUTDIR/frame-K.bmp. With --each, writes frame-1.bmp to frame-K.bmp.\n"
    "Exit status: 0 on success, 1 when the story file cannot be read, 2 for a usage error or a story\n"
    "that cannot be opened.\n";

constexpr std::string_view kCheckHelp =
    "Usage: vestrel-preview check [STORY]\n"
    "\n"
    "Reads the story without showing it and prints each problem as dat/story.txt:LINE: message.\n"
    "Exit status: 0 when there is no problem, 1 when there is any, 2 for a usage error or a story\n"
    "that cannot be opened.\n";

// One line on standard error, after the program's name: what went wrong, or what was left out.
// Like everything the tool writes to the terminal, it is text only (Preview::TerminalText).
void Say(const std::string& line) {
  // The program name prefix lets messages be told apart from the listing that check and pages
  // print on standard output.
  std::fprintf(stderr, "vestrel-preview: %s\n", Preview::TerminalText(line).c_str());
}

// Thrown during option parsing or command dispatch; main turns it into exit status 2 and a hint to
// run --help. It does not derive from std::exception.
struct UsageError {
  std::string message;
};

// The story named cannot be opened (UnitOpen::StoryOpenError, in English).
struct StoryError {
  // Also exit status 2, but main prints no usage hint, since the command line itself was well
  // formed.
  std::string message;
};

// Options of one command: flags, values and at most one story folder.
struct CommandLine {
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  bool help = false;
  std::optional<std::string> storyDir;
};

// Walks args once. "--" makes every later argument a story, even "-x". A lone "-" or any word
// without a leading dash is the story, and a second story is an error. Flags must match exactly,
// so "--all=1" is looked up as a value option and rejected as unknown. A value option takes
// "=value" or else the next argument, whatever it is: "--out --all" sets --out to "--all". Help is
// only recorded, so parsing goes on and a later bad option still throws.
CommandLine ParseOptions(const std::string& command, const std::vector<std::string>& args,
                         const std::vector<std::string>& valueOptions, const std::vector<std::string>& flagOptions) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      if (line.storyDir) throw UsageError{"more than one story: '" + *line.storyDir + "' and '" + arg + "'"};
      line.storyDir = arg;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      continue;
    }
    if (std::find(flagOptions.begin(), flagOptions.end(), arg) != flagOptions.end()) {
      line.flags.insert(arg);
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    if (const auto equals = arg.find('='); equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    bool known = false;
    // A name that is not listed fails here even if it was given as "--name=value".
    for (const std::string& option : valueOptions) known = known || option == name;
    if (!known) throw UsageError{"unknown option '" + arg + "' for " + command};
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
      value = args[++i];
    }
    // A repeated value option is refused, while a repeated flag just lands in the set again.
    if (line.values.count(name)) throw UsageError{name + " given twice"};
    line.values[name] = *value;
  }
  return line;
}

// The returned reference points into line.values, so line must outlive its use.
const std::string& Required(const CommandLine& line, const std::string& name) {
  auto found = line.values.find(name);
  if (found == line.values.end()) throw UsageError{name + " is required"};
  return found->second;
}

// from_chars takes no sign, spaces or trailing text, and reports out of range past 4294967295. For
// example, "4294967296" and "12a" both throw, and so does an empty value.
std::uint32_t ParseSeed(const std::string& text) {
  std::uint32_t seed = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, seed);
  if (text.empty() || error != std::errc() || stop != end) {
    throw UsageError{"--seed must be a whole number from 0 to 4294967295, not '" + text + "'"};
  }
  return seed;
}

// A whole number from 1 to most, the value of an option.
int ParseCount(const std::string& option, const std::string& text, int most) {
  // Leading zeros pass, so "007" gives 7. A minus sign parses, but then fails the 1 check: "-3"
  // throws.
  int count = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, count);
  if (text.empty() || error != std::errc() || stop != end || count < 1 || count > most) {
    throw UsageError{option + " must be a whole number from 1 to " + std::to_string(most) + ", not '" + text + "'"};
  }
  return count;
}

// The output folder, made absolute before the program moves into the story folder.
fs::path PrepareOutDir(const std::string& out) {
  if (out.empty()) throw UsageError{"--out needs a folder name"};
  // This resolves against the current folder as it is now. That is why callers run it before
  // EnterStory, which may leave the process in another folder.
  return fs::absolute(fs::path(out));
}

// Opens the story (UnitOpen::OpenStory: a folder or an archive; none given: the current folder), so
// that the units find "dat\story.txt". Returns its name for titles.
std::string EnterStory(const std::optional<std::string>& story) {
  // With no story given, nothing is opened and the current folder is used as it stands. A root
  // folder has an empty filename, so its full path serves as the name.
  if (!story) {
    const fs::path name = fs::current_path().filename();
    return name.empty() ? fs::current_path().string() : name.string();
  }
  try {
    UnitOpen::OpenStory(*story);
  } catch (const UnitOpen::StoryOpenError& error) {
    // The story error is kept apart from std::exception so that main reports it with exit status 2
    // rather than 1.
    throw StoryError{error.English()};
  }
  const fs::path name = fs::path(*story).lexically_normal().filename();
  // A trailing separator leaves the filename empty: "games/tale/" normalizes to "games/tale/". The
  // fallback then drops that separator with parent_path and names the story "tale".
  return name.empty() ? fs::absolute(*story).lexically_normal().parent_path().filename().string() : name.string();
}

void CreateOutDir(const fs::path& out) {
  std::error_code error;
  fs::create_directories(out, error);
  // create_directories succeeds quietly on an existing folder. The is_directory test also catches
  // a file already standing at that name, where no error code may be set.
  if (error || !fs::is_directory(out)) {
    throw std::runtime_error("cannot create output folder '" + out.string() + "': " + error.message());
  }
}

// A story file the player cannot read (too large, unreadable) is a failure of the commands that
// play it, as it is a problem for check. A missing one is not: the player says so and ends.
bool StoryFileReadable() {
  // The problem text is said on standard error and the caller exits with 1 before any output
  // folder is made.
  if (const std::optional<std::string> problem = Preview::StoryFileProblem()) {
    Say(*problem);
    return false;
  }
  return true;
}

int RunPages(const std::vector<std::string>& args) {
  CommandLine line = ParseOptions("pages", args, {"--out", "--max"}, {"--all"});
  if (line.help) {
    std::cout << kPagesHelp;
    return kExitOk;
  }
  // Parsing --out and the mutual-exclusion test come before the story is entered. A missing --out
  // is therefore reported before a --all/--max clash, and neither needs the story.
  const fs::path out = PrepareOutDir(Required(line, "--out"));
  if (line.flags.count("--all") && line.values.count("--max")) throw UsageError{"--all and --max exclude each other"};
  // --all means no practical limit (INT_MAX steps); --max accepts the same range.
  const int maxSteps = line.flags.count("--all")    ? INT_MAX
                       : line.values.count("--max") ? ParseCount("--max", line.values.at("--max"), INT_MAX)
                                                    : kDefaultMaxSteps;
  const std::string storyName = EnterStory(line.storyDir);
  if (!StoryFileReadable()) return kExitFailure;
  // The folder is made only after the story opened and its file proved readable, so a failed run
  // leaves no empty output folder behind.
  CreateOutDir(out);
  const Preview::PagesRun run = Preview::WritePages(out, storyName, maxSteps);
  // Only steps that composed a page image count as pages; every record's boxes count, imaged or
  // not.
  int pages = 0, boxes = 0;
  for (const auto& record : run.records) {
    pages += record.image ? 1 : 0;
    boxes += static_cast<int>(record.boxes.size());
  }
  std::cout << run.records.size() << " steps, " << pages << " pages, " << boxes
            << " boxes: " << Preview::TerminalText((out / "index.html").string()) << "\n";
  // Reaching the step limit is not a failure: the exit status stays 0 and only this note goes to
  // standard error.
  if (run.pagesLeftOut > 0) {
    Say("stopped after " + std::to_string(run.records.size()) + " steps; " + std::to_string(run.pagesLeftOut) +
        " more pages of the story were left out (--max N or --all writes more)");
  }
  return kExitOk;
}

int RunFrames(const std::vector<std::string>& args) {
  CommandLine line = ParseOptions("frames", args, {"--seed", "--count", "--out"}, {"--each"});
  if (line.help) {
    std::cout << kFramesHelp;
    return kExitOk;
  }
  // The seed and count are validated before the story is entered, so a bad number never touches
  // the story.
  const std::uint32_t seed = ParseSeed(Required(line, "--seed"));
  const int count = ParseCount("--count", Required(line, "--count"), kMaxFrameCount);
  const fs::path out = PrepareOutDir(Required(line, "--out"));
  // The name is not used here; the call is made for its effect of opening the story.
  EnterStory(line.storyDir);
  if (!StoryFileReadable()) return kExitFailure;
  CreateOutDir(out);
  // Boxes shown at start-up are reported on standard error but do not change the exit status.
  for (const Preview::ShownBox& box : Preview::WriteFrames(seed, count, line.flags.count("--each") > 0, out)) {
    Say(std::string("start-up showed ") + (box.error ? "an error box" : "a message box") + " (" + box.caption +
        "): " + box.text);
  }
  return kExitOk;
}

int RunCheck(const std::vector<std::string>& args) {
  // Check takes no options beyond help and a story. It skips StoryFileReadable because an
  // unreadable story file is one of the problems CheckStory itself lists.
  CommandLine line = ParseOptions("check", args, {}, {});
  if (line.help) {
    std::cout << kCheckHelp;
    return kExitOk;
  }
  EnterStory(line.storyDir);
  const std::vector<std::string> problems = Preview::CheckStory();
  for (const std::string& problem : problems) std::cout << Preview::TerminalText(problem) << "\n";
  return problems.empty() ? kExitOk : kExitFailure;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{"no command given"};
  const std::string& command = args[0];
  // Help words are recognized only in the command position; "pages --help" reaches RunPages
  // instead.
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kProgramHelp;
    return kExitOk;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "pages") return RunPages(rest);
  if (command == "frames") return RunFrames(rest);
  if (command == "check") return RunCheck(rest);
  throw UsageError{"unknown command '" + command + "'"};
}

}  // namespace

int main(int argc, char** argv) {
  // This runs before any argument is read or any story is opened.
  Host::RestrictLibrarySearch();
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return Run(args);
  } catch (const UsageError& error) {
    Say(error.message);
    std::fputs("Run 'vestrel-preview --help' for usage.\n", stderr);
    return kExitUsage;
  } catch (const StoryError& error) {
    Say(error.message);
    return kExitUsage;
  } catch (const std::exception& error) {
    Say(Preview::ErrorText(error));
    return kExitFailure;
  }
}
