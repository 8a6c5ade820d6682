// host/posix/Speech.cpp -- reading aloud through speech-dispatcher (libspeechd), which starts the
// service when it is installed and not running, on a session's thread (host/speech/Session.h): each
// line a message of its own, queued after the one before, in its own language. Where the voice for
// Japanese is espeak-ng (Debian's default), which says every kanji as "Chinese letter", Japanese lines
// go as MeCab pronounces them, in kana; where the service has another module with a Japanese voice,
// they go to it as they are.
#include "host/Speech.h"

#include <libspeechd.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "host/CodePage.h"
#include "host/posix/Readings.h"
#include "host/speech/Session.h"

namespace Host::Speech {
namespace {

// At most this much of a line is said (a page's lines are far shorter).
constexpr std::size_t kMaxLineBytes = 4096;

// The session the library's notices go to: the library calls them with no way to tell whose. Never
// destroyed: a session's thread let go may outlive the program's static objects.
struct Listening {
  std::mutex lock;
  std::shared_ptr<Session> session;
};

Listening& Listener() {
  static Listening* const listening = new Listening;
  return *listening;
}

void Listen(const std::shared_ptr<Session>& session) {
  const std::lock_guard<std::mutex> guard(Listener().lock);
  Listener().session = session;
}

// The session's notices end (a newer session may be listening already).
void StopListening(const std::shared_ptr<Session>& session) {
  const std::lock_guard<std::mutex> guard(Listener().lock);
  if (Listener().session == session) Listener().session.reset();
}

void Notice(std::size_t message, std::size_t, SPDNotificationType type) {
  std::shared_ptr<Session> session;
  {
    const std::lock_guard<std::mutex> guard(Listener().lock);
    session = Listener().session;
  }
  if (!session) return;
  if (type == SPD_EVENT_BEGIN) {
    Began(*session, static_cast<long>(message));
  } else {
    Ended(*session, static_cast<long>(message));
  }
}

// How Japanese is said: by a module whose voices read it (kanji included), or by the default module,
// which for espeak-ng needs the text in kana.
struct JapaneseVoice {
  std::string module;         // the module for Japanese lines
  std::string defaultModule;  // the module for the others ("" where the service did not say)
  bool needsKana = false;
};

bool IsEspeak(std::string_view module) { return module.substr(0, 6) == "espeak"; }

JapaneseVoice ChooseJapaneseVoice(Session& session, SPDConnection* connection) {
  JapaneseVoice voice;
  char* defaultModule = nullptr;
  char** modules = nullptr;
  if (!CallService(session, kAnswerLimit, [&] {
        defaultModule = spd_get_output_module(connection);
        modules = spd_list_modules(connection);
      })) {
    return voice;
  }
  voice.defaultModule = defaultModule != nullptr ? defaultModule : "";
  std::free(defaultModule);
  for (char** module = modules; module != nullptr && *module != nullptr && voice.module.empty(); ++module) {
    const std::string name = *module;
    if (IsEspeak(name) || name == "dummy") continue;
    SPDVoice** voices = nullptr;
    if (!CallService(session, kAnswerLimit, [&] {
          if (spd_set_output_module(connection, name.c_str()) == 0) voices = spd_list_synthesis_voices(connection);
        })) {
      break;
    }
    for (SPDVoice** each = voices; each != nullptr && *each != nullptr; ++each) {
      if ((*each)->language != nullptr && std::string_view((*each)->language).substr(0, 2) == "ja") voice.module = name;
    }
    if (voices != nullptr) free_spd_voices(voices);
  }
  if (modules != nullptr) free_spd_modules(modules);
  if (!voice.module.empty() && !voice.defaultModule.empty()) {
    CallService(session, kAnswerLimit, [&] { spd_set_output_module(connection, voice.defaultModule.c_str()); });
  }
  voice.needsKana = voice.module.empty() && (voice.defaultModule.empty() || IsEspeak(voice.defaultModule));
  if (voice.module.empty()) voice.module = voice.defaultModule;
  return voice;
}

// A line cut to kMaxLineBytes at a character's start.
std::string Bounded(std::string text) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t length = Utf8CharacterLength(std::string_view(text).substr(end));
    if (end + length > kMaxLineBytes) break;
    end += length;
  }
  text.resize(end);
  return text;
}

std::size_t Characters(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); at += Utf8CharacterLength(text.substr(at))) ++characters;
  return characters;
}

// True once the service has closed its end of the socket.
bool HungUp(int socket) {
  pollfd watched{socket, POLLRDHUP, 0};
  return poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// The library's connection, its socket seen through a copy of its own: the library closes its
// descriptor when the service goes, and a number closed may be another file's by then. The session
// stops using the copy before it is closed.
struct Connection {
  std::shared_ptr<Session> session;
  SPDConnection* library = nullptr;
  int socket = -1;

  ~Connection() {
    Disconnecting(*session);
    StopListening(session);
    if (library != nullptr) spd_close(library);
    if (socket >= 0) close(socket);
  }
};

// Connects; "" when it did, else why not. The notices go to the session from then on.
std::string Connect(const std::shared_ptr<Session>& session, Connection& connection, JapaneseVoice& japanese,
                    Readings& readings) {
  char* reason = nullptr;
  if (!CallService(*session, kConnectLimit, [&] {
        connection.library = spd_open2("vestrel", "reader", nullptr, SPD_MODE_THREADED, nullptr, 1, &reason);
      })) {
    std::free(reason);
    return {};
  }
  if (connection.library == nullptr) {
    const std::string why = SpeakableText(reason != nullptr ? reason : "");
    std::free(reason);
    return why.empty() ? "speech-dispatcher does not answer" : why;
  }
  connection.socket = dup(connection.library->socket);
  Listen(session);
  connection.library->callback_begin = Notice;
  connection.library->callback_end = Notice;
  connection.library->callback_cancel = Notice;
  SPDConnection* library = connection.library;
  const bool notified = CallService(*session, kAnswerLimit, [&] {
    spd_set_notification_on(library, SPD_BEGIN);
    spd_set_notification_on(library, SPD_END);
    spd_set_notification_on(library, SPD_CANCEL);
  });
  if (notified) japanese = ChooseJapaneseVoice(*session, library);
  std::string notice;
  std::string why;
  if (japanese.needsKana && !readings.Open(why)) {
    notice = "reading aloud will spell kanji out, as the voice cannot read them: " + why + " (mecab-ipadic-utf8 gives it readings)";
  }
  const int socket = connection.socket;
  Connected(*session, notice, [socket] { shutdown(socket, SHUT_RDWR); }, [socket] { return HungUp(socket); });
  return {};
}

}  // namespace

void ServeSpeech(std::shared_ptr<Session> session) {
  // A write to a socket the service closed fails instead of ending the program (and the library's
  // own thread, started from this one, takes the same mask).
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  std::string failure;
  {
    Connection connection{session};
    JapaneseVoice japanese;
    Readings readings;
    failure = Connect(session, connection, japanese, readings);
    std::string language;
    std::string module = japanese.defaultModule;
    Work work;
    while (failure.empty() && connection.library != nullptr && TakeWork(*session, work)) {
      // The library's own thread closes the connection's descriptor when the service goes, and a
      // write after that would go to whatever file takes its number: nothing more is sent then.
      if (HungUp(connection.socket)) {
        failure = "the speech service went away";
        break;
      }
      if ((work.stop || work.close) && !CallService(*session, kAnswerLimit, [&] { spd_cancel(connection.library); })) break;
      if (work.close) break;
      for (const SpokenLine& line : work.lines.value_or(std::vector<SpokenLine>())) {
        std::string text = Bounded(SpeakableText(line.text));
        if (text.empty()) continue;
        const bool japaneseLine = line.language == "ja";
        if (japaneseLine && japanese.needsKana) text = readings.Pronounce(text);
        const std::string& lineModule = japaneseLine ? japanese.module : japanese.defaultModule;
        int message = -1;
        if (!CallService(*session, kAnswerLimit, [&] {
              if (line.language != language && spd_set_language(connection.library, line.language.c_str()) == 0) {
                language = line.language;
              }
              if (lineModule != module && spd_set_output_module(connection.library, lineModule.c_str()) == 0) {
                module = lineModule;
              }
              // Messages of this priority wait for the one before, where text's would cancel it.
              message = spd_say(connection.library, SPD_MESSAGE, text.c_str());
            })) {
          break;
        }
        if (message <= 0) {
          failure = "speech-dispatcher took no line";
          break;
        }
        Queued(*session, message, Characters(text));
      }
    }
  }
  Finish(*session, failure);
}

}  // namespace Host::Speech
