// tools/preview/ContactSheet.cpp -- index.html: every step of a story on one page.
#include "tools/preview/ContactSheet.h"

#include <sstream>

#include "runtime/FormLayout.h"
#include "tools/preview/Output.h"

namespace Preview {
namespace {

constexpr const char* kStyle = R"(
body { font-family: sans-serif; margin: 16px; background: #eee; color: #222; }
h1 { font-size: 20px; margin: 0 0 4px 0; }
p.summary { margin: 0 0 16px 0; color: #555; }
.sheet { display: grid; grid-template-columns: repeat(auto-fill, minmax(340px, 1fr)); gap: 14px; }
.step { background: #fff; border: 1px solid #ccc; padding: 8px; margin: 0; }
.step img, .step .none { display: block; width: 100%; height: auto; aspect-ratio: 3 / 2; border: 1px solid #999;
  box-sizing: border-box; }
.step .none { background: repeating-linear-gradient(45deg, #f4f4f4, #f4f4f4 8px, #e8e8e8 8px, #e8e8e8 16px);
  display: flex; align-items: center; justify-content: center; color: #777; font-size: 13px; }
.head { display: flex; justify-content: space-between; gap: 8px; margin-top: 6px; font-size: 13px; }
.number { font-weight: bold; }
.picture { color: #555; overflow-wrap: anywhere; }
.text { margin: 6px 0 0 0; padding-left: 1.6em; font-size: 14px; }
.text li { white-space: pre-wrap; overflow-wrap: anywhere; }
.empty { margin: 6px 0 0 0; font-size: 13px; color: #777; font-style: italic; }
.box { margin: 6px 0 0 0; padding: 4px 6px; font-size: 13px; border-left: 4px solid #c90; background: #fff6e0; }
.box.error { border-color: #c00; background: #fde8e8; }
.box .caption { font-weight: bold; margin-right: 6px; }
.box .message { white-space: pre-wrap; overflow-wrap: anywhere; }
.quit { margin: 6px 0 0 0; font-size: 13px; color: #555; }
)";

// Writes one step as a figure with id "step-N", so a link can point to that step.
void WriteStep(std::ostringstream& out, const StepRecord& record) {
  const std::string label = "Step " + std::to_string(record.step);
  out << "<figure class=\"step\" id=\"step-" << record.step << "\">\n";
  // An image exists only for a step that composed a page. The picture links to its own file, and
  // its width and height attributes give the page size before it loads.
  if (record.image) {
    const std::string image = HtmlEscape(*record.image);
    out << "<a href=\"" << image << "\"><img src=\"" << image << "\" width=\"" << Runtime::kPictureWidth
        << "\" height=\"" << Runtime::kPictureHeight << "\" alt=\""
        << HtmlEscape(label) << "\"></a>\n";
  } else {
    out << "<div class=\"none\">no page composed in this step</div>\n";
  }
  out << "<figcaption>\n<div class=\"head\"><span class=\"number\">" << HtmlEscape(label) << "</span>";
  // The picture name is shown only when the step had one.
  if (record.picture) out << "<span class=\"picture\">" << HtmlEscape(*record.picture) << "</span>";
  out << "</div>\n";
  // An empty line list shows "no text" rather than an empty list.
  if (record.text.empty()) {
    out << "<p class=\"empty\">no text</p>\n";
  } else {
    out << "<ol class=\"text\">\n";
    for (const std::string& line : record.text) out << "<li>" << HtmlEscape(line) << "</li>\n";
    out << "</ol>\n";
  }
  // Boxes appear in the order the record holds them; error boxes get the extra "error" class for
  // their red style.
  for (const ShownBox& box : record.boxes) {
    out << "<p class=\"box" << (box.error ? " error" : "") << "\"><span class=\"caption\">"
        << HtmlEscape(box.caption) << "</span><span class=\"message\">" << HtmlEscape(box.text)
        << "</span></p>\n";
  }
  // Marks the step after which the run quit.
  if (record.quit) out << "<p class=\"quit\">the program ends here</p>\n";
  out << "</figcaption>\n</figure>\n";
}

}  // namespace

// First counts steps with an image (pages composed) and all boxes, for the summary line.
std::string ContactSheetHtml(const std::vector<StepRecord>& records, const std::string& storyName) {
  int pages = 0;
  int boxes = 0;
  for (const StepRecord& record : records) {
    if (record.image) ++pages;
    boxes += static_cast<int>(record.boxes.size());
  }
  std::ostringstream out;
  // Declared UTF-8, as the escaped texts are, and marked as Japanese.
  out << "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
      << HtmlEscape(storyName) << " - Vestrel preview</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n";
  out << "<h1>" << HtmlEscape(storyName) << "</h1>\n";
  // Picks singular or plural for each count. For example, 3 steps, two with images and one box,
  // read "3 steps, 2 pages composed, 1 box shown".
  out << "<p class=\"summary\">" << records.size() << (records.size() == 1 ? " step, " : " steps, ") << pages
      << (pages == 1 ? " page composed, " : " pages composed, ") << boxes << (boxes == 1 ? " box" : " boxes")
      << " shown</p>\n";
  out << "<div class=\"sheet\">\n";
  for (const StepRecord& record : records) WriteStep(out, record);
  out << "</div>\n</body>\n</html>\n";
  return out.str();
}

}  // namespace Preview
