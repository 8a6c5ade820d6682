// story/UnitStory.cpp -- placeholder until the story stepping lands.
#include "story/UnitStory.h"

namespace UnitStory {

void LoadStory() {}
void AdvanceStory() {}
bool StoryEnded() { return false; }
void ResetStory() {}

}  // namespace UnitStory
