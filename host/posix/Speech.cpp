// host/posix/Speech.cpp -- reading aloud through speech-dispatcher (libspeechd), which starts the
// service when it is installed and not running. The library tells of each message's end on a
// thread of its own, which must never wait for the program's (it also carries the replies the
// program waits for): it only notes the message's number.
#include "host/Speech.h"

#include <libspeechd.h>

#include <cstdlib>
#include <mutex>
#include <set>

namespace Host {
namespace {

SPDConnection* connection = nullptr;
std::mutex notes;
std::set<std::size_t> said;   // the messages of what is being said
std::set<std::size_t> ended;  // messages the service ended or cancelled since

void MessageEnded(std::size_t message, std::size_t, SPDNotificationType) {
  const std::lock_guard<std::mutex> lock(notes);
  ended.insert(message);
}

void Forget() {
  const std::lock_guard<std::mutex> lock(notes);
  said.clear();
  ended.clear();
}

}  // namespace

bool OpenSpeech(std::string& error) {
  if (connection != nullptr) return true;
  char* reason = nullptr;
  connection = spd_open2("vestrel", "reader", nullptr, SPD_MODE_THREADED, nullptr, 1, &reason);
  if (connection == nullptr) {
    error = reason != nullptr ? reason : "speech-dispatcher does not answer";
    std::free(reason);
    return false;
  }
  connection->callback_end = MessageEnded;
  connection->callback_cancel = MessageEnded;
  spd_set_notification_on(connection, SPD_END);
  spd_set_notification_on(connection, SPD_CANCEL);
  spd_set_language(connection, "ja");
  return true;
}

void Say(const std::vector<std::string>& lines) {
  if (connection == nullptr) return;
  StopSpeech();
  for (const std::string& line : lines) {
    const int message = spd_say(connection, SPD_TEXT, line.c_str());
    if (message <= 0) continue;
    const std::lock_guard<std::mutex> lock(notes);
    said.insert(static_cast<std::size_t>(message));
  }
}

void StopSpeech() {
  if (connection == nullptr) return;
  spd_cancel(connection);
  Forget();
}

bool Speaking() {
  const std::lock_guard<std::mutex> lock(notes);
  for (const std::size_t message : said) {
    if (ended.count(message) == 0) return true;
  }
  return false;
}

void CloseSpeech() {
  if (connection == nullptr) return;
  spd_close(connection);
  connection = nullptr;
  Forget();
}

}  // namespace Host
