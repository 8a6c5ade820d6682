// host/win32/Speech.cpp -- reading aloud through SAPI's voice on a session's thread
// (host/speech/Session.h): SAPI speaks asynchronously, but its calls may still wait on a voice or an
// audio device that hangs, so the window's thread makes none. A page goes as one stream, each line
// marked with its language so that SAPI takes an installed voice of that language for it (a Japanese
// voice reads kanji itself).
#include "host/Speech.h"

#include "host/CodePage.h"
#include "host/speech/Session.h"
#include "host/win32/WideText.h"

#include <windows.h>
// After windows.h, which they build on.
#include <sapi.h>

namespace Host::Speech {
namespace {

using namespace std::chrono_literals;

// How often the session looks whether the page has been said.
constexpr Clock::duration kSpeakingPoll = 100ms;

// SAPI's language of a line: its voices name their languages by Windows language identifiers.
const wchar_t* LanguageId(const std::string& language) {
  if (language == "en") return L"409";
  return L"411";  // Japanese
}

// The page as SAPI's XML: each line in a voice of its language.
std::wstring PageXml(const std::vector<SpokenLine>& lines, std::size_t& characters) {
  std::wstring xml;
  characters = 0;
  for (const SpokenLine& line : lines) {
    const std::wstring text = WideFromUtf8(SpeakableText(line.text));
    if (text.empty()) continue;
    characters += text.size();
    xml += L"<voice required=\"Language=";
    xml += LanguageId(line.language);
    xml += L"\">";
    for (const wchar_t c : text) {
      if (c == L'&') {
        xml += L"&amp;";
      } else if (c == L'<') {
        xml += L"&lt;";
      } else if (c == L'>') {
        xml += L"&gt;";
      } else {
        xml += c;
      }
    }
    xml += L"</voice>\n";
  }
  return xml;
}

struct Voice {
  ISpVoice* voice = nullptr;
  ~Voice() {
    if (voice != nullptr) voice->Release();
  }
};

}  // namespace

void ServeSpeech(std::shared_ptr<Session> session) {
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  std::string failure;
  {
    Voice voice;
    HRESULT created = E_FAIL;
    if (CallService(*session, kConnectLimit, [&] {
          created = CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, reinterpret_cast<void**>(&voice.voice));
        })) {
      if (FAILED(created) || voice.voice == nullptr) {
        failure = "the system has no speech (SAPI) voice";
      } else {
        Connected(*session, "", nullptr, nullptr);
      }
    }
    ULONG saying = 0;  // the stream of the page being said
    Work work;
    while (failure.empty() && voice.voice != nullptr &&
           TakeWork(*session, work, saying != 0 ? std::optional<Clock::duration>(kSpeakingPoll) : std::nullopt)) {
      ISpVoice* sapi = voice.voice;
      if (work.stop || work.close) {
        saying = 0;
        if (!CallService(*session, kAnswerLimit, [&] { sapi->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr); })) break;
      }
      if (work.close) break;
      if (work.lines) {
        std::size_t characters = 0;
        const std::wstring xml = PageXml(*work.lines, characters);
        ULONG stream = 0;
        HRESULT spoken = E_FAIL;
        if (!xml.empty() &&
            !CallService(*session, kAnswerLimit, [&] { spoken = sapi->Speak(xml.c_str(), SPF_ASYNC | SPF_IS_XML, &stream); })) {
          break;
        }
        if (SUCCEEDED(spoken) && stream != 0) {
          saying = stream;
          Queued(*session, static_cast<long>(stream), characters);
        }
      }
      if (saying != 0) {
        HRESULT done = S_FALSE;
        if (!CallService(*session, kAnswerLimit, [&] { done = sapi->WaitUntilDone(0); })) break;
        if (done == S_OK) {
          Ended(*session, static_cast<long>(saying));
          saying = 0;
        }
      }
    }
    Disconnecting(*session);
  }
  if (com) CoUninitialize();
  Finish(*session, failure);
}

}  // namespace Host::Speech
