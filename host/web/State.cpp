// host/web/State.cpp -- the state folder in the page's storage: each file an item the page keeps
// (Module.state), named by the file: "<folder>/<name>.<kind>" is the item "<kind>-<name>".
#include "host/State.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "host/Errors.h"

// clang-format off
// The item's text written into `out` (at most `size` bytes with its NUL): its length in bytes, -1 where
// the page keeps no such item, or the length it needs where that is `size` or more.
EM_JS(int, WebStateRead, (const char* item, char* out, int size), {
  const text = Module.state ? Module.state.read(UTF8ToString(item)) : null;
  if (text === null || text === undefined) return -1;
  const length = lengthBytesUTF8(text);
  if (length < size) stringToUTF8(text, out, size);
  return length;
});
EM_JS(int, WebStateWrite, (const char* item, const char* text), {
  return Module.state && Module.state.write(UTF8ToString(item), UTF8ToString(text)) ? 1 : 0;
});
EM_JS(int, WebStateRemove, (const char* item), {
  return !Module.state || Module.state.remove(UTF8ToString(item)) ? 1 : 0;
});
// clang-format on

namespace Host {
namespace {

constexpr const char* kFolder = "/vestrel-state";

// The page's item for a file of the state folder; "" for a path outside it or a name without a kind.
std::string Item(const std::string& nativePath) {
  const std::string folder = std::string(kFolder) + "/";
  if (nativePath.rfind(folder, 0) != 0) return {};
  const std::string name = nativePath.substr(folder.size());
  const std::size_t dot = name.rfind('.');
  if (name.find('/') != std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
  return name.substr(dot + 1) + "-" + name.substr(0, dot);
}

}  // namespace

std::string StateFolder() { return kFolder; }

const char* StateFolderRule() { return "the browser's storage, by the page"; }
std::string StateFolderMissing() { return {}; }

std::string ReadStateFile(const std::string& nativePath, std::uint64_t limit) {
  const std::string item = Item(nativePath);
  if (item.empty()) throw TextFileError(TextFileError::kBadFileName);
  const int length = WebStateRead(item.c_str(), nullptr, 0);
  if (length < 0) throw TextFileError(TextFileError::kFileNotFound);
  if (static_cast<std::uint64_t>(length) > limit) throw FileTooLargeError(nativePath, limit);
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  if (WebStateRead(item.c_str(), text.data(), static_cast<int>(text.size())) != length) {
    throw TextFileError(TextFileError::kReadFault);  // the item changed between the two reads
  }
  return std::string(text.data(), static_cast<std::size_t>(length));
}

// The page keeps an item whole or not at all; where its storage fails it keeps it for as long as it
// is open.
bool WriteFileAtomically(const std::string& nativePath, const std::string& bytes, std::string& error) {
  const std::string item = Item(nativePath);
  if (!item.empty() && WebStateWrite(item.c_str(), bytes.c_str()) != 0) return true;
  error = "the page keeps no " + nativePath;
  return false;
}

void RemoveLeftoverCopies(const std::string&) {}

bool RemoveFile(const std::string& nativePath) {
  const std::string item = Item(nativePath);
  return !item.empty() && WebStateRemove(item.c_str()) != 0;
}

}  // namespace Host
