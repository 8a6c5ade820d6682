// app/main.cpp -- the player's entry: binds the MIDI library, opens the main window, runs the loop.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/UnitForm.h"
#include "clock/MyTime.h"
#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Files.h"
#include "host/Library.h"
#include "host/Paths.h"
#include "host/State.h"
#include "reader/UnitAloud.h"
#include "reader/UnitBookmark.h"
#include "opening/UnitOpen.h"
#include "runtime/Application.h"
#include "runtime/WindowBackend.h"
#include "script/MyScript.h"
#include "sound/MyMidi.h"
#include "story/UnitStory.h"

namespace {

constexpr int kExitCannotStart = 2;
constexpr int kExitApplicationError = 1;

// What --help says; the desktop's scale and the state folder as this platform finds them.
std::string Usage() {
  return std::string(
             "Usage: vestrel [--scale N] [--fullscreen] [--continue | --page N] [STORY]\n"
             "       vestrel --help | --version\n"
             "\n"
             "Plays a story: dat/story.txt and the pictures it names. STORY is the story's folder (the one\n"
             "that holds dat/, or dat/ itself) or a .zip or .lzh archive of one (dat/ at its top or in one\n"
             "folder); without it, the story in dat/ of the current folder.\n"
             "A click shows the next page; the click after the last page ends the program.\n"
             "\n"
             "A story you stopped in asks, when you open it again, whether to continue where you stopped.\n"
             "\n"
             "  --continue    start where you stopped, without asking: the page after the last one you turned\n"
             "  --page N      start at page N, without asking\n"
             "  --scale N     show each pixel of the picture as N x N pixels of the screen (default: the\n"
             "                desktop's scale; either as far as the screen holds it)\n"
             "  --fullscreen  start fullscreen: the picture as large as the screen holds it, on black\n"
             "\n"
             "Keys and the wheel:\n"
             "  Space, Enter, Right, Page Down, wheel down   the next page (as a click; a flick of the wheel\n"
             "                                               turns one page)\n"
             "  Left, Page Up, Backspace                     the page before\n"
             "  Up, H, wheel up                              the story so far (Up, Down, Page Up, Page Down\n"
             "                                               and the wheel scroll it; Escape, H or a click\n"
             "                                               beside the text closes it; a click on a page's\n"
             "                                               text, or Left and Right to choose a page and\n"
             "                                               Enter, goes back to that page)\n"
             "  A                                            pages turn by themselves (a click or a key stops them)\n"
             "  V                                            read each page aloud\n"
             "  F11, Alt+Enter                               fullscreen or the window (in fullscreen a click\n"
             "                                               anywhere shows the next page)\n"
             "\n"
             "The desktop's scale comes from ") +
         Runtime::DesktopScaleRule() +
         ".\n"
         "Your place in each story is kept in " +
         Host::StateFolderRule() +
         ".\n"
         "Exit status: 0 when the story ends or the window is closed, 1 for an error no handler\n"
         "caught, 2 when the player cannot start (no MIDI library, a story that cannot be opened, an\n"
         "unknown argument).\n";
}

// What the command line asks for.
struct Options {
  std::optional<std::string> story;  // a file-system path
  bool continueReading = false;
  bool pageGiven = false;
  int startPage = 1;
  Runtime::Presentation presentation;
};

// A whole number from 1 to most, the value of an option, read into value; false when it is none.
bool ReadCount(const std::string& text, int most, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && value >= 1 && value <= most;
}

// Reads the command line into options. Returns the exit code when the program should end at once
// (--help, --version, a wrong argument), -1 to play.
int ReadArguments(const std::vector<std::string>& arguments, Options& options) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      if (options.story) {
        std::fprintf(stderr, "vestrel: one story at a time: '%s' and '%s' (see vestrel --help)\n",
                     options.story->c_str(), argument.c_str());
        return kExitCannotStart;
      }
      options.story = argument;
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      std::fputs(Usage().c_str(), stdout);
      return 0;
    } else if (argument == "--version") {
      std::puts("vestrel " VESTREL_VERSION);
      return 0;
    } else if (argument == "--continue") {
      options.continueReading = true;
    } else if (argument == "--page") {
      const std::string value = i + 1 < arguments.size() ? arguments[++i] : std::string();
      if (!ReadCount(value, INT_MAX, options.startPage)) {
        std::fprintf(stderr, "vestrel: --page needs a page number from 1, not '%s'\n", value.c_str());
        return kExitCannotStart;
      }
      options.pageGiven = true;
    } else if (argument == "--scale") {
      const std::string value = i + 1 < arguments.size() ? arguments[++i] : std::string();
      if (!ReadCount(value, Runtime::kMaxScale, options.presentation.scale)) {
        std::fprintf(stderr, "vestrel: --scale needs a whole number from 1 to %d, not '%s'\n", Runtime::kMaxScale, value.c_str());
        return kExitCannotStart;
      }
    } else if (argument == "--fullscreen") {
      options.presentation.fullscreen = true;
    } else {
      std::fprintf(stderr, "vestrel: unknown argument '%s' (see vestrel --help)\n", argument.c_str());
      return kExitCannotStart;
    }
  }
  if (options.continueReading && options.pageGiven) {
    std::fputs("vestrel: --continue and --page exclude each other\n", stderr);
    return kExitCannotStart;
  }
  return -1;
}

// An exception no handler caught: the runtime's application error box, then the program ends
// with code 1.
int ReportApplicationError(const char* message) {
  Runtime::ShowApplicationError(message);
  return kExitApplicationError;
}

// Plays the story; returns the exit code.
int Play(int argc, char** argv) {
  Host::RestrictLibrarySearch();
  Options options;
  if (int answered = ReadArguments(Host::ProgramArguments(argc, argv), options); answered >= 0) return answered;
  int code = 0;
  try {
    {
      UnitForm::TFormMain form;
      // Before any window opens: the story (first, since on Windows the MIDI library is the one in
      // its dat folder), then the MIDI library, without which the player cannot start either.
      const auto ready = [&options] {
        if (options.story) {
          try {
            UnitOpen::OpenStory(*options.story, true);
          } catch (const UnitOpen::StoryOpenError& error) {
            Runtime::ShowMessageBox(Host::Cp932(error.what()), Runtime::Title());
            return false;
          }
        }
        if (!MyMidi::MidiLoad()) {
          Runtime::ShowMessageBox(Host::Cp932(MyMidi::LoadError()), Runtime::Title());
          return false;
        }
        Runtime::SetPresentation(options.presentation);
        // A story whose place is kept asks where to start, unless the command line says.
        using UnitBookmark::Reopening;
        UnitBookmark::KeepPlacesIn(Host::StateFolder(),
                                   options.continueReading ? Reopening::continueThere
                                   : options.pageGiven     ? Reopening::asGiven
                                                           : Reopening::ask,
                                   Host::StateFolderMissing());
        UnitStory::SetStartPage(options.startPage);
        return true;
      };
      if (!Runtime::StartApplication(Runtime::CreateWindowBackend(), UnitForm::kApplicationTitle, form, ready)) {
        Runtime::FinalizeApplication();
        return kExitCannotStart;
      }
      code = Runtime::Run();
    }
    // The units let go of their state in the reverse order of start-up (the speech service, when a
    // page was read aloud, first).
    UnitAloud::ResetAloud();
    MyMidi::MidiUnload();
    MyTime::ResetMyTime();
    Runtime::FinalizeApplication();
  } catch (const std::exception& error) {
    code = ReportApplicationError(error.what());
  } catch (...) {
    code = ReportApplicationError("unknown error");
  }
  return code;
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {
// The page's path of the story's script, as VestrelOpenStory found it.
std::string storyScriptPath;
}  // namespace

// For the web page, before main: finds the story among the files the page hands the player and
// mounts it, which the player then reads as the story in dat/ of the current folder. "" once
// mounted, else the reason the page words (UnitOpen::OpenPageStory's).
extern "C" const char* VestrelOpenStory() {
  static std::string failure;
  failure = UnitOpen::OpenPageStory(storyScriptPath);
  return failure.c_str();
}

// For the web page, after VestrelOpenStory: the page's path of the story's script, which the page
// reads early for the pieces of the face its text likely needs.
extern "C" const char* VestrelStoryScript() { return storyScriptPath.c_str(); }

// For the web page, before main: the pictures the story's script names, as files below the story
// folder ("dat/海.bmp", UTF-8), one a line; "" when there is no script or it cannot be read. The page
// keeps a published folder offline by them, as a server lists no folder.
extern "C" const char* VestrelStoryPictures() {
  static std::string paths;
  paths.clear();
  try {
    MyScript::LoadScriptText(Host::ReadTextFile("dat\\story.txt"), false);
    for (const std::string& name : UnitStory::UpcomingPictures(INT_MAX)) {
      std::string path = Host::Utf8FromCp932(UnitBmp::PicturePath(name));
      std::replace(path.begin(), path.end(), '\\', '/');
      paths += path + "\n";
    }
  } catch (const std::exception&) {
    paths.clear();
  }
  MyScript::ResetScript();
  return paths.c_str();
}

// For the web page, before main: the key of the story in dat/ of the current folder (the one its
// place is kept under), "" when it has none. Valid until the next call.
extern "C" const char* VestrelStoryKey() {
  static std::string key;
  key = UnitBookmark::StoryKey();
  return key.c_str();
}
#endif

// The code leaves through exit, not a return from main: in the web build main has been suspended
// and resumed, and a return from it no longer reaches the page.
int main(int argc, char** argv) { std::exit(Play(argc, argv)); }
