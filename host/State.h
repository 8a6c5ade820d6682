// host/State.h -- the user's state folder and the small files the program keeps there between runs.
#pragma once

#include <string>

namespace Host {

// The folder where the program keeps what it remembers between runs, as a file-system path:
// $XDG_STATE_HOME/vestrel (else ~/.local/state/vestrel) on Linux, %LOCALAPPDATA%\Vestrel on
// Windows; "" where the program keeps nothing (the web page keeps its own).
std::string StateFolder();
// Where StateFolder() lies on this platform, in words for --help.
const char* StateFolderRule();
// Why StateFolder() is "" on a platform that keeps what it remembers (no absolute XDG_STATE_HOME
// nor HOME; no LOCALAPPDATA), in English; "" when it is found, or the platform keeps nothing.
std::string StateFolderMissing();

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
