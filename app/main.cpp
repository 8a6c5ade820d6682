// app/main.cpp -- the player's entry: binds the MIDI library, opens the main window, runs the loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "app/UnitForm.h"
#include "clock/MyTime.h"
#include "host/CodePage.h"
#include "host/Library.h"
#include "runtime/Application.h"
#include "runtime/WindowBackend.h"
#include "sound/MyMidi.h"

namespace {

constexpr int kExitCannotStart = 2;
constexpr int kExitApplicationError = 1;

constexpr const char* kUsage =
    "Usage: vestrel [--help | --version]\n"
    "\n"
    "Plays the story in dat/ of the current folder: dat/story.txt and the pictures it names.\n"
    "A click shows the next page; the click after the last page ends the program.\n"
    "Exit status: 0 when the story ends or the window is closed, 1 for an error no handler\n"
    "caught, 2 when the player cannot start (no MIDI library, an unknown argument).\n";

// The player reads no command line; it answers only --help and --version. Returns the exit
// code when the program should end at once, -1 to play.
int AnswerArguments(int argc, char** argv) {
  if (argc < 2) return -1;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::puts("vestrel " VESTREL_VERSION);
    return 0;
  }
  std::fprintf(stderr, "vestrel: unknown argument '%s': the player takes none (see vestrel --help)\n", argv[1]);
  return kExitCannotStart;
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
  if (int answered = AnswerArguments(argc, argv); answered >= 0) return answered;
  int code = 0;
  try {
    {
      UnitForm::TFormMain form;
      // The player cannot start without its MIDI library; say so before any window opens.
      const auto midiLoaded = [] {
        if (MyMidi::MidiLoad()) return true;
        Runtime::ShowMessageBox(Host::Cp932(MyMidi::LoadError()), Runtime::Title());
        return false;
      };
      if (!Runtime::StartApplication(Runtime::CreateWindowBackend(), UnitForm::kApplicationTitle, form, midiLoaded)) {
        Runtime::FinalizeApplication();
        return kExitCannotStart;
      }
      code = Runtime::Run();
    }
    // The units let go of their state in the reverse order of start-up.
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

// The code leaves through exit, not a return from main: in the web build main has been suspended
// and resumed, and a return from it no longer reaches the page.
int main(int argc, char** argv) { std::exit(Play(argc, argv)); }
