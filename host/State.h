// host/State.h -- the user's state folder and the small files the program keeps there between runs.
#pragma once

#include <cstdint>
#include <string>

namespace Host {

// The folder where the program keeps what it remembers between runs, as a file-system path:
// $XDG_STATE_HOME/vestrel (else ~/.local/state/vestrel) on Linux, %LOCALAPPDATA%\Vestrel on
// Windows; on the web a name of the page's storage, where the page keeps each file as an item.
std::string StateFolder();
// Where StateFolder() lies on this platform, in words for --help.
const char* StateFolderRule();
// Why StateFolder() is "" on a platform that keeps what it remembers (no absolute XDG_STATE_HOME
// nor HOME; no LOCALAPPDATA), in English; "" when it is found, or the platform keeps nothing.
std::string StateFolderMissing();

// Reads a whole file kept in the state folder, at most limit bytes: ReadNativeFile on the desktop; on
// the web the page's item for it (TextFileError kFileNotFound where the page keeps none).
std::string ReadStateFile(const std::string& nativePath, std::uint64_t limit);

// Replaces the file at a file-system path with the bytes, atomically: a reader sees the old file
// or the new one, never a part, and once it returns true the new one survives a crash (the file and
// its folder are flushed). Makes the folders on the way (for the user alone). On failure returns
// false and says why in error (UTF-8), naming the file at nativePath.
bool WriteFileAtomically(const std::string& nativePath, const std::string& bytes, std::string& error);
// Removes the unfinished copies that WriteFileAtomically leaves beside the file when the program is
// killed during a write.
void RemoveLeftoverCopies(const std::string& nativePath);

// Removes the file at a file-system path; true when it is gone (or was never there).
bool RemoveFile(const std::string& nativePath);

}  // namespace Host
