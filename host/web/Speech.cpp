// host/web/Speech.cpp -- no speech service in the program: the web page reads each page aloud with the
// browser's speech synthesis itself.
#include "host/Speech.h"

namespace Host {

void OpenSpeech() {}

SpeechReport CheckSpeech() {
  SpeechReport report;
  report.state = SpeechState::failed;
  report.failure = "the page reads aloud itself";
  return report;
}

void Say(const std::vector<SpokenLine>&) {}

void StopSpeech() {}

bool Speaking() { return false; }

void CloseSpeech() {}

}  // namespace Host
