// runtime/web/WebBackend.cpp -- the browser window backend: the paint box is a canvas of the picture's
// size, input comes from pointer, touch and key events, boxes are in-page modal dialogs, each shown
// page's lines go to the page (its live region), so does the story so far (the page's own view of
// it) and the question whether to continue a story (the page's own screen), and the reader's
// still-pictures choice, the pace of pages turning by themselves and whether the page's controls
// cover the picture come from it. The frame loop, the boxes and the question block as on the desktop:
// a wait suspends the program (ASYNCIFY) until input arrives or time is up. The page side of each call
// is in WebWindow.js, which learns what it must know of the program (sizes, the event record, key
// codes, what the reader's input does) from PageFacts at create.
#include "runtime/WindowBackend.h"

#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/CodePage.h"
#include "host/Text.h"
#include "runtime/FormLayout.h"
#include "runtime/Presentation.h"
#include "runtime/ReaderInput.h"

// clang-format off
EM_JS(void, WebWindowCreate, (const char* caption, const char* facts), {
  Module.webWindow.create(UTF8ToString(caption), JSON.parse(UTF8ToString(facts)));
});
EM_JS(void, WebWindowSetTitle, (const char* caption), { Module.webWindow.setTitle(UTF8ToString(caption)); });
EM_JS(int, WebWindowPoll, (int* event), { return Module.webWindow.poll(event); });
EM_ASYNC_JS(void, WebWindowWait, (double timeoutMs), { await Module.webWindow.wait(timeoutMs); });
EM_ASYNC_JS(void, WebWindowBox, (const char* text, const char* caption, int error), {
  await Module.webWindow.box(UTF8ToString(text), UTF8ToString(caption), error !== 0);
});
EM_ASYNC_JS(int, WebWindowAskToContinue, (int page), { return (await Module.webWindow.askToContinue(page)) ? 1 : 0; });
EM_JS(void, WebWindowFill, (int grey), { Module.webWindow.fill(grey); });
EM_JS(int, WebWindowStill, (), { return Module.webWindow.still() ? 1 : 0; });
EM_JS(int, WebWindowCovered, (), { return Module.webWindow.covered() ? 1 : 0; });
EM_JS(int, WebWindowAutoPace, (), { return Module.webWindow.autoPace(); });
EM_JS(int, WebWindowPageBeingRead, (), { return Module.webWindow.pageBeingRead() ? 1 : 0; });
EM_JS(void, WebWindowAutoTurning, (int on), { Module.webWindow.autoTurning(on !== 0); });
EM_JS(void, WebWindowWebPageAction, (const char* action), { Module.webWindow.webPageAction(UTF8ToString(action)); });
EM_JS(void, WebWindowStoryPageShown, (int page, const char* const* lines, int count), {
  const text = [];
  for (let i = 0; i < count; i += 1) text.push(UTF8ToString(HEAPU32[(lines >> 2) + i]));
  Module.webWindow.storyPageShown(page, text);
});
EM_JS(void, WebWindowStorySoFar, (int first, const int* lineCounts, int pageCount, const char* const* lines), {
  const pages = [];
  let line = 0;
  for (let i = 0; i < pageCount; i += 1) {
    const text = [];
    for (let j = 0; j < HEAP32[(lineCounts >> 2) + i]; j += 1, line += 1) text.push(UTF8ToString(HEAPU32[(lines >> 2) + line]));
    pages.push({ page: first + i, lines: text });
  }
  Module.webWindow.storySoFar(first, pages);
});
EM_JS(void, WebWindowPresent, (const std::uint8_t* rgba, int x, int y, int width, int height), {
  Module.webWindow.present(rgba, x, y, width, height);
});
// clang-format on

namespace Runtime {
namespace {

// The fields of an input event as WebWindow.js writes them, in this order (PageFacts names them).
enum EventField {
  kType, kButton, kShift, kX, kY, kKey, kRepeat, kReader, kNotches, kAction, kPage, kDirection, kFieldCount
};
constexpr const char* kFieldNames[kFieldCount] = {"type",   "button", "shift",   "x",      "y",    "key",
                                                  "repeat", "reader", "notches", "action", "page", "swipe"};
enum EventType {
  kMouseDown = 1, kKeyDown = 2, kStillPicturesChanged = 3, kWheel = 4, kReaderAction = 5, kSwipe = 6,
  kPictureCoveredChanged = 7
};
constexpr ReaderAction kLastAction = ReaderAction::goToPage;

// The virtual-key codes of the keys the page reports, by KeyboardEvent.code; letters, digits and
// function keys follow the rules in PageFacts.
struct NamedKey {
  const char* code;
  int key;
};
constexpr NamedKey kNamedKeys[] = {
    {"AltLeft", VK_MENU},      {"AltRight", VK_MENU},       {"ShiftLeft", VK_SHIFT}, {"ShiftRight", VK_SHIFT},
    {"ControlLeft", VK_CONTROL}, {"ControlRight", VK_CONTROL}, {"Enter", VK_RETURN},  {"NumpadEnter", VK_RETURN},
    {"Escape", VK_ESCAPE},     {"Space", VK_SPACE},         {"Tab", VK_TAB},         {"Backspace", VK_BACK},
    {"ArrowLeft", VK_LEFT},    {"ArrowUp", VK_UP},          {"ArrowRight", VK_RIGHT}, {"ArrowDown", VK_DOWN},
    {"PageUp", VK_PRIOR},      {"PageDown", VK_NEXT},       {"End", VK_END},         {"Home", VK_HOME},
    {"Insert", VK_INSERT},     {"Delete", VK_DELETE},
};
// Windows gives the letter and digit keys their capital ASCII codes, and F1 to F24 consecutive codes.
constexpr int kFunctionKeys = 24;

using Members = std::vector<std::pair<std::string, std::string>>;

// {"name":value,...} of members whose values are JSON already; names need no escaping.
std::string JsonObject(const Members& members) {
  std::string json;
  for (const auto& [name, value] : members) json += (json.empty() ? "{\"" : ",\"") + name + "\":" + value;
  return json.empty() ? "{}" : json + "}";
}

std::string JsonArray(const std::vector<std::string>& values) {
  std::string json;
  for (const std::string& value : values) json += (json.empty() ? "[" : ",") + value;
  return json.empty() ? "[]" : json + "]";
}

std::string Number(int value) { return std::to_string(value); }
std::string Number(MouseButton button) { return std::to_string(static_cast<int>(button)); }
std::string Name(ReaderAction action) { return '"' + std::string(ReaderActionName(action)) + '"'; }

// What each key, turn of the wheel and press does in a mode, as KeyAction, WheelAction and PressAction
// answer it, for the page's own views that take the same input (its story so far): a key by
// "code shift repeat" (its shift state as ShiftFlags) to its action's name, only those that have one;
// the wheel turned down and up; a press. F11 and Alt+Enter are left out: fullscreen is the page's.
std::string ActionsOf(ReaderMode mode) {
  Members keys;
  constexpr int kShiftStates = ssShift | ssAlt | ssCtrl;
  for (int key = 0; key < 256; ++key) {
    for (int shift = 0; shift <= kShiftStates; ++shift) {
      for (const bool repeat : {false, true}) {
        const ReaderAction action = KeyAction(mode, key, shift, repeat);
        if (action == ReaderAction::none || action == ReaderAction::toggleFullscreen) continue;
        keys.emplace_back(Number(key) + ' ' + Number(shift) + ' ' + Number(repeat ? 1 : 0), Name(action));
      }
    }
  }
  return JsonObject({{"keys", JsonObject(keys)},
                     {"wheelDown", Name(WheelAction(mode, 1))},
                     {"wheelUp", Name(WheelAction(mode, -1))},
                     {"press", Name(PressAction(mode))}});
}

// What WebWindow.js needs of the program, as a JSON object: the picture's size, the height of the
// page text's cell in picture pixels (the page shows the lines beneath a picture too small to read
// them in), the event record (field order, types, shift bits, button numbers), the key codes, the
// keys that enter menu mode, which the browser must not act on either since the program drops them,
// the reader's keys, which the page keeps from the browser while the picture has the focus (but F11:
// the browser's own fullscreen is the page's), the reader's actions by name, what the reader's input
// does in each mode (ActionsOf), the pause that ends a gesture of the wheel, and the paces of pages
// turning by themselves that the page offers (by name, slow to fast, with the one used by default).
std::string PageFacts() {
  std::vector<std::string> fields;
  for (const char* name : kFieldNames) fields.push_back('"' + std::string(name) + '"');
  Members keys;
  for (const NamedKey& key : kNamedKeys) keys.emplace_back(key.code, Number(key.key));
  std::vector<std::string> menuModeKeys;
  for (int key = 0; key < 256; ++key) {
    if (EntersMenuMode(key)) menuModeKeys.push_back(Number(key));
  }
  std::vector<std::string> readerKeys;
  for (const ReaderKey& key : ReaderKeys(ReaderMode::reading)) {
    if (key.action != ReaderAction::toggleFullscreen) readerKeys.push_back(Number(key.key));
  }
  Members actions;
  for (int action = 1; action <= static_cast<int>(kLastAction); ++action) {
    actions.emplace_back(ReaderActionName(static_cast<ReaderAction>(action)), Number(action));
  }
  std::vector<std::string> paces;
  for (const AutoPaceChoice& pace : kAutoPaces) {
    paces.push_back(JsonObject({{"name", '"' + std::string(pace.name) + '"'}, {"milliseconds", Number(pace.milliseconds)}}));
  }
  return JsonObject({
      {"width", Number(kPictureWidth)},
      {"height", Number(kPictureHeight)},
      {"textHeight", Number(Host::CharacterHeight(kTextPoints))},
      {"fields", JsonArray(fields)},
      {"types", JsonObject({{"mouseDown", Number(kMouseDown)}, {"keyDown", Number(kKeyDown)},
                            {"stillPictures", Number(kStillPicturesChanged)}, {"wheel", Number(kWheel)},
                            {"action", Number(kReaderAction)}, {"swipe", Number(kSwipe)},
                            {"pictureCovered", Number(kPictureCoveredChanged)}})},
      {"shift", JsonObject({{"shift", Number(ssShift)}, {"alt", Number(ssAlt)}, {"ctrl", Number(ssCtrl)}})},
      {"buttons", JsonObject({{"left", Number(MouseButton::mbLeft)}, {"right", Number(MouseButton::mbRight)},
                              {"middle", Number(MouseButton::mbMiddle)}, {"other", Number(MouseButton::mbOther)}})},
      {"keys", JsonObject(keys)},
      {"letterA", Number('A')},
      {"digit0", Number('0')},
      {"f1", Number(VK_F1)},
      {"functionKeys", Number(kFunctionKeys)},
      {"menuModeKeys", JsonArray(menuModeKeys)},
      {"readerKeys", JsonArray(readerKeys)},
      {"actions", JsonObject(actions)},
      {"modes", JsonObject({{"reading", ActionsOf(ReaderMode::reading)}, {"history", ActionsOf(ReaderMode::history)}})},
      {"wheelPauseMs", Number(static_cast<int>(kWheelGesturePauseMs))},
      {"autoPaces", JsonArray(paces)},
      {"defaultAutoPace", Number(kDefaultAutoPace)},
  });
}

class WebBackend : public Backend, public ReaderWindow {
 public:
  ReaderWindow& ReaderFeatures() override { return *this; }
  std::uint32_t Milliseconds() override { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now())); }

  bool PollEvent(InputEvent& event) override {
    int fields[kFieldCount] = {};
    if (WebWindowPoll(fields) == 0) return false;
    event = InputEvent();
    switch (fields[kType]) {
      case kMouseDown: event.type = InputEvent::Type::MouseDown; break;
      case kStillPicturesChanged: event.type = InputEvent::Type::StillPicturesChanged; break;
      case kWheel: event.type = InputEvent::Type::Wheel; break;
      case kSwipe: event.type = InputEvent::Type::Swipe; break;
      case kReaderAction: event.type = InputEvent::Type::ReaderAction; break;
      case kPictureCoveredChanged: event.type = InputEvent::Type::PictureCoveredChanged; break;
      default: event.type = InputEvent::Type::KeyDown; break;
    }
    event.notches = fields[kNotches];
    event.page = fields[kPage];
    event.swipe = fields[kDirection];
    if (fields[kAction] > 0 && fields[kAction] <= static_cast<int>(kLastAction)) {
      event.action = static_cast<ReaderAction>(fields[kAction]);
    }
    event.button = static_cast<MouseButton>(fields[kButton]);
    event.shift = fields[kShift];
    event.key = fields[kKey];
    event.repeat = fields[kRepeat] != 0;
    event.forReader = fields[kReader] != 0;
    if (event.type == InputEvent::Type::MouseDown) {
      // The page's presses come from anywhere on its stage: each counts at the nearest point of the
      // picture (the canvas is the picture area, at the page's own scale).
      const Area picture{0, 0, kPictureWidth, kPictureHeight};
      const std::optional<Point> point = PicturePoint(WindowPlacement(1), picture, true, {fields[kX], fields[kY]}, true);
      if (!point) return false;
      event.x = point->x;
      event.y = point->y;
    }
    return true;
  }

  // The browser closes its tabs and windows itself; Alt+F4 never reaches a page.
  bool DefaultKeyDown(const InputEvent&) override { return false; }

  void WaitEvent(std::uint32_t timeoutMs) override {
    if (timeoutMs == 0) return;
    WebWindowWait(timeoutMs == kWaitForever ? -1.0 : static_cast<double>(timeoutMs));
  }

  void ShowMessageBox(const std::string& text, const std::string& caption, BoxKind kind) override {
    WebWindowBox(Host::Utf8FromCp932(text).c_str(), Host::Utf8FromCp932(caption).c_str(), kind == BoxKind::Error ? 1 : 0);
  }

  bool StillPictures() override { return WebWindowStill() != 0; }
  bool PictureCovered() override { return WebWindowCovered() != 0; }

  // The page asks whether to continue a story on a screen of its own, in its language (AskToContinue):
  // the program asks nothing else.
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  std::optional<bool> AskToContinue(int page) override { return WebWindowAskToContinue(page) != 0; }

  int AutoPace() override { return WebWindowAutoPace(); }
  bool PageBeingRead() override { return WebWindowPageBeingRead() != 0; }
  void AutoTurning(bool on) override { WebWindowAutoTurning(on ? 1 : 0); }

  // The page reads aloud itself; fullscreen is the browser's (F11) and the page's menu.
  bool TakeAction(ReaderAction action) override {
    switch (action) {
      case ReaderAction::toggleReadAloud:
        WebWindowWebPageAction(ReaderActionName(action).data());
        return true;
      case ReaderAction::toggleFullscreen:
        return true;
      default:
        return false;
    }
  }

  void PageShown(int page, std::span<const std::string> lines) override {
    std::vector<std::string> utf8;
    std::vector<const char*> pointers;
    for (const std::string& line : lines) utf8.push_back(Host::Utf8FromCp932(line));
    for (const std::string& line : utf8) pointers.push_back(line.c_str());
    WebWindowStoryPageShown(page, pointers.data(), static_cast<int>(pointers.size()));
  }

  // The page shows the story so far itself, from the pages the program hands it.
  bool ShowStorySoFar(int first, std::span<const std::vector<std::string>> pages) override {
    std::vector<int> lineCounts;
    std::vector<std::string> utf8;
    for (const std::vector<std::string>& lines : pages) {
      lineCounts.push_back(static_cast<int>(lines.size()));
      for (const std::string& line : lines) utf8.push_back(Host::Utf8FromCp932(line));
    }
    std::vector<const char*> pointers;
    for (const std::string& line : utf8) pointers.push_back(line.c_str());
    WebWindowStorySoFar(first, lineCounts.data(), static_cast<int>(lineCounts.size()), pointers.data());
    return true;
  }

  void CreateMainWindow(const std::string& caption) override {
    WebWindowCreate(Host::Utf8FromCp932(caption).c_str(), PageFacts().c_str());
  }
  void SetCaption(const std::string& caption) override { WebWindowSetTitle(Host::Utf8FromCp932(caption).c_str()); }
  // The canvas is the picture area: the client area, the window and the screen it is centred on.
  void SetClientSize(int, int) override {}
  Size ClientSize() override { return {kPictureWidth, kPictureHeight}; }
  Size OuterSize() override { return ClientSize(); }
  Size ScreenSize() override { return ClientSize(); }
  void SetPosition(int, int) override {}
  void ShowMainWindow() override {}

  // Until the first frame the canvas shows the panel's grey, or the form's where the panel is hidden.
  void SetPanel(int, int, int, int, bool visible) override { WebWindowFill(visible ? kPanelGrey : kFaceGrey); }

  void Present(const Image::TBitmap& source, const Image::BlitArea& area) override {
    rgba_.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 4);
    std::uint8_t* out = rgba_.data();
    for (int row = 0; row < area.height; ++row) {
      const std::uint8_t* in = source.Pixels() + source.Stride() * static_cast<std::size_t>(area.sy + row) +
                               3 * static_cast<std::size_t>(area.sx);
      for (int x = 0; x < area.width; ++x, in += 3, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 0xFF;
      }
    }
    WebWindowPresent(rgba_.data(), area.x, area.y, area.width, area.height);
  }

  // The program starts no waveform sound, so nothing plays to stop.
  void StopWaveSound() override {}

 private:
  std::vector<std::uint8_t> rgba_;
};

}  // namespace

std::unique_ptr<Backend> CreateWindowBackend() { return std::make_unique<WebBackend>(); }

const char* DesktopScaleRule() { return "the page's"; }

}  // namespace Runtime
