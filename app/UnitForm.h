// app/UnitForm.h -- the main window TFormMain: start-up and shut-down order, input handlers.
#pragma once

#include "host/Application.h"

namespace UnitForm {

class TFormMain : public Host::TForm {
 public:
  void FormCreate() override;
  void FormDestroy() override;
  void WndProc(unsigned message) override;
  void FormShortCut(int key, int shift, bool& handled) override;
  void PntMainMouseDown(Host::MouseButton button, int shift, int x, int y) override;
  void showFPS();
};

}  // namespace UnitForm
