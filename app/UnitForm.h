// app/UnitForm.h -- the main window TFormMain: start-up and shut-down order, input handlers.
#pragma once

#include "runtime/Application.h"

namespace UnitForm {

// The application's title, which the main window's caption starts from.
inline constexpr const char* kApplicationTitle = "Vestrel";

class TFormMain : public Runtime::TForm {
 public:
  // Start-up, in this order: (1) SeedRandom; (2) client size 600 x 400; (3) the outer window
  // centred on the screen; (4) StartFrameLoop; (5) MidiInit; (6) WaveInit; (7) RenderFrame in
  // timer slot 0 every 100 ms (kept disarmed while the reader asks for still pictures), and the
  // reader's keys, the wheel and the window's controls to UnitReading (Runtime::ListenForReader);
  // (8) ShowPage; (9) CreateStageSurfaces; (10) LoadStory, and the reader's place in it (UnitBookmark::OpenPlace,
  // which may ask whether to continue there); (11) ShowStartPage: AdvanceStory for the first page,
  // or the story brought to its start page. An exception skips the steps after it (the runtime's
  // error box shows it). With still pictures, the page reached is shown at once
  // (UnitReading::ShowStillPage) however steps 10 and 11 end.
  void FormCreate() override;
  // Frees the stage surfaces, then the wave and MIDI hooks.
  void FormDestroy() override;
  // WM_FRAMELOOP enters the frame loop; other messages are left alone.
  void WndProc(unsigned message) override;
  // Drops Alt and F10, so the window never enters keyboard menu mode.
  void FormShortCut(int key, int shift, bool& handled) override;
  // Every mouse button, anywhere in the picture, turns the page (UnitReading::Click: in the story so
  // far it goes to the page clicked or closes it, and it stops pages turning by themselves, first).
  void PntMainMouseDown(Runtime::MouseButton button, int shift, int x, int y) override;
  // Still pictures on: the frames stop (slot 0 disarmed, so the loop waits for input) and the page
  // shows at once. Off: the frames go on from there, every 100 ms.
  void FormStillPicturesChanged() override;
  // A story (folder or archive) dropped on the window starts in a new player process, and this one
  // ends as a close ends it; when the new one cannot start, a box says why and this one goes on.
  void FormDropFile(const std::string& nativePath) override;
  // Caption := the frame count with "fps", or empty to blank it, as SampleFrameRate says. Part of
  // the window's published interface; the player itself does not call it.
  void showFPS();
};

// Puts the panel at 0, 0, 600 x 400, then shows or hides it.
void ShowPage(Runtime::TPanel& panel, bool visible);

}  // namespace UnitForm
