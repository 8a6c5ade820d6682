// image/ImageErrors.h -- what can go wrong with a picture, in plain terms: the host turns each into
// the message the reader sees (Host::ErrorMessage), as the image library converts no text.
#pragma once

#include <stdexcept>

namespace Image {

// A row outside the bitmap (RowAddress), or rows that do not fit a bitmap's size (Adopt).
class RowOutOfRange : public std::out_of_range {
 public:
  RowOutOfRange() : std::out_of_range("row outside the bitmap") {}
};

// Bytes that are no BMP the reader takes, including pictures over its size limits.
class InvalidBitmap : public std::runtime_error {
 public:
  InvalidBitmap() : std::runtime_error("not a valid bitmap") {}
};

// Bytes that end inside a BMP's headers or colour table, or a source that failed while reading them.
class TruncatedBitmap : public std::runtime_error {
 public:
  TruncatedBitmap() : std::runtime_error("bitmap shorter than its headers") {}
};

}  // namespace Image
