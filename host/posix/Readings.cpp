// host/posix/Readings.cpp -- Japanese text as it is pronounced, through MeCab.
#include "host/posix/Readings.h"

#include <iconv.h>
#include <mecab.h>

#include <strings.h>

#include <cerrno>

#include "host/CodePage.h"

namespace Host {
namespace {

// A dictionary's features: part of speech and its details, conjugation, base form, reading,
// pronunciation (IPADIC and NAIST-jdic alike); a word the dictionary does not know has fewer.
constexpr std::size_t kPronunciationField = 8;

// Text converted between character sets with iconv; empty when a byte cannot be converted.
std::string Converted(iconv_t converter, std::string_view text) {
  std::string out(text.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  std::size_t done = 0;
  while (inLeft > 0) {
    char* to = out.data() + done;
    std::size_t outLeft = out.size() - done;
    const std::size_t result = iconv(converter, &in, &inLeft, &to, &outLeft);
    done = out.size() - outLeft;
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno != E2BIG) return {};
    out.resize(out.size() * 2);
  }
  out.resize(done);
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  return out;
}

// The field of a comma-separated feature string, "" when it has none or it is unknown ("*").
std::string_view Field(std::string_view feature, std::size_t index) {
  for (std::size_t i = 0; i < index; ++i) {
    const std::size_t comma = feature.find(',');
    if (comma == std::string_view::npos) return {};
    feature.remove_prefix(comma + 1);
  }
  const std::string_view field = feature.substr(0, feature.find(','));
  return field == "*" ? std::string_view() : field;
}

// True when every character of the word is a digit, of either width.
bool IsDigits(std::string_view word) {
  if (word.empty()) return false;
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t length = Utf8CharacterLength(word.substr(i));
    const long c = DecodeUtf8(word.substr(i), length);
    if (!((c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19))) return false;
    i += length;
  }
  return true;
}

// The word with full-width digits, Latin letters and signs (U+FF01 to U+FF5E) in ASCII.
std::string Narrowed(std::string_view word) {
  std::string out;
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t length = Utf8CharacterLength(word.substr(i));
    const long c = DecodeUtf8(word.substr(i), length);
    if (c >= 0xFF01 && c <= 0xFF5E) {
      out += static_cast<char>(c - 0xFF01 + '!');
    } else {
      out.append(word.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace

struct Readings::Parser {
  mecab_t* mecab = nullptr;
  // Set where the dictionary is not UTF-8 (NAIST-jdic in Debian is EUC-JP).
  iconv_t toDictionary = reinterpret_cast<iconv_t>(-1);
  iconv_t fromDictionary = reinterpret_cast<iconv_t>(-1);

  ~Parser() {
    if (toDictionary != reinterpret_cast<iconv_t>(-1)) iconv_close(toDictionary);
    if (fromDictionary != reinterpret_cast<iconv_t>(-1)) iconv_close(fromDictionary);
    if (mecab != nullptr) mecab_destroy(mecab);
  }
  std::string In(std::string_view text) const {
    return toDictionary == reinterpret_cast<iconv_t>(-1) ? std::string(text) : Converted(toDictionary, text);
  }
  std::string Out(std::string_view text) const {
    return fromDictionary == reinterpret_cast<iconv_t>(-1) ? std::string(text) : Converted(fromDictionary, text);
  }
};

Readings::Readings() = default;
Readings::~Readings() = default;

bool Readings::Open(std::string& error) {
  auto parser = std::make_unique<Parser>();
  parser->mecab = mecab_new2("");
  if (parser->mecab == nullptr) {
    const char* reason = mecab_strerror(nullptr);
    error = reason != nullptr && reason[0] != '\0' ? VisibleText(reason, false) : "MeCab has no dictionary";
    return false;
  }
  const mecab_dictionary_info_t* dictionary = mecab_dictionary_info(parser->mecab);
  const std::string charset = dictionary != nullptr && dictionary->charset != nullptr ? dictionary->charset : "";
  if (strcasecmp(charset.c_str(), "utf-8") != 0 && strcasecmp(charset.c_str(), "utf8") != 0) {
    parser->toDictionary = iconv_open(charset.c_str(), "UTF-8");
    parser->fromDictionary = iconv_open("UTF-8", charset.c_str());
    if (parser->toDictionary == reinterpret_cast<iconv_t>(-1) ||
        parser->fromDictionary == reinterpret_cast<iconv_t>(-1)) {
      error = "MeCab's dictionary is in " + (charset.empty() ? std::string("no known character set") : charset);
      return false;
    }
  }
  parser_ = std::move(parser);
  return true;
}

std::string Readings::Pronounce(std::string_view text) const {
  if (!parser_) return std::string(text);
  const std::string input = parser_->In(text);
  if (input.empty()) return std::string(text);
  const mecab_node_t* node = mecab_sparse_tonode2(parser_->mecab, input.data(), input.size());
  if (node == nullptr) return std::string(text);
  std::string out;
  for (; node != nullptr; node = node->next) {
    if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
    // White space before a word, which MeCab skips, still parts the words it parted.
    if (node->rlength > node->length && !out.empty()) out += ' ';
    const std::string word = parser_->Out(std::string_view(node->surface, node->length));
    const std::string pronunciation = parser_->Out(Field(node->feature, kPronunciationField));
    if (IsDigits(word) || pronunciation.empty()) {
      out += Narrowed(word);
    } else {
      out += pronunciation;
    }
  }
  return out;
}

}  // namespace Host
