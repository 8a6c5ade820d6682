// host/speech/Session.cpp -- host/Speech.h on a session with a thread of its own.
#include "host/speech/Session.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

namespace Host {
namespace Speech {
namespace {

using namespace std::chrono_literals;

// How long what was said may go without a sign of progress (queued, begun, ended) before the service
// is taken to have stopped reading: a voice says about eight kana a second at its usual rate.
constexpr Clock::duration kLineBase = 5s;
constexpr Clock::duration kLinePerCharacter = 300ms;
// How long closing waits for the session to stop what it says and let go.
constexpr Clock::duration kCloseWait = 500ms;

// The window's thread's own: its session, and a failure found and not yet reported.
std::shared_ptr<Session> current;
std::optional<SpeechReport> lost;

// Lets a session go (its lock held): its thread ends at its next look, a call under way cut short
// where the platform can.
void Abandon(Session& session) {
  session.abandoned = true;
  if (session.cut) session.cut();
  session.work.notify_all();
}

// Applies the limits to the current session: one that failed or missed a limit is let go, and the
// failure kept for CheckSpeech.
void ApplyLimits() {
  if (!current) return;
  Session& session = *current;
  {
    const std::lock_guard<std::mutex> guard(session.lock);
    const Clock::time_point now = Clock::now();
    std::size_t longest = 0;
    for (const auto& [message, characters] : session.unfinished) longest = std::max(longest, characters);
    std::string failure;
    if (!session.failure.empty()) {
      failure = session.failure;
    } else if (session.finished) {
      failure = "the speech service closed the connection";
    } else if (session.callSince && now - *session.callSince > session.callLimit) {
      failure = session.connected ? "the speech service stopped answering" : "the speech service does not answer";
    } else if (session.hungUp && session.hungUp()) {
      failure = "the speech service went away";
    } else if (!session.unfinished.empty() &&
               now - session.progress > kLineBase + kLinePerCharacter * static_cast<long>(longest)) {
      failure = "the speech service stopped reading";
    }
    if (failure.empty()) return;
    lost = SpeechReport{SpeechState::failed, session.connected, failure, std::exchange(session.notice, {})};
    Abandon(session);
  }
  current.reset();
}

}  // namespace

void Connected(Session& session, const std::string& notice, std::function<void()> cut, std::function<bool()> hungUp) {
  const std::lock_guard<std::mutex> guard(session.lock);
  session.connected = true;
  session.notice = notice;
  session.cut = std::move(cut);
  session.hungUp = std::move(hungUp);
  // Cut at once if the session was let go while it connected.
  if (session.abandoned && session.cut) session.cut();
}

void Disconnecting(Session& session) {
  const std::lock_guard<std::mutex> guard(session.lock);
  session.cut = nullptr;
  session.hungUp = nullptr;
}

bool TakeWork(Session& session, Work& work, std::optional<Clock::duration> poll) {
  std::unique_lock<std::mutex> guard(session.lock);
  const auto ready = [&] {
    return session.abandoned || session.pending.stop || session.pending.lines || session.pending.close;
  };
  if (poll) {
    session.work.wait_for(guard, *poll, ready);
  } else {
    session.work.wait(guard, ready);
  }
  if (session.abandoned) return false;
  work = std::exchange(session.pending, Work());
  if (work.stop || work.close) session.unfinished.clear();
  return true;
}

void Queued(Session& session, long message, std::size_t characters) {
  const std::lock_guard<std::mutex> guard(session.lock);
  if (session.endedEarly.erase(message) == 0) session.unfinished[message] = characters;
  session.progress = Clock::now();
}

void Began(Session& session, long message) {
  const std::lock_guard<std::mutex> guard(session.lock);
  if (session.unfinished.count(message) != 0) session.progress = Clock::now();
}

void Ended(Session& session, long message) {
  const std::lock_guard<std::mutex> guard(session.lock);
  if (session.unfinished.erase(message) != 0) {
    session.progress = Clock::now();
  } else if (session.endedEarly.size() < 64) {
    // The end of a line whose number its Queued has yet to give (or of one stopped since: these are
    // few and never asked about again).
    session.endedEarly.insert(message);
  }
}

void Finish(Session& session, const std::string& failure) {
  const std::lock_guard<std::mutex> guard(session.lock);
  session.failure = failure;
  session.finished = true;
  session.done.notify_all();
}

}  // namespace Speech

using Speech::current;
using Speech::lost;

void OpenSpeech() {
  Speech::ApplyLimits();
  if (current) return;
  lost.reset();
  auto session = std::make_shared<Speech::Session>();
  try {
    std::thread(Speech::ServeSpeech, session).detach();
  } catch (const std::system_error& error) {
    lost = SpeechReport{SpeechState::failed, false, std::string("no thread to read aloud on: ") + error.what(), {}};
    return;
  }
  current = std::move(session);
}

SpeechReport CheckSpeech() {
  Speech::ApplyLimits();
  if (lost) return *std::exchange(lost, std::nullopt);
  SpeechReport report;
  if (!current) return report;
  const std::lock_guard<std::mutex> guard(current->lock);
  report.state = current->connected ? SpeechState::ready : SpeechState::connecting;
  report.notice = std::exchange(current->notice, {});
  return report;
}

void Say(const std::vector<SpokenLine>& lines) {
  Speech::ApplyLimits();
  if (!current) return;
  const std::lock_guard<std::mutex> guard(current->lock);
  current->pending.stop = true;
  current->pending.lines = lines;
  current->unfinished.clear();
  current->work.notify_all();
}

void StopSpeech() {
  if (!current) return;
  const std::lock_guard<std::mutex> guard(current->lock);
  current->pending.stop = true;
  current->pending.lines.reset();
  current->unfinished.clear();
  current->work.notify_all();
}

bool Speaking() {
  Speech::ApplyLimits();
  if (!current) return false;
  const std::lock_guard<std::mutex> guard(current->lock);
  return current->pending.lines.has_value() || !current->unfinished.empty();
}

void CloseSpeech() {
  lost.reset();
  if (!current) return;
  {
    std::unique_lock<std::mutex> guard(current->lock);
    current->pending.close = true;
    current->work.notify_all();
    if (!current->done.wait_for(guard, Speech::kCloseWait, [] { return current->finished; })) Speech::Abandon(*current);
  }
  current.reset();
}

}  // namespace Host
