// runtime/sdl/QuestionBox.h -- a yes-or-no question in a box the player draws itself: its text and its
// buttons in the face of the page text (Japanese and Latin alike), at the desktop's scale, with the
// keys a desktop's boxes take (Tab and the arrows move between the buttons, Space and Return press
// the one chosen, Escape answers No).
#pragma once

#include <SDL.h>

#include <string>

namespace Runtime {

enum class Answer { yes, no, none };

// Shows the question (code page 932, lines parted by "\n") under the caption, modal for parent (may
// be null), at the scale (screen pixels a point of the box takes; less where the screen is smaller),
// until it is answered: Answer::none when the box cannot be shown. Input for other windows meanwhile
// is dropped; their other events wait until it is answered.
Answer AskInQuestionBox(const std::string& question, const std::string& caption, int scale, SDL_Window* parent);

}  // namespace Runtime
