// app/UnitForm.cpp -- the main window TFormMain.
#include "app/UnitForm.h"

namespace UnitForm {

void TFormMain::FormCreate() {}
void TFormMain::FormDestroy() {}
void TFormMain::WndProc(unsigned) {}
void TFormMain::FormShortCut(int, int, bool&) {}
void TFormMain::PntMainMouseDown(Host::MouseButton, int, int, int) {}
void TFormMain::showFPS() {}

}  // namespace UnitForm
