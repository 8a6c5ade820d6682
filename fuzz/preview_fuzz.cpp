// fuzz/preview_fuzz.cpp -- what vestrel-preview writes from text a story controls. A JSON string
// holds no raw control character and decodes back to the text; HTML and the terminal get no
// control character, and the text adds no markup to a contact sheet; a page line is shown as a
// prefix of itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/CodePage.h"
#include "tools/preview/ContactSheet.h"
#include "tools/preview/Output.h"
#include "tools/preview/StoryRun.h"

namespace {

void NoControls(std::string_view utf8, bool lineFeeds) {
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = Host::Utf8CharacterLength(utf8.substr(i));
    const long c = Host::DecodeUtf8(utf8.substr(i), length);
    if (c < 0) std::abort();  // every writer gives UTF-8
    if ((c < 0x20 && !(lineFeeds && c == '\n')) || (c >= 0x7F && c < 0xA0)) std::abort();
    i += length;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  std::abort();
}

// Decodes a JSON string literal as JSON readers do (escapes of the basic plane are all a writer of
// code page 932 text needs); aborts on anything a reader would refuse.
std::string DecodeJsonString(std::string_view json) {
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') std::abort();
  std::string out;
  for (std::size_t i = 1; i + 1 < json.size(); ++i) {
    const char c = json[i];
    if (c == '"' || static_cast<unsigned char>(c) < 0x20) std::abort();
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i + 1 >= json.size()) std::abort();
    switch (json[i]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        if (i + 5 >= json.size()) std::abort();
        long value = 0;
        for (int k = 1; k <= 4; ++k) value = value * 16 + HexValue(json[i + static_cast<std::size_t>(k)]);
        if (value >= 0xD800 && value < 0xE000) std::abort();
        Host::AppendUtf8(out, static_cast<char32_t>(value));
        i += 4;
        break;
      }
      default: std::abort();
    }
  }
  return out;
}

// The text as a JSON reader gets it back: bytes that are not UTF-8 as U+FFFD.
std::string AsUtf8(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Host::Utf8CharacterLength(bytes.substr(i));
    if (Host::DecodeUtf8(bytes.substr(i), length) < 0) {
      Host::AppendUtf8(out, U'\uFFFD');
    } else {
      out.append(bytes.substr(i, length));
    }
    i += length;
  }
  return out;
}

// JSON without its strings and numbers: its structure, which no text may change.
std::string Skeleton(std::string_view json) {
  std::string skeleton;
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] == '"') {
      const std::size_t start = i;
      for (++i; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\') ++i;
      }
      if (i >= json.size()) std::abort();
      DecodeJsonString(json.substr(start, i - start + 1));
      skeleton += "\"\"";
    } else if (json[i] < '0' || json[i] > '9') {
      skeleton += json[i];
    }
  }
  return skeleton;
}

std::size_t Count(std::string_view text, char c) {
  std::size_t count = 0;
  for (const char d : text) count += d == c;
  return count;
}

Preview::StepRecord Record(const std::vector<std::string>& texts) {
  Preview::StepRecord record;
  record.step = 1;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    record.text.push_back(texts[i]);
    record.textBytes.push_back(texts[i].size());
    record.textCut.push_back(i % 2 == 1);
  }
  record.picture = texts.back();
  record.image = "page-001.bmp";
  record.boxes.push_back({true, texts.front(), texts.back()});
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string fromStory = Host::Utf8FromCp932(bytes);  // text of a story
  for (const std::string_view text : {std::string_view(fromStory), bytes}) {  // and names of any bytes
    const std::string json = Preview::JsonString(text);
    NoControls(json, false);
    if (DecodeJsonString(json) != AsUtf8(text)) std::abort();
    const std::string html = Preview::HtmlEscape(text);
    NoControls(html, true);
    if (Count(html, '<') + Count(html, '>') + Count(html, '"') + Count(html, '\'') != 0) std::abort();
    NoControls(Preview::TerminalText(text), false);
  }

  // Whatever the text, a record's JSON and its contact sheet have the markup of an empty one.
  const std::vector<std::string> texts{fromStory, std::string(bytes.substr(0, size / 2)), "x"};
  const std::vector<std::string> empty{"", "", ""};
  const std::string json = Preview::StepJson(Record(texts));
  NoControls(json, false);
  if (Skeleton(json) != Skeleton(Preview::StepJson(Record(empty)))) std::abort();
  const std::string sheet = Preview::ContactSheetHtml({Record(texts)}, std::string(bytes));
  NoControls(sheet, true);
  if (Count(sheet, '<') != Count(Preview::ContactSheetHtml({Record(empty)}, ""), '<')) std::abort();

  const std::string_view shown = Preview::ShownPart(bytes);
  if (shown != bytes.substr(0, shown.size())) std::abort();
  return 0;
}
