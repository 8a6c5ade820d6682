// tools/preview/StoryRun.cpp -- plays a story on the off-screen backend: one record per step, or frames.
#include "tools/preview/StoryRun.h"

#include <memory>
#include <sstream>

#include "app/UnitForm.h"
#include "clock/MyTime.h"
#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Text.h"
#include "host/Random.h"
#include "page/UnitCommon.h"
#include "runtime/Application.h"
#include "runtime/offscreen/Offscreen.h"
#include "story/UnitStory.h"
#include "tools/preview/ContactSheet.h"
#include "tools/preview/Output.h"

namespace Preview {
namespace {

// Application, backend and main window for one run of the story in the current folder. The main
// window is the player's own, so the preview starts the story exactly as the player does; only
// the message loop and its frame loop never run: the preview clicks and renders frames itself.
struct Session {
  Runtime::OffscreenBackend* backend = nullptr;  // owned by the application
  std::unique_ptr<UnitForm::TFormMain> form;
};

Session StartSession() {
  Session session;
  auto backend = std::make_unique<Runtime::OffscreenBackend>();
  session.backend = backend.get();
  UnitStory::ResetStory();
  session.form = std::make_unique<UnitForm::TFormMain>();
  Runtime::StartApplication(std::move(backend), UnitForm::kApplicationTitle, *session.form);
  return session;
}

std::vector<ShownBox> TakeBoxes(Runtime::OffscreenBackend& backend) {
  std::vector<ShownBox> boxes;
  for (const auto& shown : backend.Boxes()) {
    boxes.push_back({shown.kind == Runtime::BoxKind::Error, Host::Utf8FromCp932(shown.caption),
                     Host::Utf8FromCp932(shown.text)});
  }
  backend.ClearBoxes();
  return boxes;
}

// Fills in what a finished step left behind. The pump reads a quit request the step posted.
StepRecord RecordStep(int step, int composeCountBefore, Runtime::OffscreenBackend& backend,
                      const std::filesystem::path& outDir) {
  Runtime::PumpMessages();
  StepRecord record;
  record.step = step;
  const auto& lines = UnitCommon::TextLines();
  for (std::size_t i = 0; i < static_cast<std::size_t>(lines.count); ++i) {
    const std::string_view shown = ShownPart(lines.lines[i]);
    record.text.push_back(Host::Utf8FromCp932(shown));
    record.textBytes.push_back(lines.lengths[i]);
    record.textCut.push_back(shown.size() < lines.lengths[i]);
  }
  if (!UnitBmp::CurrentPictureName().empty()) record.picture = Host::Utf8FromCp932(UnitBmp::CurrentPictureName());
  if (UnitBmp::ComposeCount() != composeCountBefore) {
    record.image = PageImageName(step);
    WriteBitmapFile(outDir / *record.image, UnitBmp::PageSurface());
  }
  record.boxes = TakeBoxes(backend);
  record.quit = Runtime::QuitRequested();
  return record;
}

void FinishSession(Session& session) {
  Runtime::CallHandler([&] { session.form->FormDestroy(); });
  MyTime::ResetMyTime();
}

}  // namespace

std::string_view ShownPart(std::string_view line) {
  const Image::TFont font = UnitBmp::TextFont();
  const int room = Runtime::kPictureWidth - UnitBmp::kTextLeft;
  // Text has no kerning: the characters' widths add up to the line's.
  int pen = 0;
  std::size_t end = 0;
  for (std::size_t count = 0; end < line.size() && pen < room && count < Host::kMaxDrawnCharacters; ++count) {
    const std::size_t length = Host::CharacterLength(line, end);
    pen += Host::TextWidth(font, line.substr(end, length), room);
    end += length;
  }
  return line.substr(0, end);
}

std::string PageImageName(int step) {
  std::string number = std::to_string(step);
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  return "page-" + number + ".bmp";
}

std::string StepJson(const StepRecord& record) {
  std::ostringstream out;
  out << "{\"step\": " << record.step << ", \"text\": [";
  for (std::size_t i = 0; i < record.text.size(); ++i) out << (i ? ", " : "") << JsonString(record.text[i]);
  out << "], \"text_bytes\": [";
  for (std::size_t i = 0; i < record.textBytes.size(); ++i) out << (i ? ", " : "") << record.textBytes[i];
  out << "], \"picture\": " << (record.picture ? JsonString(*record.picture) : "null");
  out << ", \"image\": " << (record.image ? JsonString(*record.image) : "null");
  out << ", \"boxes\": [";
  for (std::size_t i = 0; i < record.boxes.size(); ++i) {
    const ShownBox& box = record.boxes[i];
    out << (i ? ", " : "") << "{\"kind\": " << (box.error ? "\"error\"" : "\"message\"")
        << ", \"caption\": " << JsonString(box.caption) << ", \"text\": " << JsonString(box.text) << "}";
  }
  out << "], \"quit\": " << (record.quit ? "true" : "false") << "}";
  return out.str();
}

PagesRun WritePages(const std::filesystem::path& outDir, const std::string& storyName, int maxSteps) {
  PagesRun run;
  std::vector<StepRecord>& records = run.records;
  std::string listing;

  Session session = StartSession();
  // The stage is created afresh during start-up, so every page composed there counts.
  records.push_back(RecordStep(1, 0, *session.backend, outDir));
  listing += StepJson(records.back()) + "\n";

  // Each further step is one click, delivered the way the window would deliver it. The story
  // only reads forward and its end always requests the quit, so this loop ends.
  while (!records.back().quit && static_cast<int>(records.size()) < maxSteps) {
    const int composeCount = UnitBmp::ComposeCount();
    session.backend->FeedClick();
    records.push_back(RecordStep(static_cast<int>(records.size()) + 1, composeCount, *session.backend, outDir));
    listing += StepJson(records.back()) + "\n";
  }
  // The pages left are counted from the script alone: no picture is loaded, nothing is drawn.
  if (!records.back().quit && !UnitStory::StoryEnded()) {
    UnitStory::PageEnd end = UnitStory::PageEnd::page;
    while (end == UnitStory::PageEnd::page) {
      end = UnitStory::ReadPage([](UnitStory::LineKind, std::string_view, const std::string&) {});
      if (end != UnitStory::PageEnd::quit) ++run.pagesLeftOut;
    }
  }
  FinishSession(session);

  WriteTextFile(outDir / "pages.jsonl", listing);
  WriteTextFile(outDir / "index.html", ContactSheetHtml(records, storyName));
  return run;
}

std::vector<ShownBox> WriteFrames(std::uint32_t seed, int count, bool each, const std::filesystem::path& outDir) {
  Session session = StartSession();
  // Start-up draws no random numbers, so setting the seed after it is as good as before.
  Host::SetRandomSeed(seed);
  Runtime::PumpMessages();
  for (int frame = 1; frame <= count; ++frame) {
    Runtime::CallHandler([] { UnitBmp::RenderFrame(); });
    if (each || frame == count) {
      WriteBitmapFile(outDir / ("frame-" + std::to_string(frame) + ".bmp"), UnitBmp::ScreenSurface());
    }
  }
  std::vector<ShownBox> boxes = TakeBoxes(*session.backend);
  FinishSession(session);
  return boxes;
}

}  // namespace Preview
