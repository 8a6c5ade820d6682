// reader/UnitBookmark.h -- the reader's place in each story, kept between runs: how many pages were
// turned, under a key made of the bytes of dat/story.txt (a changed story is a new one).
#pragma once

#include <string>

namespace UnitBookmark {

// Where a story whose place is kept starts: where the reader says, asked in a box before its first
// page (the default); at the page after the last one turned (--continue); where the start-up setting
// says (--page).
enum class Reopening { ask, continueThere, asGiven };

// Keeps places as files in a folder (a file-system path, Host::StateFolder for the player; "" keeps
// none, as vestrel-preview and the tests do). whyNone: why there is no folder where one was looked
// for (Host::StateFolderMissing), said in the one line a place not kept costs, at once.
void KeepPlacesIn(const std::string& folder, Reopening reopening, const std::string& whyNone = "");

// The key of the story in "dat\": the 64-bit FNV-1a hash of the bytes of dat/story.txt as 16 hex
// digits, a hyphen and the number of bytes; "" when the file cannot be read.
std::string StoryKey();

// After LoadStory: finds the loaded story's place (removing the unfinished copies of it that a
// killed player left); when continuing, sets the start page (UnitStory::SetStartPage) to the page
// after the pages turned, or the story's last page where that is beyond its end. Asked
// (Reopening::ask), a box (or the window's own question, Runtime::AskToContinue) says where the
// reader stopped and offers to continue there: Yes continues, No starts at page 1 and keeps the old
// place until a page is turned. A place file that holds no count of pages counts as none.
void OpenPlace();
// The pages turned that the place of the loaded story records; 0 when none.
int RecordedTurns();

// After a click's step: writes the pages turned so far (UnitStory::PageNumber() - 1) in place of the old
// record, atomically; once the story is over, removes its record, whatever failed before. A write
// that fails is tried again at the next turn; it costs one line on standard error, the first time
// only (and one more the first time a later write succeeds), and never stops the story.
void RecordPlace();

// Keeps no places again and forgets the story's, for tests.
void ResetBookmark();

}  // namespace UnitBookmark
