// app/main.cpp -- the player's entry: binds the MIDI library, opens the main window, runs the loop.
#include <cstdio>
#include <exception>
#include <memory>

#include "app/UnitForm.h"
#include "clock/MyTime.h"
#include "host/Application.h"
#include "host/CodePage.h"
#include "host/WindowBackend.h"
#include "sound/MyMidi.h"

namespace {

constexpr int kExitMissingLibrary = 2;
constexpr int kExitApplicationError = 1;

// An exception no handler caught: a task-modal box (which also leaves its line on standard
// error), then the program ends with code 1.
int ReportApplicationError(const char* message) {
  try {
    Host::CurrentBackend().ShowMessageBox(Host::Cp932(message), Host::Cp932("アプリケーション エラー"),
                                          Host::BoxKind::Error);
  } catch (...) {
    // No backend to show it: standard error is all there is.
    std::fprintf(stderr, "vestrel: %s\n", message);
  }
  return kExitApplicationError;
}

}  // namespace

int main() {
  int code = 0;
  try {
    Host::InitializeApplication(Host::CreateWindowBackend());
    Host::SetTitle("Vestrel");
    // The player cannot start without its MIDI library; say so before any window opens.
    if (!MyMidi::MidiLoad()) {
      Host::ShowMessageBox(Host::Cp932(MyMidi::LoadError()), Host::Title());
      Host::FinalizeApplication();
      return kExitMissingLibrary;
    }
    {
      UnitForm::TFormMain form;
      Host::CreateForm(form);
      code = Host::Run();
    }
    // The units let go of their state in the reverse order of start-up.
    MyMidi::MidiUnload();
    MyTime::ResetMyTime();
    Host::FinalizeApplication();
  } catch (const std::exception& error) {
    code = ReportApplicationError(error.what());
  } catch (...) {
    code = ReportApplicationError("unknown error");
  }
  return code;
}
