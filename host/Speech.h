// host/Speech.h -- reading text aloud through the platform's speech service: speech-dispatcher on
// Linux, SAPI on Windows; none in the browser build, whose page reads aloud with the browser's own.
#pragma once

#include <string>
#include <vector>

namespace Host {

// Connects to the speech service, once (later calls answer at once). False, with the reason in
// error (UTF-8), when none answers.
bool OpenSpeech(std::string& error);
// Says the lines (UTF-8, Japanese) one after another, after stopping whatever was being said.
// Nothing without a connection.
void Say(const std::vector<std::string>& lines);
// Stops whatever is being said.
void StopSpeech();
// True while something said has not ended.
bool Speaking();
// Lets go of the service (OpenSpeech connects anew).
void CloseSpeech();

}  // namespace Host
