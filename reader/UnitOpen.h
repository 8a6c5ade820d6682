// reader/UnitOpen.h -- opens the story that the player's or vestrel-preview's STORY argument names: a
// story folder, its dat/ folder, or a zip or LHA archive of one.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "host/Archive.h"

namespace UnitOpen {

// A story that cannot be opened, said in Japanese and in English (UTF-8), each naming the path;
// what() is both, a line each.
class StoryOpenError : public std::runtime_error {
 public:
  StoryOpenError(const std::string& japanese, const std::string& english)
      : std::runtime_error(japanese + "\n" + english), english_(english) {}
  const std::string& English() const { return english_; }

 private:
  std::string english_;
};

// The folder of an archive whose dat/story.txt is the story's (names found as on disk, ignoring
// the case of A to Z): the top when it holds one, else the one folder at the top that does. Raises
// StoryOpenError naming path when no folder or several do.
std::vector<std::string> StoryFolderIn(const Host::Archive& archive, const std::string& path);

// The first file of the archive's folder (names as StoryFolderIn gives them) whose data is protected
// by a password, or nullptr: the player reads no such file.
const Host::Archive::Entry* EncryptedFileIn(const Host::Archive& archive, const std::vector<std::string>& folder);

// Makes the story at a file-system path the one the player reads from "dat\": a folder becomes the
// current folder (dat/ itself: the folder that holds it, when it holds story.txt); an archive is
// read into memory and its story folder mounted in place of the current folder (Host::MountFolder),
// whatever the file's name. Raises StoryOpenError when nothing is at the path, the folder cannot be
// entered, the file cannot be read or is no archive the library reads, or the archive holds no
// dat/story.txt (or several), or a file of its story is protected by a password.
void OpenStory(const std::string& nativePath);

}  // namespace UnitOpen
