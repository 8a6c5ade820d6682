// host/Errors.cpp -- host exceptions and their fixed messages.
#include "host/Errors.h"

#include <new>

#include "host/CodePage.h"
#include "image/ImageErrors.h"

namespace Host {
namespace {

std::string TextFileMessage(int code) {
  switch (code) {
    case TextFileError::kFileNotFound: return Cp932("ファイルが見つかりません");
    case TextFileError::kBadFileName: return Cp932("不正なファイル名です");
    case TextFileError::kTooManyOpenFiles: return Cp932("オープンしたファイルが多すぎます");
    case TextFileError::kAccessDenied: return Cp932("ファイルへのアクセスが拒否されました");
    case TextFileError::kReadPastEnd: return Cp932("ファイルの末尾以降を読み込みました");
    case TextFileError::kDiskFull: return Cp932("ディスクがいっぱいです");
    case TextFileError::kNotANumber: return Cp932("入力値が数値ではありません");
    // Codes without a message of their own, such as 8 or 30, give this form with the number.
    default: return Cp932("I/O エラー (" + std::to_string(code) + ")");
  }
}

}  // namespace

RangeError::RangeError() : HostError(Cp932("範囲チェックエラー")) {}

IntOverflowError::IntOverflowError() : HostError(Cp932("整数のオーバーフロー")) {}

TextFileError::TextFileError(int code) : HostError(TextFileMessage(code)), code_(code) {}

// The message is supplied by a subclass, while the code stays for Code().
TextFileError::TextFileError(int code, const std::string& message) : HostError(message), code_(code) {}

FileTooLargeError::FileTooLargeError(const std::string& path, std::uint64_t limitBytes)
    : TextFileError(kFileTooLarge, Cp932("ファイル ") + path + Cp932(" は大きすぎます (上限 ") +
                                       std::to_string(limitBytes >> 20) + " MiB)") {}

BitmapOpenError::BitmapOpenError(const std::string& path)
    : HostError(Cp932("ファイル ") + path + Cp932(" は開けません")) {}

InvalidBitmapError::InvalidBitmapError() : HostError(Cp932("ビットマップイメージが不正です")) {}

StreamReadError::StreamReadError() : HostError(Cp932("ストリームからの読み込みエラー")) {}

std::string OutOfMemoryMessage() { return Cp932("メモリが不足しています"); }

std::string UnexpectedErrorMessage(const char* what) {
  std::string message = Cp932("予期しないエラーが発生しました");
  // A null or empty what() leaves the fixed lead alone.
  if (what != nullptr && *what != '\0') message += " (" + Cp932(what) + ")";
  return message;
}

std::string ErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const HostError& hostError) {
    return hostError.what();
  } catch (const Image::RowOutOfRange&) {
    return RangeError().what();
  } catch (const Image::InvalidBitmap&) {
    return InvalidBitmapError().what();
  } catch (const Image::TruncatedBitmap&) {
    return StreamReadError().what();
  } catch (const std::bad_alloc&) {
    return OutOfMemoryMessage();
  } catch (const std::exception& other) {
    return UnexpectedErrorMessage(other.what());
  } catch (...) {
    return UnexpectedErrorMessage(nullptr);
  }
}

std::string ErrorBoxText(const std::string& message) {
  // The byte is compared unsigned, so a message ending in a double-byte character gets the point,
  // and one ending in ")" (0x29) does not.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > 0x2E) return message + ".";
  return message;
}

}  // namespace Host
