// host/speech/Session.h -- a connection to the platform's speech service, shared by the platforms that
// talk to one themselves (posix/: speech-dispatcher, win32/: SAPI). A service's calls may wait without
// a limit, so none is made on the window's thread: each connection is a session with a thread of its
// own, to which the window's thread hands work and from which it reads reports, under a lock never
// held across a call into the service. A session whose service misses a limit is let go: its waits
// are cut where the platform can, and its thread ends on its own. Each platform answers ServeSpeech,
// the session's thread, in its own folder; Session.cpp answers host/Speech.h on top of it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/Speech.h"

namespace Host::Speech {

using Clock = std::chrono::steady_clock;

// How long the service has to answer a request, and to connect (a service started on the way
// included).
constexpr Clock::duration kAnswerLimit = std::chrono::seconds(2);
constexpr Clock::duration kConnectLimit = std::chrono::seconds(5);

// What the window's thread hands a session's thread.
struct Work {
  bool stop = false;                             // stop whatever is being said
  std::optional<std::vector<SpokenLine>> lines;  // then say these
  bool close = false;                            // stop, and let go of the service
};

struct Session {
  std::mutex lock;
  std::condition_variable work;  // work handed over, or the session let go
  std::condition_variable done;  // the session's thread has let go of the service

  Work pending;
  bool abandoned = false;  // let go by the window's thread: the session's thread ends at its next look

  bool connected = false;
  bool finished = false;
  std::string failure;                        // why the session ended, where it failed
  std::string notice;                         // for the reader, once
  std::optional<Clock::time_point> callSince;  // a call into the service under way since
  Clock::duration callLimit{};
  std::map<long, std::size_t> unfinished;  // what was said and has not ended: its characters
  std::set<long> endedEarly;               // ended before its number was known
  Clock::time_point progress;              // the last sign that the service reads
  // Set by the platform once connected, called with the lock held: cut ends the service's waits
  // (where the platform can), hungUp tells that the service went away.
  std::function<void()> cut;
  std::function<bool()> hungUp;
};

// The session's thread, each platform's own: connects (Connected), then takes work (TakeWork) and
// does it (CallService around every call into the service, Queued for what it said), until TakeWork
// says to end; then lets go of the service (Disconnecting first) and calls Finish.
void ServeSpeech(std::shared_ptr<Session> session);

// Runs a call into the service under a limit; false once the session has been let go (the call may
// have been cut short by it), when the thread must end.
template <typename Call>
bool CallService(Session& session, Clock::duration limit, Call&& call) {
  {
    const std::lock_guard<std::mutex> guard(session.lock);
    if (session.abandoned) return false;
    session.callSince = Clock::now();
    session.callLimit = limit;
  }
  call();
  const std::lock_guard<std::mutex> guard(session.lock);
  session.callSince.reset();
  return !session.abandoned;
}

// The service answers: notice (may be empty) is for the reader; cut and hungUp as in Session.
void Connected(Session& session, const std::string& notice, std::function<void()> cut, std::function<bool()> hungUp);
// The connection is about to go: cut and hungUp are not called from here on (what they use may be
// closed, and its number another file's).
void Disconnecting(Session& session);
// Waits for work (at most poll, where given: work then comes back empty) and takes it; false when the
// thread must end: let go, or failed. A stop clears what was unfinished.
bool TakeWork(Session& session, Work& work, std::optional<Clock::duration> poll = std::nullopt);
// What was said (a message's number, where the service gives one) and its characters; its progress.
void Queued(Session& session, long message, std::size_t characters);
void Began(Session& session, long message);
void Ended(Session& session, long message);
// The session's thread ends: it failed (failure set) or was closed or let go (failure empty).
void Finish(Session& session, const std::string& failure);

}  // namespace Host::Speech
