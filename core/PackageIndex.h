// The two texts of a package source, read as pure functions of their bytes: the
// index (index.json: the downloadable categories with their names, icon, byte
// size, SHA-256 and address) and a package's manifest (manifest.json: the
// category's names and its words). Anything that does not parse, or lies about
// what it holds, gives a one-sentence error and no value; an index entry that
// does is left out (with its sentence) and the others are read.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Records.h"

namespace packages {

// Category ids a package may have: the built-in category is 1. The words of
// category c have the ids c * 1000 + 1 to c * 1000 + 999 (2001 to 99999) and,
// for a category of more words, c * 1000000 + 1 to c * 1000000 + 999999
// (2000001 to 99999999), apart from the built-in words (1 to 100), from the
// picture-scene objects (100101 and up, below 2000000) and from each other.
constexpr int kFirstCategoryID = 2;
constexpr int kLastCategoryID = 99;
constexpr int kWordIDsPerCategory = 1000;
constexpr int kLargeWordIDsPerCategory = 1000000;
// The most words a package holds, and so the most archive entries: each word has
// a picture and up to twelve recordings; beside them the manifest, the icon and
// the thirteen folders.
constexpr std::size_t kMaxPackageWords = 5000;
constexpr std::size_t kMaxPackageEntries = 2 + 13 + 13 * kMaxPackageWords;
constexpr std::uint64_t kMaxArchiveBytes = 64ull * 1024 * 1024;
constexpr std::size_t kMaxIndexBytes = 1024 * 1024;
constexpr std::size_t kMaxManifestBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxIconBytes = 1024 * 1024;

bool IsPackageWordID(int categoryID, int wordID);

// Names of a category by language code ("en", "fr", ... "ar").
using Names = std::map<std::string, std::string>;

struct IndexEntry {
  int id = 0;
  Names names;
  std::string icon;  // address of the icon picture, relative to the source
  std::uint64_t size = 0;
  std::string sha256;   // 64 lower-case hex digits
  std::string address;  // address of the archive, relative to the source or http(s)
};

struct PackageIndex {
  std::vector<IndexEntry> categories;  // in the index's order, ids distinct
  std::vector<std::string> leftOut;    // why each entry that cannot be offered was left out
  const IndexEntry* Find(int id) const;
};

struct Manifest {
  int categoryID = 0;
  Names names;
  std::vector<Word> words;  // wordType 1, the manifest's categoryID, no progress
  std::map<int, std::string> frenchGenders;  // "m" or "f" by word id, where the manifest gives one
};

template <class T>
struct Parsed {
  std::optional<T> value;
  std::string error;  // set when value is empty
};

Parsed<PackageIndex> ParseIndex(std::string_view bytes);
Parsed<Manifest> ParseManifest(std::string_view bytes);

// The category a fresh index entry adds to the list: status 3, named in English.
Category CategoryOf(const IndexEntry& entry);

}  // namespace packages
