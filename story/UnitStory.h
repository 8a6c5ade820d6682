// story/UnitStory.h -- turns the script into pages, one step per click.
#pragma once

namespace UnitStory {

// Loads "dat\story.txt" into the script store (a missing file is reported and ends the program).
void LoadStory();
// Prepares the next page, or ends the program once the story has ended.
void AdvanceStory();
// True once an "#end" has closed a page with content.
bool StoryEnded();
// Forgets the ended state, for tests that play several stories in one process.
void ResetStory();

}  // namespace UnitStory
