// host/win32/Speech.cpp -- reading aloud through SAPI's voice (the system's default, Japanese on a
// Japanese Windows), asynchronously: a new text purges what was being said.
#include "host/Speech.h"

#include "host/win32/WideText.h"

#include <windows.h>
// After windows.h, which they build on.
#include <sapi.h>

namespace Host {
namespace {

ISpVoice* voice = nullptr;
bool comStarted = false;

}  // namespace

bool OpenSpeech(std::string& error) {
  if (voice != nullptr) return true;
  if (!comStarted) {
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comStarted = SUCCEEDED(started);
  }
  const HRESULT created = CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, reinterpret_cast<void**>(&voice));
  if (FAILED(created) || voice == nullptr) {
    voice = nullptr;
    error = "the system has no speech (SAPI) voice";
    return false;
  }
  return true;
}

void Say(const std::vector<std::string>& lines) {
  if (voice == nullptr) return;
  std::wstring text;
  for (const std::string& line : lines) text += WideFromUtf8(line) + L"\n";
  voice->Speak(text.c_str(), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, nullptr);
}

void StopSpeech() {
  if (voice != nullptr) voice->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr);
}

bool Speaking() {
  SPVOICESTATUS status{};
  return voice != nullptr && SUCCEEDED(voice->GetStatus(&status, nullptr)) && status.dwRunningState == SPRS_IS_SPEAKING;
}

void CloseSpeech() {
  if (voice != nullptr) {
    voice->Release();
    voice = nullptr;
  }
}

}  // namespace Host
