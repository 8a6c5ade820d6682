// The state folder on the web: each file an item of the page's storage (Module.state), "<kind>-<name>"
// for "<folder>/<name>.<kind>", where the page keeps a reader's places.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <string>

#include "host/Errors.h"
#include "host/State.h"

// clang-format off
// The page's storage as a Map (GiveThePageStorage), what it holds under an item, and storage changed
// or taken away by the page.
EM_JS(void, GiveThePageStorage, (), {
  const items = new Map();
  Module.state = {
    items,
    read: (item) => (items.has(item) ? items.get(item) : null),
    write: (item, text) => { items.set(item, text); return true; },
    remove: (item) => { items.delete(item); return true; },
  };
});
EM_JS(int, ItemText, (const char* item, char* out, int size), {
  const text = Module.state.items.get(UTF8ToString(item));
  if (text === undefined) return -1;
  stringToUTF8(text, out, size);
  return lengthBytesUTF8(text);
});
EM_JS(void, SetItem, (const char* item, const char* text), { Module.state.items.set(UTF8ToString(item), UTF8ToString(text)); });
EM_JS(int, ItemCount, (), { return Module.state.items.size; });
EM_JS(void, TakeThePageStorageAway, (), { delete Module.state; });
// clang-format on

namespace {

std::string Item(const std::string& item) {
  char text[64] = {};
  const int length = ItemText(item.c_str(), text, static_cast<int>(sizeof text));
  return length < 0 ? "" : std::string(text, static_cast<std::size_t>(length));
}

int ReadCode(const std::string& path) {
  try {
    Host::ReadStateFile(path, 32);
  } catch (const Host::TextFileError& error) {
    return error.Code();
  }
  return 0;
}

TEST(WebState, EachFileIsAnItemOfThePagesStorageUnderTheNameThePageKeptPlacesBy) {
  GiveThePageStorage();
  const std::string place = Host::StateFolder() + "/0123456789abcdef-42.place";
  std::string error;
  ASSERT_TRUE(Host::WriteFileAtomically(place, "3\n", error)) << error;
  EXPECT_EQ(Item("place-0123456789abcdef-42"), "3\n");
  EXPECT_EQ(Host::ReadStateFile(place, 32), "3\n");
  // A place the page wrote before, without the line feed, reads as it is.
  SetItem("place-0123456789abcdef-42", "7");
  EXPECT_EQ(Host::ReadStateFile(place, 32), "7");
  EXPECT_TRUE(Host::RemoveFile(place));
  EXPECT_EQ(ReadCode(place), Host::TextFileError::kFileNotFound);
  EXPECT_TRUE(Host::RemoveFile(place)) << "gone already";
}

TEST(WebState, WhatTheFolderCannotHoldIsRefused) {
  GiveThePageStorage();
  SetItem("place-long", std::string(33, 'x').c_str());
  EXPECT_EQ(ReadCode(Host::StateFolder() + "/long.place"), Host::TextFileError::kFileTooLarge);
  const std::string cases[] = {"/elsewhere/k.place", Host::StateFolder() + "/k", Host::StateFolder() + "/sub/k.place",
                               Host::StateFolder() + "/.place", Host::StateFolder() + "/k."};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(Host::WriteFileAtomically(path, "1\n", error));
    EXPECT_EQ(error, "the page keeps no " + path);
    EXPECT_EQ(ReadCode(path), Host::TextFileError::kBadFileName);
    EXPECT_FALSE(Host::RemoveFile(path));
  }
  EXPECT_EQ(ItemCount(), 1) << "nothing written beside the long place";
}

TEST(WebState, WithoutThePagesStorageNothingIsKept) {
  TakeThePageStorageAway();
  const std::string place = Host::StateFolder() + "/k.place";
  std::string error;
  EXPECT_FALSE(Host::WriteFileAtomically(place, "1\n", error));
  EXPECT_EQ(ReadCode(place), Host::TextFileError::kFileNotFound);
}

}  // namespace
