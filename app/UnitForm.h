// app/UnitForm.h -- the main window TFormMain: start-up and shut-down order, input handlers.
#pragma once

#include "host/Application.h"

namespace UnitForm {

// The application's title, which the main window's caption starts from.
inline constexpr const char* kApplicationTitle = "Vestrel";

class TFormMain : public Host::TForm {
 public:
  // Seeds the generator, sizes and centres the window, starts the frame loop, prepares the sound
  // hooks, registers the frame callback, shows the picture area and the first page.
  void FormCreate() override;
  // Frees the stage surfaces, then the wave and MIDI hooks.
  void FormDestroy() override;
  // WM_FRAMELOOP enters the frame loop; other messages are left alone.
  void WndProc(unsigned message) override;
  // Drops Alt and F10, so the window never enters keyboard menu mode.
  void FormShortCut(int key, int shift, bool& handled) override;
  // Every mouse button, anywhere in the picture, advances the story.
  void PntMainMouseDown(Host::MouseButton button, int shift, int x, int y) override;
  // Caption := the frame count with "fps", or empty to blank it, as SampleFrameRate says. Part of
  // the window's published interface; the player itself does not call it.
  void showFPS();
};

// Puts the panel at 0, 0, 600 x 400, then shows or hides it.
void ShowPage(Host::TPanel& panel, bool visible);

}  // namespace UnitForm
