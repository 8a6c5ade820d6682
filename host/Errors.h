// host/Errors.h -- host exceptions, each carrying the fixed message the user reads.
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace Host {

// Base of every host failure. what() is the message in code page 932, ready for the error box.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An index outside its range: "範囲チェックエラー".
class RangeError : public HostError {
 public:
  RangeError();
};

// An integer overflow: "整数のオーバーフロー". One of the host's messages; the player's own
// arithmetic cannot overflow, so it does not raise it.
class IntOverflowError : public HostError {
 public:
  IntOverflowError();
};

// A text file that exists but cannot be opened or read; the message depends on the code
// (2 not found, 3 bad name, 4 too many files, 5 access denied, 100 read past end, 101 disk full,
// 106 not a number, any other "I/O エラー (code)").
class TextFileError : public HostError {
 public:
  // The codes the messages are keyed by (the platform's numbering) that the file readers raise.
  static constexpr int kFileNotFound = 2;
  static constexpr int kBadFileName = 3;
  static constexpr int kTooManyOpenFiles = 4;
  static constexpr int kAccessDenied = 5;
  static constexpr int kNotEnoughMemory = 8;
  // A file larger than a reader takes is reported as the platform reports running out of memory.
  static constexpr int kFileTooLarge = kNotEnoughMemory;
  static constexpr int kReadFault = 30;
  static constexpr int kReadPastEnd = 100;
  static constexpr int kDiskFull = 101;
  static constexpr int kNotANumber = 106;

  explicit TextFileError(int code);
  int Code() const { return code_; }

 protected:
  TextFileError(int code, const std::string& message);

 private:
  int code_;
};

// A text file larger than its reader takes (code kFileTooLarge): "ファイル <path> は大きすぎます
// (上限 <limit> MiB)", path as the program built it (cp932).
class FileTooLargeError : public TextFileError {
 public:
  FileTooLargeError(const std::string& path, std::uint64_t limitBytes);
};

// A bitmap file that cannot be opened: "ファイル <path> は開けません", path as the program built it (cp932).
class BitmapOpenError : public HostError {
 public:
  explicit BitmapOpenError(const std::string& path);
};

// A file that is not a valid bitmap: "ビットマップイメージが不正です".
class InvalidBitmapError : public HostError {
 public:
  InvalidBitmapError();
};

// A bitmap file shorter than its headers: "ストリームからの読み込みエラー".
class StreamReadError : public HostError {
 public:
  StreamReadError();
};

// The error box message for running out of memory: "メモリが不足しています".
std::string OutOfMemoryMessage();

// The error box message for an exception that is not a host failure: a fixed lead, then what()
// in parentheses when it says anything. what() is taken as UTF-8, as the C++ library and the
// system write it here; bytes that are not UTF-8 become "?".
std::string UnexpectedErrorMessage(const char* what);

// The message the error box shows for an exception (before ErrorBoxText adds the point): a
// HostError's own; the image library's failures as the host words them (range check, invalid
// bitmap, stream read error); out of memory; any other as an unexpected error naming what().
std::string ErrorMessage(const std::exception_ptr& error);

// The error box text for an exception message: "." is appended when the message is not empty
// and its last byte is greater than "." (0x2E).
std::string ErrorBoxText(const std::string& message);

}  // namespace Host
