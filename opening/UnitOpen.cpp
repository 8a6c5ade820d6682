// opening/UnitOpen.cpp -- opens the story a STORY argument names.
#include "opening/UnitOpen.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <optional>
#include <set>

#include "host/Archive.h"
#include "host/CodePage.h"
#include "host/Errors.h"
#include "host/Files.h"
#include "host/Paths.h"

namespace UnitOpen {
namespace {

const std::string kDat = "dat";
const std::string kStoryFile = "story.txt";

// Every refusal carries both a Japanese and an English message. Being noreturn lets StoryFolderIn
// end on a call to it.
[[noreturn]] void Refuse(const std::string& japanese, const std::string& english) {
  throw StoryOpenError(japanese, english);
}

// The last name of a file-system path.
std::string LastName(const std::string& nativePath) {
  std::string path = nativePath;
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

void EnterFolder(const std::string& nativePath, bool storyRequired) {
  if (!Host::SetCurrentFolder(nativePath)) {
    Refuse("『" + nativePath + "』を開けません。", "The story folder " + nativePath + " cannot be opened.");
  }
  // dat/ itself stands for the story folder around it.
  if (!Host::FileExists("dat\\story.txt") && Host::FileExists("story.txt") &&
      Host::SameIgnoringCase(LastName(Host::AbsolutePath(nativePath)), kDat)) {
    Host::SetCurrentFolder(Host::AbsolutePath(nativePath + "/.."));
  }
  // Checked after any move to the parent. Without storyRequired, a folder lacking the script is
  // still entered.
  if (storyRequired && !Host::FileExists("dat\\story.txt")) {
    Refuse("『" + nativePath + "』に dat/story.txt がありません。", "The folder " + nativePath + " holds no dat/story.txt.");
  }
}

void MountArchive(const std::string& nativePath) {
  std::shared_ptr<const Host::Archive> archive;
  // Each failure to read gets its own message. HostError text is converted from CP932, while
  // ArchiveError text is used as it is.
  try {
    archive = Host::ReadArchive(nativePath);
  } catch (const Host::TooManyFilesError&) {
    const std::string limit = std::to_string(Host::kMaxArchiveFiles);
    Refuse("『" + nativePath + "』のファイルは " + limit + " を超えています (読めるのは " + limit + " ファイルまで)。",
           "The archive " + nativePath + " holds more than " + limit + " files, the most the player reads.");
  } catch (const Host::ArchiveError& error) {
    Refuse("『" + nativePath + "』は読めるアーカイブ (zip, lzh) ではありません (" + error.what() + ")。",
           "The story " + nativePath + " is no archive that can be read (zip, lzh): " + error.what() + ".");
  } catch (const Host::HostError& error) {
    const std::string reason = Host::Utf8FromCp932(error.what());
    Refuse("『" + nativePath + "』を読めません (" + reason + ")。",
           "The story " + nativePath + " cannot be read (" + reason + ").");
  }
  // StoryFolderIn refuses when there is no story or more than one. Only files below the story's
  // dat folder are checked for a password.
  std::vector<std::string> folder = StoryFolderIn(archive->Files(), nativePath);
  for (const std::size_t file : StoryFilesIn(archive->Files(), folder)) {
    if (!archive->Entries()[file].encrypted) continue;
    const std::string name = PathBelow(archive->Files().Names(file), folder);
    Refuse("『" + nativePath + "』の " + name + " はパスワードで保護されています (対応していません)。",
           "The story " + nativePath + " protects " + name + " with a password, which is not supported.");
  }
  Host::MountFolder(Host::ArchiveFolder(archive, std::move(folder)));
}

}  // namespace

// A top-level dat/story.txt wins and yields the single empty folder, ignoring subfolders.
// Otherwise each first-level folder X with X/dat/story.txt is collected. Only three-name paths are
// looked at, and the set drops repeats.
std::set<std::vector<std::string>> StoryFoldersIn(const Host::FileList& files) {
  if (files.Find({kDat, kStoryFile})) return {{}};
  std::set<std::vector<std::string>> folders;
  for (std::size_t file = 0; file < files.Count(); ++file) {
    const std::vector<std::string>& names = files.Names(file);
    if (names.size() == 3 && files.Find({names[0], kDat, kStoryFile})) folders.insert({names[0]});
  }
  return folders;
}

std::vector<std::string> StoryFolderIn(const Host::FileList& files, const std::string& path) {
  const std::set<std::vector<std::string>> folders = StoryFoldersIn(files);
  // For several folders the message lists them as "A/, B/".
  if (folders.size() == 1) return *folders.begin();
  if (folders.empty()) {
    Refuse("『" + path + "』に dat/story.txt がありません。",
           "The archive " + path + " holds no dat/story.txt, at its top or in one folder.");
  }
  std::string names;
  for (const std::vector<std::string>& folder : folders) {
    names += (names.empty() ? "" : ", ") + Host::Utf8FromCp932(folder[0]) + "/";
  }
  Refuse("『" + path + "』には物語が複数あります (" + names + ")。",
         "The archive " + path + " holds more than one story: " + names + ".");
}

// Keeps files at least one level below folder/dat, with dat matched ignoring case. For folder {A},
// "A/DAT/x.bmp" is kept, but "A/dat" alone and "A/pic/x.bmp" are not.
std::vector<std::size_t> StoryFilesIn(const Host::FileList& files, const std::vector<std::string>& folder) {
  std::vector<std::size_t> story;
  for (std::size_t file = 0; file < files.Count(); ++file) {
    const std::vector<std::string>& names = files.Names(file);
    if (names.size() > folder.size() + 1 && std::equal(folder.begin(), folder.end(), names.begin()) &&
        Host::SameIgnoringCase(names[folder.size()], kDat)) {
      story.push_back(file);
    }
  }
  return story;
}

std::string PathBelow(const std::vector<std::string>& names, const std::vector<std::string>& folder) {
  std::string path;
  // Names after the folder are joined with '/', so {A, dat, b.bmp} below {A} gives "dat/b.bmp".
  for (std::size_t i = folder.size(); i < names.size(); ++i) path += (path.empty() ? "" : "/") + names[i];
  return Host::Utf8FromCp932(path);
}

void OpenStory(const std::string& nativePath, bool storyRequired) {
  // Unmounts any earlier archive before the new story is looked for.
  Host::MountFolder(nullptr);
  // Tried in order: a folder, a regular file (read as an archive), any other existing file, then
  // nothing found.
  if (Host::NativeFolderExists(nativePath)) {
    EnterFolder(nativePath, storyRequired);
  } else if (Host::NativeRegularFileExists(nativePath)) {
    MountArchive(nativePath);
  } else if (Host::NativeFileExists(nativePath)) {
    Refuse("『" + nativePath + "』は物語のフォルダーでもアーカイブでもありません (FIFO、装置、ソケットなど)。",
           "The story " + nativePath + " is neither a folder nor a file: a FIFO, a device or a socket.");
  } else {
    Refuse("『" + nativePath + "』が見つかりません。", "The story " + nativePath + " was not found.");
  }
}

#ifdef __EMSCRIPTEN__
std::string OpenPageStory(std::string& scriptPath) {
  // Set first, so the path holds the default script name on every early return, including the
  // unlisted case.
  scriptPath = kDat + "/" + kStoryFile;
  std::optional<std::vector<std::string>> paths;
  try {
    paths = Host::ListPageStory();
  } catch (const std::exception&) {
    return "unreadable";
  }
  // A published folder lists nothing: its files are asked for by the names its script writes.
  if (!paths) {
    Host::MountPageStory(std::nullopt);
    return "";
  }
  Host::FileList files;
  std::vector<std::size_t> listed;  // each file's place among the page's paths
  // Paths that FileNames rejects are skipped. This makes file indices differ from path indices,
  // and listed maps them back. Reaching the limit before adding means one path more than
  // kMaxArchiveFiles gives "tooManyFiles".
  for (std::size_t i = 0; i < paths->size(); ++i) {
    std::optional<std::vector<std::string>> names = Host::FileNames((*paths)[i]);
    if (!names) continue;
    if (files.Count() == Host::kMaxArchiveFiles) return "tooManyFiles";
    files.Add(std::move(*names));
    listed.push_back(i);
  }
  if (files.Count() == 0) return "noFiles";
  const std::set<std::vector<std::string>> folders = StoryFoldersIn(files);
  if (folders.empty()) return "noStory";
  if (folders.size() > 1) {
    std::string names;
    for (const std::vector<std::string>& folder : folders) {
      // Unlike StoryFolderIn's message, the names here carry no trailing slash.
      names += (names.empty() ? "" : ", ") + Host::Utf8FromCp932(folder[0]);
    }
    return "severalStories:" + names;
  }
  const std::vector<std::string>& folder = *folders.begin();
  std::vector<std::string> script = folder;
  script.insert(script.end(), {kDat, kStoryFile});
  // Find succeeds here because StoryFoldersIn found this very script among the files.
  scriptPath = (*paths)[listed[*files.Find(script)]];
  std::vector<Host::PageStoryFile> story;
  for (const std::size_t file : StoryFilesIn(files, folder)) {
    const std::vector<std::string>& names = files.Names(file);
    // The folder prefix is dropped, so the mounted story sees its files under dat/. Each is paired
    // with its page path.
    story.push_back({std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(folder.size()), names.end()),
                     (*paths)[listed[file]]});
  }
  Host::MountPageStory(std::move(story));
  return "";
}
#endif

}  // namespace UnitOpen
