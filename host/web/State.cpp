// host/web/State.cpp -- no state folder: the page keeps what it remembers in the browser's storage.
#include "host/State.h"

namespace Host {

std::string StateFolder() { return {}; }

const char* StateFolderRule() { return "the browser's storage, by the page"; }
std::string StateFolderMissing() { return {}; }

bool WriteFileAtomically(const std::string&, const std::string&, std::string& error) {
  error = "the web build keeps no files";
  return false;
}

void RemoveLeftoverCopies(const std::string&) {}

bool RemoveFile(const std::string&) { return true; }

}  // namespace Host
