// Stories in archives: zip and LHA listed with code page 932 and UTF-8 names, what is left out,
// the story folder found, a mounted archive read as a folder by the host's file services, files
// reached without reading the archive again, damage and the count limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "graphics/UnitBmp.h"
#include "host/Archive.h"
#include "host/BitmapFile.h"
#include "host/CodePage.h"
#include "host/Errors.h"
#include "host/FileList.h"
#include "host/Files.h"
#include "image/Bitmap.h"
#include "page/UnitCommon.h"
#include "opening/UnitOpen.h"
#include "runtime/Application.h"
#include "story/UnitStory.h"
#include "tests/support/OffscreenTest.h"
#include "tests/support/StoredArchives.h"

namespace {

const std::string kArchives = VESTREL_TESTDATA_DIR "/archives/";

std::string Cp932Path(const std::vector<std::string>& names) {
  std::string path;
  for (const std::string& name : names) path += (path.empty() ? "" : "/") + name;
  return Host::Utf8FromCp932(path);
}

std::vector<std::string> Listing(const Host::Archive& archive) {
  std::vector<std::string> paths;
  for (const Host::Archive::Entry& entry : archive.Entries()) paths.push_back(Cp932Path(entry.names));
  std::sort(paths.begin(), paths.end());
  return paths;
}

using Testing::CountingFile;
using Testing::Files;
using Testing::StoredLzh;
using Testing::StoredZip;

std::string ReadWhole(Host::PackedFile& file) {
  std::string data(static_cast<std::size_t>(file.Size()) + 1, '\0');
  const long long got = file.Read(std::span(reinterpret_cast<std::uint8_t*>(data.data()), data.size()));
  data.resize(static_cast<std::size_t>(std::max(got, 0LL)));
  return data;
}

// "f1234.bin" for 1234, appended piece by piece (GCC 12 for mingw warns of a literal before a
// temporary string).
std::string NumberedName(std::size_t number) {
  std::string name = "f";
  name += std::to_string(number);
  name += ".bin";
  return name;
}

class Archives : public Testing::StageTest {};

TEST_F(Archives, ArchivesAreReadFromFilesAtAnyOffset) {
  Testing::ScratchFolder folder;
  std::string bytes(1000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::string path = folder.Write("file.bin", bytes).string();
  struct Case {
    std::uint64_t offset;
    std::size_t asked, read;  // fewer only at the end
  };
  const Case cases[] = {{0, 10, 10}, {400, 600, 600}, {995, 10, 5}, {1000, 10, 0}, {std::uint64_t{1} << 40, 10, 0}};
  for (const auto& [what, file] : {std::pair{"on disk", Host::OpenRandomAccessFile(path)}, std::pair{"in memory", Host::MemoryFile(bytes)}}) {
    SCOPED_TRACE(what);
    EXPECT_EQ(file->Size(), bytes.size());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.offset);
      std::vector<std::uint8_t> buffer(c.asked);
      ASSERT_EQ(file->ReadAt(c.offset, buffer), static_cast<long long>(c.read));
      const std::string read(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(c.read));
      EXPECT_EQ(read, bytes.substr(static_cast<std::size_t>(std::min<std::uint64_t>(c.offset, bytes.size())), c.read));
    }
  }
  try {
    Host::OpenRandomAccessFile(path + ".missing");
    ADD_FAILURE() << "a missing file was opened";
  } catch (const Host::TextFileError& error) {
    EXPECT_EQ(error.Code(), Host::TextFileError::kFileNotFound);
  }
}

TEST_F(Archives, NamesAreFoundAsOnDiskFolderByFolder) {
  // "ア" is 0x83 0x41: its trail byte is an "A" that no letter case touches ("ャ" is 0x83 0x61).
  const std::string a = Host::Cp932("ア");
  const Host::Archive archive(Host::MemoryFile(StoredZip({{"dat/Story.txt", "s"}, {"dat/" + a + "A.bmp", "a"},
                                                          {"DAT/x.bmp", "x"}, {"Dat/y.bmp", "y"}, {"a/b/c.txt", "c"}})));
  struct Case {
    std::vector<std::string> names;
    const char* found;  // the path found, or nullptr
  };
  const Case cases[] = {
      {{"dat", "Story.txt"}, "dat/Story.txt"},
      {{"dat", "STORY.TXT"}, "dat/Story.txt"},
      {{"dat", a + "a.bmp"}, "dat/アA.bmp"},
      {{"dat", Host::Cp932("ャ") + "A.bmp"}, nullptr},
      {{"DAT", "x.bmp"}, "DAT/x.bmp"},
      // The folder's exact name is taken: y.bmp lies in another spelling of it.
      {{"dat", "y.bmp"}, nullptr},
      // Three spellings of the folder, none of them exact: none is taken.
      {{"daT", "x.bmp"}, nullptr},
      {{"A", "B", "C.TXT"}, "a/b/c.txt"},
      {{"b", "c.txt"}, nullptr},
      {{"c.txt"}, nullptr},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Cp932Path(c.names));
    const Host::Archive::Entry* entry = archive.Find(c.names);
    EXPECT_EQ(entry == nullptr ? "(none)" : Cp932Path(entry->names), c.found == nullptr ? "(none)" : c.found);
  }
}

TEST_F(Archives, FilesAreReachedWithoutReadingWhatLiesBeforeThem) {
  // 300 files of 2 KiB, each of its own bytes, opened in an order that goes on and goes back.
  constexpr std::size_t kFileBytes = 2048;
  Files files;
  for (int i = 0; i < 300; ++i) {
    std::string data(kFileBytes, '\0');
    for (std::size_t j = 0; j < data.size(); ++j) data[j] = static_cast<char>(i * 7 + j * 13);
    files.emplace_back("dat/" + NumberedName(i), std::move(data));
  }
  for (const auto& [what, bytes] : {std::pair{"zip", StoredZip(files)}, std::pair{"LHA", StoredLzh(files)}}) {
    SCOPED_TRACE(what);
    auto counting = std::make_shared<CountingFile>(Host::MemoryFile(bytes));
    const Host::Archive archive(counting);
    ASSERT_EQ(archive.Entries().size(), files.size());
    for (const std::size_t index : {250, 10, 11, 200, 5, 299, 0}) {
      SCOPED_TRACE(index);
      const Host::Archive::Entry* entry = archive.Find({"dat", NumberedName(index)});
      ASSERT_NE(entry, nullptr);
      counting->bytesRead = 0;
      const std::unique_ptr<Host::PackedFile> file = archive.Open(*entry);
      EXPECT_EQ(ReadWhole(*file), files[index].second);
      // The headers walked past were kept from the listing: only the file's own data is read.
      EXPECT_LE(counting->bytesRead, 2 * kFileBytes);
    }
  }
}

TEST_F(Archives, DataRunningPastTheEndIsDamagedData) {
  // The picture's own bytes are there, and a picture is read no further than them.
  UnitOpen::OpenStory(kArchives + "past-the-end.zip");
  Image::TBitmap picture;
  Host::LoadBitmapFile(picture, Host::Cp932("dat\\表.bmp"));
  EXPECT_EQ(Testing::At(picture, 0, 0), (Testing::Pixel{60, 160, 30}));
  // Read on to its declared size, the file is damaged; the archive's other files still read.
  try {
    Host::ReadTextFile(Host::Cp932("dat\\表.bmp"));
    ADD_FAILURE() << "read past the end";
  } catch (const Host::TextFileError& error) {
    EXPECT_EQ(error.Code(), Host::TextFileError::kReadFault);
  }
  EXPECT_EQ(Host::ReadTextFile("dat\\story.txt"), Host::Cp932("#cg 海.bmp\n海だ。\n@\n#cg 表.bmp\n表だ。\n#end\n"));
}

TEST_F(Archives, TheCountOfFilesIsALimitSaidAsOne) {
  Testing::ScratchFolder folder;
  struct Case {
    std::size_t files;
    bool opens;
  };
  // Past 65,535 files a zip's count lies in its zip64 end records.
  for (const Case c : {Case{70000, true}, Case{Host::kMaxArchiveFiles + 1, false}}) {
    SCOPED_TRACE(c.files);
    Files files{{"dat/story.txt", "page\n"}};
    for (std::size_t i = 1; i < c.files; ++i) files.emplace_back("dat/" + NumberedName(i), "");
    const std::string path = folder.Write("many.zip", StoredZip(files)).string();
    try {
      UnitOpen::OpenStory(path, true);
      EXPECT_TRUE(c.opens);
      EXPECT_EQ(Host::ReadTextFile("dat\\story.txt"), "page\n");
    } catch (const UnitOpen::StoryOpenError& error) {
      EXPECT_FALSE(c.opens);
      EXPECT_EQ(error.English(), "The archive " + path + " holds more than 100000 files, the most the player reads.");
      EXPECT_EQ(std::string(error.what()).find("『" + path + "』のファイルは 100000 を超えています"), 0u) << error.what();
    }
  }
}

TEST_F(Archives, JapaneseNamesAreReadAsTheSystemThatPackedThemWroteThem) {
  // The same story as each system packs it: a folder around dat/, and macOS's and hidden files
  // beside it.
  struct Case {
    const char* file;
    const char* folder;  // the story folder's name
  };
  const Case cases[] = {
      {"cp932.zip", "物語"},        // Japanese Windows: code page 932, unmarked
      {"utf8.zip", "物語"},         // UTF-8, marked so
      {"infozip.zip", "物語"},      // Info-ZIP on Linux: UTF-8, unmarked
      {"macos.zip", "ものがたり"},  // macOS: UTF-8 unmarked and decomposed ("が" as "か" and a mark)
      {"zip64.zip", "物語"},        // zip64 extra fields in the local headers
      {"story.lzh", "物語"},        // LHA, level 0 headers, code page 932 ("表" ends in "\")
      {"level1.lzh", "物語"},       // LHA, level 1 headers, the folder in an extended header
      {"level2.lzh", "物語"},       // LHA, level 2 headers, code page 932
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto archive = Host::ReadArchive(kArchives + c.file);
    const std::string folder = c.folder;
    EXPECT_EQ(Listing(*archive), (std::vector<std::string>{folder + "/dat/story.txt", folder + "/dat/海.bmp",
                                                           folder + "/dat/表.bmp"}));
    EXPECT_EQ(UnitOpen::StoryFolderIn(archive->Files(), c.file), std::vector<std::string>{Host::Cp932(folder)});
  }
}

TEST_F(Archives, UnmarkedNamesAreUtf8OnlyWhereEveryNameOfTheArchiveIs) {
  struct Case {
    const char* file;
    std::vector<std::string> listing;
  };
  const Case cases[] = {
      // One unmarked name that is no UTF-8 ("表" in code page 932) makes them all code page 932:
      // "海" written in UTF-8 then reads as other characters.
      {"mixed.zip", {"dat/story.txt", "dat/表.bmp", "dat/豬ｷ.bmp"}},
      // Unmarked UTF-8 that code page 932 cannot hold leaves that file out, and only it.
      {"beyond-cp932.zip", {"dat/story.txt", "dat/海.bmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Listing(*Host::ReadArchive(kArchives + c.file)), c.listing);
  }
}

TEST_F(Archives, AMountedStoryReadsAsAFolder) {
  for (const char* name : {"cp932.zip", "infozip.zip", "zip64.zip", "story.lzh", "level1.lzh", "level2.lzh"}) {
    SCOPED_TRACE(name);
    Restart();
    UnitOpen::OpenStory(kArchives + name);
    // The units' own paths, in another letter case too; what is not there is not found.
    EXPECT_TRUE(Host::FileExists("dat\\story.txt"));
    EXPECT_TRUE(Host::FileExists(Host::Cp932("DAT\\海.BMP")));
    EXPECT_FALSE(Host::FileExists("dat"));
    EXPECT_FALSE(Host::FileExists("dat\\missing.bmp"));
    EXPECT_FALSE(Host::FileExists(Host::Cp932("物語\\dat\\story.txt")));
    EXPECT_EQ(Host::ReadTextFile("dat\\story.txt"), Host::Cp932("#cg 海.bmp\n海だ。\n@\n#cg 表.bmp\n表だ。\n#end\n"));
    Image::TBitmap picture;
    Host::LoadBitmapFile(picture, Host::Cp932("dat\\表.bmp"));
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(Testing::At(picture, 0, 0), (Testing::Pixel{60, 160, 30}));
    try {
      Host::ReadTextFile("dat\\missing.txt");
      ADD_FAILURE() << "a missing file was read";
    } catch (const Host::TextFileError& error) {
      EXPECT_EQ(error.Code(), Host::TextFileError::kFileNotFound);
    }
    // The story plays from it: both pages with their pictures.
    UnitStory::LoadStory();
    UnitStory::AdvanceStory();
    EXPECT_EQ(UnitBmp::CurrentPictureName(), Host::Cp932("海.bmp"));
    UnitStory::AdvanceStory();
    EXPECT_EQ(UnitBmp::CurrentPictureName(), Host::Cp932("表.bmp"));
    EXPECT_EQ(UnitCommon::TextLines().lines[0], Host::Cp932("表だ。"));
    EXPECT_TRUE(backend_->Boxes().empty());
    // Absolute paths still name the file system.
    EXPECT_TRUE(Host::FileExists(kArchives + "cp932.zip"));
  }
}

TEST_F(Archives, OnlyTheStoryFoldersDatFolderIsTheStorys) {
  const auto archive = Host::ReadArchive(kArchives + "beside.zip");
  const std::vector<std::string> folder = UnitOpen::StoryFolderIn(archive->Files(), "beside.zip");
  std::vector<std::string> paths;
  for (const std::size_t file : UnitOpen::StoryFilesIn(archive->Files(), folder)) {
    paths.push_back(UnitOpen::PathBelow(archive->Files().Names(file), folder));
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"dat/story.txt", "Dat/海.bmp"}));
}

// The story's files below its folder among listed paths (an archive's or a picked folder's), or
// "no story" / the names of several; paths FileNames leaves out are not listed.
std::vector<std::string> StoryOfPaths(const std::vector<std::string>& paths) {
  Host::FileList files;
  for (const std::string& path : paths) {
    if (std::optional<std::vector<std::string>> names = Host::FileNames(path)) files.Add(std::move(*names));
  }
  const std::set<std::vector<std::string>> folders = UnitOpen::StoryFoldersIn(files);
  if (folders.empty()) return {"no story"};
  if (folders.size() > 1) {
    std::vector<std::string> names{"several"};
    for (const std::vector<std::string>& folder : folders) names.push_back(folder[0]);
    return names;
  }
  std::vector<std::string> story;
  for (const std::size_t file : UnitOpen::StoryFilesIn(files, *folders.begin())) {
    story.push_back(UnitOpen::PathBelow(files.Names(file), *folders.begin()));
  }
  return story;
}

TEST(StoryFolders, DatStoryTxtAtTheTopOrOneFolderDownWhatOtherSystemsLeaveDropped) {
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> story;
  };
  const Case cases[] = {
      {"dat at the top", {"dat/story.txt", "dat/a.bmp", "readme.txt"}, {"dat/story.txt", "dat/a.bmp"}},
      {"a film beside dat/", {"lantern/dat/story.txt", "lantern/film.mp4", "lantern/extra/dat/a.bmp"}, {"dat/story.txt"}},
      {"DAT/Story.TXT from Windows", {"Lantern/DAT/Story.TXT", "Lantern\\DAT\\A.BMP"}, {"DAT/Story.TXT", "DAT/A.BMP"}},
      {"a zip made by macOS Finder", {"lantern/dat/story.txt", "__MACOSX/lantern/dat/._story.txt", "lantern/.DS_Store"},
       {"dat/story.txt"}},
      {"dot-files, empty and . names", {"./dat//story.txt", "dat/._a.bmp", ".git/config", "dat/.hidden/b.bmp"}, {"dat/story.txt"}},
      {"paths that climb out or start at a root", {"../dat/story.txt", "dat/../../a", "/dat/story.txt", "C:/dat/story.txt"},
       {"no story"}},
      {"a NUL in a name", {"lantern/DAT/story.txt", std::string("lantern\0dat/q/r", 15)}, {"DAT/story.txt"}},
      {"no dat/story.txt", {"dat/a.bmp", "lantern/dat/a.bmp"}, {"no story"}},
      {"story.txt two folders down or outside dat", {"a/b/dat/story.txt", "story.txt", "data/story.txt"}, {"no story"}},
      {"two stories", {"lantern/dat/story.txt", "harbour/DAT/story.txt"}, {"several", "harbour", "lantern"}},
      {"the top's story before one a folder down", {"dat/story.txt", "lantern/dat/story.txt"}, {"dat/story.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StoryOfPaths(c.paths), c.story);
  }
}

TEST_F(Archives, EntriesOutsideTheStoryAreLeftOut) {
  const auto archive = Host::ReadArchive(kArchives + "traversal.zip");
  EXPECT_EQ(Listing(*archive), std::vector<std::string>{"dat/story.txt"});
  UnitOpen::OpenStory(kArchives + "traversal.zip");
  EXPECT_EQ(Host::ReadTextFile("dat\\story.txt"), "inside\n");
  EXPECT_FALSE(Host::FileExists("..\\dat\\story.txt"));
  EXPECT_FALSE(Host::FileExists("dat\\evil.bmp"));
}

TEST_F(Archives, StoriesThatCannotBeOpenedSayWhyAndName) {
  struct Case {
    std::string path;
    std::string english;  // a part of the English line
  };
  std::vector<Case> cases = {
      {kArchives + "nowhere.zip", "The story " + kArchives + "nowhere.zip was not found."},
      // A folder with no story is said as an archive with none is, in both languages.
      {kArchives, "The folder " + kArchives + " holds no dat/story.txt."},
      {kArchives + "damaged.zip", "The story " + kArchives + "damaged.zip is no archive that can be read"},
      {kArchives + "damaged-directory.zip", "The story " + kArchives + "damaged-directory.zip is no archive that can be read"},
      {kArchives + "make_archives.py", "The story " + kArchives + "make_archives.py is no archive that can be read"},
      {kArchives + "no-story.zip", "The archive " + kArchives + "no-story.zip holds no dat/story.txt"},
      {kArchives + "two-stories.zip", "The archive " + kArchives + "two-stories.zip holds more than one story: a/, b/."},
      {kArchives + "password.zip",
       "The story " + kArchives + "password.zip protects dat/story.txt with a password, which is not supported."},
  };
#ifndef _WIN32
  // A device where a story is expected says what it is, not that access is denied.
  cases.push_back({"/dev/zero", "The story /dev/zero is neither a folder nor a file: a FIFO, a device or a socket."});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      UnitOpen::OpenStory(c.path, true);
      ADD_FAILURE() << "opened";
    } catch (const UnitOpen::StoryOpenError& error) {
      EXPECT_NE(error.English().find(c.english), std::string::npos) << error.English();
      // The Japanese line names the path too.
      EXPECT_EQ(std::string(error.what()).find("『" + c.path + "』"), 0u) << error.what();
    }
    EXPECT_FALSE(Host::FileExists("dat\\story.txt"));
  }
}

TEST_F(Archives, AFolderOrItsDatFolderIsEntered) {
  WriteStory("a\n");
  const std::string story = StoryFolder().string();
  for (const std::string& path : {story, story + "/dat", story + "/dat/"}) {
    SCOPED_TRACE(path);
    Testing::ScratchFolder elsewhere;
    std::filesystem::current_path(elsewhere.Path());
    UnitOpen::OpenStory(path);
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), story));
    EXPECT_EQ(Host::ReadTextFile("dat\\story.txt"), "a\n");
    std::filesystem::current_path(story);
  }
}

}  // namespace
