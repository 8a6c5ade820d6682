// runtime/sdl/QuestionBox.cpp -- a yes-or-no question in a box the player draws itself. SDL's own
// boxes on X11 draw with X core fonts, whose Latin face is a small bitmap beside large kanji, know
// nothing of the desktop's scale, and take no Tab or arrows.
#include "runtime/sdl/QuestionBox.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "host/CodePage.h"
#include "host/Text.h"
#include "image/Bitmap.h"

namespace Runtime {
namespace {

// Sizes at scale 1, in screen pixels (text in points).
constexpr int kTextPoints = 12;
// Spacing at scale 1; LayOut and Draw multiply each of these by the layout's scale.
constexpr int kMargin = 16, kLineGap = 4, kButtonsAbove = 16, kButtonPadding = 16, kButtonGap = 10;
constexpr int kButtonMinWidth = 96, kButtonHeight = 30, kMaxTextWidth = 520;
const Image::TColor kFace = Image::RGB(240, 240, 240);
const Image::TColor kInk = Image::RGB(0, 0, 0);
const Image::TColor kButtonFace = Image::RGB(255, 255, 255);
const Image::TColor kButtonFrame = Image::RGB(160, 160, 160);
const Image::TColor kChosenFrame = Image::RGB(0, 90, 200);

// Indices into the labels, buttons and button-width arrays, and the values that chosen and pressed
// hold.
constexpr int kYes = 0, kNo = 1;

// Everything Draw and ButtonAt need, worked out once for a scale by LayOut; width and height are
// the window's client size.
struct Layout {
  int scale = 1;
  Image::TFont font;
  int lineHeight = 0;
  std::vector<std::string> lines;  // code page 932, each as wide as the box takes
  std::array<std::string, 2> labels;
  std::array<SDL_Rect, 2> buttons{};
  int width = 0, height = 0;
};

// The text's lines, each broken where it is wider than width: after the last space that fits, else
// after the last character that fits.
std::vector<std::string> Wrapped(const Image::TFont& font, const std::string& text, int width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The test is start <= size, so text ending in "\n" still yields a final empty line, and empty
  // text yields one empty line.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string rest = text.substr(start, end - start);
    while (Host::TextWidth(font, rest, width) > width) {
      std::size_t fits = 0, space = 0;
      for (std::size_t at = 0; at < rest.size();) {
        const std::size_t next = at + Host::CharacterLength(rest, at);
        // Measures the prefix through this character; the first character that overflows stops the
        // scan, so fits ends as the byte length that fits.
        if (Host::TextWidth(font, std::string_view(rest).substr(0, next), width) > width) break;
        if (rest[at] == ' ') space = at;
        at = next;
        fits = at;
      }
      // The last space is preferred and is dropped along with the break; with no space, or one
      // only at byte 0, the cut falls after what fits, at least one character, so the loop
      // advances even when a single character is wider than width. For example, if only "ab c" of
      // "ab cd" fits, the line is "ab" and "cd" remains.
      const std::size_t cut = space > 0 ? space : std::max<std::size_t>(fits, Host::CharacterLength(rest, 0));
      lines.push_back(rest.substr(0, cut));
      rest.erase(0, cut + (space > 0 ? 1 : 0));
    }
    lines.push_back(rest);
    start = end + 1;
  }
  return lines;
}

Layout LayOut(const std::string& question, int scale) {
  Layout layout;
  layout.scale = scale;
  // At scale 1 the points are 12, and at scale 2 they are 24.
  layout.font.size = kTextPoints * scale;
  layout.font.color = kInk;
  layout.lineHeight = Host::CharacterHeight(layout.font.size);
  layout.labels = {Host::Cp932("はい / Yes"), Host::Cp932("いいえ / No")};
  layout.lines = Wrapped(layout.font, question, kMaxTextWidth * scale);
  int textWidth = 0;
  for (const std::string& line : layout.lines) textWidth = std::max(textWidth, Host::TextWidth(layout.font, line));
  std::array<int, 2> buttonWidths{};
  for (int i : {kYes, kNo}) {
    // A button is its label plus padding on both sides, but never narrower than 96 pixels at scale
    // 1.
    buttonWidths[i] = std::max(Host::TextWidth(layout.font, layout.labels[i]) + 2 * kButtonPadding * scale,
                               kButtonMinWidth * scale);
  }
  const int buttonsWidth = buttonWidths[kYes] + kButtonGap * scale + buttonWidths[kNo];
  // Whichever is wider, the widest text line or the button row, plus a margin on each side.
  layout.width = std::max(textWidth, buttonsWidth) + 2 * kMargin * scale;
  // Every line, the last included, takes its height plus a gap.
  const int textHeight = static_cast<int>(layout.lines.size()) * (layout.lineHeight + kLineGap * scale);
  const int buttonTop = kMargin * scale + textHeight + kButtonsAbove * scale;
  // The buttons at the bottom right, Yes first.
  int left = layout.width - kMargin * scale - buttonsWidth;
  // Right-aligned row: at scale 1, with text 300 wide and both buttons 96, buttonsWidth is 202,
  // width is 332 and left starts at 114, so Yes spans 114 to 210 and No spans 220 to 316.
  for (int i : {kYes, kNo}) {
    layout.buttons[i] = {left, buttonTop, buttonWidths[i], kButtonHeight * scale};
    left += buttonWidths[i] + kButtonGap * scale;
  }
  // Below the buttons comes a bottom margin of the same size as the other margins.
  layout.height = buttonTop + kButtonHeight * scale + kMargin * scale;
  return layout;
}

void FillRect(Image::TBitmap& bitmap, const SDL_Rect& rect, Image::TColor color) {
  // TColor holds red in the low byte, green in the next and blue in the third; the bitmap rows
  // take three bytes a pixel, written blue, green, red.
  const std::uint8_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  // Clipped to the bitmap, so a rectangle partly outside is cut and one wholly outside writes
  // nothing.
  for (int y = std::max(0, rect.y); y < std::min(bitmap.Height(), rect.y + rect.h); ++y) {
    std::uint8_t* row = Image::RowAddress(bitmap, y);
    for (int x = std::max(0, rect.x); x < std::min(bitmap.Width(), rect.x + rect.w); ++x) {
      row[3 * x] = b;
      row[3 * x + 1] = g;
      row[3 * x + 2] = r;
    }
  }
}

// Draws the box into the window, the chosen button framed in the colour of a focus.
void Draw(const Layout& layout, int chosen, SDL_Window* window) {
  const int s = layout.scale;
  Image::TBitmap canvas;
  canvas.SetSize(layout.width, layout.height);
  // The face fills the whole canvas first; text and buttons are drawn over it.
  FillRect(canvas, {0, 0, layout.width, layout.height}, kFace);
  canvas.Font() = layout.font;
  // The brush colour is set to the colour beneath the text, the face here and the button face for
  // the labels.
  canvas.SetBrushColor(kFace);
  int y = kMargin * s;
  for (const std::string& line : layout.lines) {
    Host::PutText(canvas, kMargin * s, y, line);
    y += layout.lineHeight + kLineGap * s;
  }
  for (int i : {kYes, kNo}) {
    const SDL_Rect& button = layout.buttons[i];
    // The chosen button gets a frame twice as thick: the whole rectangle takes the frame colour,
    // then an inset of frame pixels takes the button face.
    const int frame = (i == chosen ? 2 : 1) * s;
    FillRect(canvas, button, i == chosen ? kChosenFrame : kButtonFrame);
    FillRect(canvas, {button.x + frame, button.y + frame, button.w - 2 * frame, button.h - 2 * frame}, kButtonFace);
    canvas.SetBrushColor(kButtonFace);
    // The label is centred in both directions within its button.
    Host::PutText(canvas, button.x + (button.w - Host::TextWidth(layout.font, layout.labels[i])) / 2,
                  button.y + (button.h - layout.lineHeight) / 2, layout.labels[i]);
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  // A BGR24 surface has the same byte order as the canvas rows, so rows copy over directly and
  // SDL_BlitSurface converts them to the window's format.
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 24, SDL_PIXELFORMAT_BGR24);
  // If either surface is missing, nothing is drawn; SDL_FreeSurface accepts a null surface.
  if (surface == nullptr || pixels == nullptr) {
    SDL_FreeSurface(pixels);
    return;
  }
  // Copied row by row, since the surface's pitch may be wider than width times 3.
  for (int row = 0; row < layout.height; ++row) {
    std::memcpy(static_cast<std::uint8_t*>(pixels->pixels) + static_cast<std::ptrdiff_t>(row) * pixels->pitch,
                Image::RowAddress(canvas, row), static_cast<std::size_t>(layout.width) * 3);
  }
  SDL_BlitSurface(pixels, nullptr, surface, nullptr);
  SDL_FreeSurface(pixels);
  SDL_UpdateWindowSurface(window);
}

// Half-open bounds; -1 when the point lies on neither button.
int ButtonAt(const Layout& layout, int x, int y) {
  for (int i : {kYes, kNo}) {
    const SDL_Rect& button = layout.buttons[i];
    if (x >= button.x && x < button.x + button.w && y >= button.y && y < button.y + button.h) return i;
  }
  return -1;
}

// Input types dropped when they are meant for another window, so they never reach the main window
// after the box.
bool IsInput(Uint32 type) {
  return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT || type == SDL_MOUSEMOTION ||
         type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP || type == SDL_MOUSEWHEEL;
}

// The window an event is for (0 for none).
Uint32 WindowOf(const SDL_Event& event) {
  // The 0 for other types sends those events down the other-window path in the loop.
  switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    default: return 0;
  }
}

}  // namespace

Answer AskInQuestionBox(const std::string& question, const std::string& caption, int scale, SDL_Window* parent) {
  SDL_Rect screen{0, 0, 640, 480};
  // Only display 0's usable bounds are consulted; on failure, 640 by 480 is assumed.
  if (SDL_GetDisplayUsableBounds(0, &screen) != 0) screen = {0, 0, 640, 480};
  // Starts at scale 1 or more, and the loop that follows steps down one at a time until the box
  // fits; at scale 1 it is kept even when too large.
  Layout layout = LayOut(question, std::max(1, scale));
  while (layout.scale > 1 && (layout.width > screen.w || layout.height > screen.h)) layout = LayOut(question, layout.scale - 1);
  // Created hidden, so it is made modal for the parent before it shows.
  SDL_Window* window = SDL_CreateWindow(Host::Utf8FromCp932(caption).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        layout.width, layout.height, SDL_WINDOW_HIDDEN);
  if (window == nullptr) return Answer::none;
  if (parent != nullptr) SDL_SetWindowModalFor(window, parent);
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  const Uint32 id = SDL_GetWindowID(window);
  int chosen = kYes;  // Yes is the default: Return continues
  int pressed = -1;   // the button a mouse button went down on
  std::vector<SDL_Event> others;  // events for other windows, handed back once the box is gone
  Answer answer = Answer::none;
  Draw(layout, chosen, window);
  while (answer == Answer::none) {
    SDL_Event event;
    // A zero return is an error; the loop ends with the answer still none, which the caller
    // reports.
    if (SDL_WaitEvent(&event) == 0) break;
    // A quit request answers No and is held so that it is pushed back for the main loop
    // afterwards.
    if (event.type == SDL_QUIT) {
      others.push_back(event);
      answer = Answer::no;
      break;
    }
    // This covers events for other windows and those without one (WindowOf gives 0): input is
    // dropped, which includes SDL_TEXTINPUT, and the rest is held.
    if (WindowOf(event) != id) {
      if (!IsInput(event.type)) others.push_back(event);
      continue;
    }
    // The choice is recorded here so that a redraw happens only when it changes.
    const int before = chosen;
    if (event.type == SDL_WINDOWEVENT) {
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) answer = Answer::no;
      // The window may have lost its contents, so it is drawn again with the same choice.
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Draw(layout, chosen, window);
    } else if (event.type == SDL_KEYDOWN) {
      const SDL_Keycode key = event.key.keysym.sym;
      if (key == SDLK_TAB) {
        chosen = chosen == kYes ? kNo : kYes;  // of two buttons, the other either way
      } else if (key == SDLK_LEFT || key == SDLK_UP) {
        chosen = kYes;
      } else if (key == SDLK_RIGHT || key == SDLK_DOWN) {
        chosen = kNo;
      } else if (key == SDLK_SPACE || key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        answer = chosen == kYes ? Answer::yes : Answer::no;
      } else if (key == SDLK_ESCAPE) {
        answer = Answer::no;
      }
    } else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
      // Records the button a left press lands on; a press elsewhere sets -1 and leaves chosen
      // unchanged.
      pressed = ButtonAt(layout, event.button.x, event.button.y);
      if (pressed >= 0) chosen = pressed;
    } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
      // A click counts only when the release falls on the button the press began on, so sliding
      // off a button cancels it.
      if (pressed >= 0 && ButtonAt(layout, event.button.x, event.button.y) == pressed) {
        answer = pressed == kYes ? Answer::yes : Answer::no;
      }
      pressed = -1;
    }
    // After an answer, the window is about to be destroyed, so there is no redraw.
    if (chosen != before && answer == Answer::none) Draw(layout, chosen, window);
  }
  SDL_DestroyWindow(window);
  // The held events go back on the queue in the order they arrived, after the window is gone.
  for (SDL_Event& event : others) SDL_PushEvent(&event);
  return answer;
}

}  // namespace Runtime
