// host/web/Speech.cpp -- no speech service in the program: the web page reads each page aloud with the
// browser's speech synthesis itself.
#include "host/Speech.h"

namespace Host {

bool OpenSpeech(std::string& error) {
  error = "the page reads aloud itself";
  return false;
}

void Say(const std::vector<std::string>&) {}

void StopSpeech() {}

bool Speaking() { return false; }

void CloseSpeech() {}

}  // namespace Host
