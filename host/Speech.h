// host/Speech.h -- reading text aloud through the platform's speech service: speech-dispatcher on
// Linux, SAPI on Windows; none in the browser build, whose page reads aloud with the browser's own.
// No call waits for the service: each returns at once, the service is talked to on a thread of its
// own, and a service that stops answering is let go (CheckSpeech says why).
#pragma once

#include <string>
#include <vector>

namespace Host {

// A line to say (UTF-8) and its language ("ja", "en").
struct SpokenLine {
  std::string text;
  std::string language;
};

enum class SpeechState {
  closed,      // no service: OpenSpeech connects
  connecting,  // connecting (lines said meanwhile wait for the connection)
  ready,       // connected
  failed,      // the connection failed or was lost, and has been let go: OpenSpeech connects anew
};

// What CheckSpeech finds. failure is set with failed, notice once for something the reader should
// know while the service works (how it reads Japanese); each is one line of English.
struct SpeechReport {
  SpeechState state = SpeechState::closed;
  bool wasConnected = false;  // with failed: the connection had been made (it was lost)
  std::string failure;
  std::string notice;
};

// Starts connecting to the speech service, unless connected or connecting already.
void OpenSpeech();
// The connection's state, after applying the limits: a service that has not answered a request
// within about two seconds (five while connecting, a service started on the way included), that
// went away, or that has said nothing of a line long past its time, is let go as failed. A failure
// is reported once; the state is closed after it.
SpeechReport CheckSpeech();
// Says the lines one after another, each in its own language, once whatever was being said has
// stopped; no line cuts another short. Control characters are left out, and Japanese goes in the form
// the voice reads best. Waits for a connection being made; nothing without one.
void Say(const std::vector<SpokenLine>& lines);
// Stops whatever is being said.
void StopSpeech();
// True while lines said have not all ended (a connection being made with lines to say counts), within
// the limits CheckSpeech applies.
bool Speaking();
// Stops whatever is being said and lets go of the service, waiting at most half a second for it.
void CloseSpeech();

}  // namespace Host
