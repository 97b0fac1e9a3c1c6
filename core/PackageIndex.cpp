// Reading the index and the manifest of a package source (see PackageIndex.h).
#include "core/PackageIndex.h"

#include <nlohmann/json.hpp>

#include <set>

#include "core/Codes.h"
#include "core/WordLanguages.h"
#include "engine/Download.h"
#include "engine/PackageArchive.h"

namespace packages {
namespace {

using nlohmann::json;

constexpr int kFormat = 1;
// Limits on texts count bytes, not characters: "é" in UTF-8 takes two of the 200.
constexpr std::size_t kMaxNameBytes = 200;
constexpr std::size_t kMaxAddressBytes = 2000;
constexpr std::size_t kMaxCategories = 500;

// A failed read: the error names the place and what was expected there.
struct Invalid {
  // A whole sentence, because ParseIndex and ParseManifest hand it on unchanged as the error or as
  // an entry of leftOut.
  std::string message;
};

json ParseJson(std::string_view bytes, std::size_t limit, const char* what) {
  // The size is tested before parsing, so an oversized text costs no parsing work. Exactly `limit`
  // bytes still pass.
  if (bytes.size() > limit) throw Invalid{std::string("The ") + what + " is larger than " + std::to_string(limit) + " bytes."};
  // The last argument turns the library's exceptions off. A syntax error then comes back as a
  // discarded value and becomes an Invalid, the one type the callers catch.
  json value = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (value.is_discarded()) throw Invalid{std::string("The ") + what + " is not valid JSON."};
  if (!value.is_object()) throw Invalid{std::string("The ") + what + " is not a JSON object."};
  return value;
}

// A text from the file shown in an error: in JSON quotes, with line breaks and other
// control characters escaped and broken UTF-8 replaced, so the error stays one line.
std::string Quoted(const std::string& text) { return json(text).dump(-1, ' ', false, json::error_handler_t::replace); }

// The reference points into `object`, so it must not outlive the document.
const json& Member(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) throw Invalid{where + " has no \"" + key + "\"."};
  return *it;
}

// Both bounds are allowed values. `high` must be non-negative and below the largest long long,
// because it is cast to unsigned and high + 1 is used as a mark for "too large".
long long Integer(const json& object, const char* key, const std::string& where, long long low, long long high) {
  const json& value = Member(object, key, where);
  // A number written with a fraction, such as 2.0, is a floating-point value to the library and is
  // refused here.
  if (!value.is_number_integer()) throw Invalid{where + ": \"" + key + "\" is not a whole number."};
  // An unsigned value beyond long long would turn negative when converted, so anything above
  // `high` becomes high + 1 and fails the range test. With high = 99, a 20-digit number becomes
  // 100, while the error still prints the number as given.
  const long long number = value.is_number_unsigned() && value.get<unsigned long long>() > static_cast<unsigned long long>(high)
                               ? high + 1
                               : value.get<long long>();
  if (number < low || number > high)
    throw Invalid{where + ": \"" + key + "\" is " + value.dump() + ", outside " + std::to_string(low) + " to " +
                  std::to_string(high) + "."};
  return number;
}

std::string Text(const json& object, const char* key, const std::string& where, std::size_t maxBytes) {
  const json& value = Member(object, key, where);
  if (!value.is_string()) throw Invalid{where + ": \"" + key + "\" is not a text."};
  std::string text = value.get<std::string>();
  if (text.size() > maxBytes) throw Invalid{where + ": \"" + key + "\" is too long."};
  // JSON can carry a NUL as an escape. A std::string keeps it, but code reading the text as a C
  // string would stop there.
  if (text.find('\0') != std::string::npos) throw Invalid{where + ": \"" + key + "\" holds a NUL character."};
  return text;
}

void CheckFormat(const json& document, const char* what) {
  // The wide range separates two errors: 7 is a valid number but an unread format, while "1" in
  // quotes is not a whole number at all.
  if (Integer(document, "format", std::string("The ") + what, 0, 1000000) != kFormat)
    throw Invalid{std::string("The ") + what + " has a format this game does not read."};
}

// An empty text is blank too, but only spaces count: a tab makes the text non-blank.
bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

Names ReadNames(const json& object, const std::string& where) {
  const json& names = Member(object, "names", where);
  if (!names.is_object()) throw Invalid{where + ": \"names\" is not an object."};
  Names result;
  for (auto it = names.begin(); it != names.end(); ++it) {
    // Cutting the key to 20 bytes keeps the error short. The cut may split a UTF-8 character,
    // which Quoted then replaces.
    if (!FindTranslationLanguage(it.key())) throw Invalid{where + ": unknown language " + Quoted(it.key().substr(0, 20)) + "."};
    if (!it->is_string() || it->get<std::string>().size() > kMaxNameBytes)
      throw Invalid{where + ": the " + it.key() + " name is not a short text."};
    result[it.key()] = it->get<std::string>();
  }
  // The lookup adds an empty "en" when the name is missing, which is then refused. Names returned
  // from here therefore hold "en", and CategoryOf relies on that.
  if (IsBlank(result["en"])) throw Invalid{where + " has no English name."};
  return result;
}

// A relative address that stays inside the source, or an http(s) address.
std::string Address(const json& object, const char* key, const std::string& where) {
  std::string address = Text(object, key, where, kMaxAddressBytes);
  // The prefixes are compared in lower case only, so an address with an upper-case scheme goes
  // through the path test instead.
  const bool remote = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
  if (!remote && !engine::IsSafeEntryPath(address))
    throw Invalid{where + ": \"" + key + "\" is neither a path inside the source nor an http(s) address."};
  return address;
}

IndexEntry ReadEntry(const json& item, std::size_t position) {
  // Positions start at 0 in the code and at 1 in the messages.
  const std::string where = "Index entry " + std::to_string(position + 1);
  if (!item.is_object()) throw Invalid{where + " is not an object."};
  IndexEntry entry;
  entry.id = static_cast<int>(Integer(item, "id", where, kFirstCategoryID, kLastCategoryID));
  entry.names = ReadNames(item, where);
  entry.icon = Address(item, "icon", where);
  entry.size = static_cast<std::uint64_t>(Integer(item, "size", where, 1, static_cast<long long>(kMaxArchiveBytes)));
  entry.sha256 = Text(item, "sha256", where, 64);
  // Text has already refused more than 64 characters, so this catches shorter ones. Upper-case
  // digits are refused because the checksum is later compared as plain text.
  if (entry.sha256.size() != 64 || entry.sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
    throw Invalid{where + ": \"sha256\" is not 64 lower-case hex digits."};
  entry.address = Address(item, "address", where);
  return entry;
}

// The optional grammatical gender of the French name: "m", "f" or "".
std::string ReadGender(const json& item, const std::string& where) {
  // A missing gender is fine, but one present as an empty text is refused below.
  if (!item.contains("frGender")) return "";
  std::string gender = Text(item, "frGender", where, 1);
  if (gender != "m" && gender != "f") throw Invalid{where + ": \"frGender\" is neither \"m\" nor \"f\"."};
  return gender;
}

// A word id of the category's two ranges (see PackageIndex.h).
int WordID(const json& item, int categoryID, const std::string& where) {
  const long long small = static_cast<long long>(categoryID) * kWordIDsPerCategory;
  const long long large = static_cast<long long>(categoryID) * kLargeWordIDsPerCategory;
  // This first test spans both ranges and the gap between them, and keeps the id within int. For
  // category 2 it accepts 2001 to 2999999, so 5000 passes here and is refused by IsPackageWordID.
  const long long id = Integer(item, "wordID", where, small + 1, large + kLargeWordIDsPerCategory - 1);
  if (!IsPackageWordID(categoryID, static_cast<int>(id)))
    throw Invalid{where + ": \"wordID\" is " + std::to_string(id) + ", outside " + std::to_string(small + 1) + " to " +
                  std::to_string(small + kWordIDsPerCategory - 1) + " and " + std::to_string(large + 1) + " to " +
                  std::to_string(large + kLargeWordIDsPerCategory - 1) + "."};
  return static_cast<int>(id);
}

// A word with its names; the French name, the word taught, must be there.
Word ReadWord(const json& item, int categoryID, std::size_t position) {
  const std::string where = "Manifest word " + std::to_string(position + 1);
  if (!item.is_object()) throw Invalid{where + " is not an object."};
  Word word;
  word.wordID = WordID(item, categoryID, where);
  word.wordType = 1;
  word.categoryID = categoryID;
  VisitWordNames(word, [&](std::string_view field, std::string& value) {
    // A string_view need not end in a NUL, so it is copied before c_str() is used. A name missing
    // from the manifest leaves the field as Word sets it.
    const std::string key(field);
    if (item.contains(key)) value = Text(item, key.c_str(), where, kMaxNameBytes);
  });
  if (IsBlank(word.wordNameFr)) throw Invalid{where + " (" + std::to_string(word.wordID) + ") has no French name."};
  return word;
}

}  // namespace

bool IsPackageWordID(int categoryID, int wordID) {
  // Checking the category first also keeps the products below within int; the largest is 99 *
  // 1000000.
  if (categoryID < kFirstCategoryID || categoryID > kLastCategoryID) return false;
  // Both ends are excluded: the small block of category 2 runs from 2001 to 2999, without 2000 and
  // 3000.
  const auto inBlock = [wordID](int first, int size) { return wordID > first && wordID < first + size; };
  return inBlock(categoryID * kWordIDsPerCategory, kWordIDsPerCategory) ||
         inBlock(categoryID * kLargeWordIDsPerCategory, kLargeWordIDsPerCategory);
}

// The pointer leads into `categories` and lasts only as long as that vector is unchanged. An id
// not listed gives nullptr.
const IndexEntry* PackageIndex::Find(int id) const {
  for (const IndexEntry& entry : categories)
    if (entry.id == id) return &entry;
  return nullptr;
}

// Errors are caught at two levels: a fault in the document as a whole gives no value, while a
// fault in one entry costs only that entry.
Parsed<PackageIndex> ParseIndex(std::string_view bytes) {
  try {
    const json document = ParseJson(bytes, kMaxIndexBytes, "index");
    CheckFormat(document, "index");
    const json& list = Member(document, "categories", "The index");
    if (!list.is_array()) throw Invalid{"The index: \"categories\" is not a list."};
    if (list.size() > kMaxCategories) throw Invalid{"The index lists more than " + std::to_string(kMaxCategories) + " categories."};
    PackageIndex index;
    std::set<int> ids;
    for (std::size_t i = 0; i < list.size(); ++i) {
      try {
        IndexEntry entry = ReadEntry(list[i], i);
        // The id is recorded only after the entry was read, so a broken entry does not block a
        // later good one with the same id. Of two good ones the first stays.
        if (!ids.insert(entry.id).second)
          throw Invalid{"Index entry " + std::to_string(i + 1) + " lists category " + std::to_string(entry.id) + " again."};
        index.categories.push_back(std::move(entry));
      } catch (const Invalid& invalid) {
        index.leftOut.push_back(invalid.message);
      }
    }
    return {std::move(index), ""};
  } catch (const Invalid& invalid) {
    return {std::nullopt, invalid.message};
  }
}

// Unlike the index, a manifest is taken whole or not at all: one bad or repeated word refuses
// everything.
Parsed<Manifest> ParseManifest(std::string_view bytes) {
  try {
    const json document = ParseJson(bytes, kMaxManifestBytes, "manifest");
    CheckFormat(document, "manifest");
    Manifest manifest;
    // Read before the words, whose allowed ids depend on it.
    manifest.categoryID = static_cast<int>(Integer(document, "categoryID", "The manifest", kFirstCategoryID, kLastCategoryID));
    manifest.names = ReadNames(document, "The manifest");
    const json& words = Member(document, "words", "The manifest");
    if (!words.is_array()) throw Invalid{"The manifest: \"words\" is not a list."};
    if (words.size() > kMaxPackageWords)
      throw Invalid{"The manifest lists more than " + std::to_string(kMaxPackageWords) + " words."};
    std::set<int> ids;
    for (std::size_t i = 0; i < words.size(); ++i) {
      Word word = ReadWord(words[i], manifest.categoryID, i);
      if (!ids.insert(word.wordID).second) throw Invalid{"The manifest lists word " + std::to_string(word.wordID) + " twice."};
      if (std::string gender = ReadGender(words[i], "Manifest word " + std::to_string(i + 1)); !gender.empty())
        manifest.frenchGenders[word.wordID] = gender;
      // The move comes last because the lines above still use word.wordID.
      manifest.words.push_back(std::move(word));
    }
    return {std::move(manifest), ""};
  } catch (const Invalid& invalid) {
    return {std::nullopt, invalid.message};
  }
}

// Expects an entry that ParseIndex accepted; without an "en" name, at() throws.
Category CategoryOf(const IndexEntry& entry) {
  return Category(1, entry.id, entry.names.at("en"), CategoryStatus::Downloadable, entry.id);
}

}  // namespace packages
