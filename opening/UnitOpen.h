// opening/UnitOpen.h -- opens the story that the player's or vestrel-preview's STORY argument names: a
// story folder, its dat/ folder, or a zip or LHA archive of one.
#pragma once

#include <cstddef>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/FileList.h"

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

// The folders of a story's files (an archive's, or a folder picked on the web page) whose
// dat/story.txt is a story's (names found as on disk, ignoring the case of A to Z): the top alone
// when it holds one, else each folder at the top that does.
std::set<std::vector<std::string>> StoryFoldersIn(const Host::FileList& files);

// The story folder of the files, the one StoryFoldersIn finds. Raises StoryOpenError naming path
// when no folder or several do.
std::vector<std::string> StoryFolderIn(const Host::FileList& files, const std::string& path);

// The numbers of the files of the story's dat/ folder (the story folder's names as StoryFolderIn
// gives them), in the list's order: all the player reads of it; whatever lies beside dat/ is not
// the story's.
std::vector<std::size_t> StoryFilesIn(const Host::FileList& files, const std::vector<std::string>& folder);

// A file's path below the story folder, in UTF-8 ("dat/海.bmp"), from its names.
std::string PathBelow(const std::vector<std::string>& names, const std::vector<std::string>& folder);

// Makes the story at a file-system path the one the player reads from "dat\": a folder becomes the
// current folder (dat/ itself: the folder that holds it, when it holds story.txt); an archive is
// opened where it lies (kept open, read a piece at a time) and its story folder mounted in place of
// the current folder (Host::MountFolder), whatever the file's name. Raises StoryOpenError when nothing is at the path or something that is
// neither a folder nor a regular file (a FIFO, a device), the folder cannot be entered (or, where
// the story is required, as the player requires it, holds no dat/story.txt: vestrel-preview reports
// a missing story file itself), the file cannot be read or is no archive the library reads, the
// archive holds more files than the player lists (Host::kMaxArchiveFiles, said as that limit) or
// no dat/story.txt (or several), or a file of its story is protected by a password.
void OpenStory(const std::string& nativePath, bool storyRequired = false);

// The web build's alone: finds the story among the files the page hands the player (a folder or files
// chosen or dropped, an archive's story, a published story) as StoryFoldersIn finds it, and mounts its
// folder (Host::MountPageStory). Returns "" once mounted, else why not, a reason the page words:
// "noFiles" (nothing the player would read), "noStory", "severalStories:" and their folders' names
// (UTF-8, ", " between), "tooManyFiles" (more than Host::kMaxArchiveFiles), "unreadable" (the page
// could not list the files). scriptPath is set to the page's path of the story's script.
std::string OpenPageStory(std::string& scriptPath);

}  // namespace UnitOpen
