// The backup document of all progress (see ProgressDocument.h).
#include "core/ProgressDocument.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/AnswerHistory.h"
#include "core/GlobalsManager.h"

namespace {

using Json = nlohmann::json;

const std::array<std::string, 5> kColumns = {"wordID", "mode", "right", "tolerant", "time"};

// A fault of the document, with the place where it was found.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Refuse(const std::string& where, const std::string& what) { throw Refusal(where + ": " + what); }

std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

Json HistoryJson(const std::vector<engine::AnswerRow>& answers) {
  Json rows = Json::array();
  rows.get_ref<Json::array_t&>().reserve(answers.size());
  for (const engine::AnswerRow& a : answers) rows.push_back(Json::array({a.wordID, a.mode, a.right, a.tolerant, a.time}));
  return {{"columns", kColumns}, {"rows", std::move(rows)}};
}

const Json& Member(const Json& object, const std::string& name, const std::string& where) {
  const auto found = object.find(name);
  if (found == object.end()) Refuse(where, "the member " + Quoted(name) + " is missing");
  return *found;
}

void ExpectObject(const Json& value, const std::string& where) {
  if (!value.is_object()) Refuse(where, "expected an object");
}

// Refuses a member that is not among `known`.
template <std::size_t N>
void ExpectOnlyMembers(const Json& object, const std::array<const char*, N>& known, const std::string& where) {
  for (const auto& [name, value] : object.items()) {
    bool found = false;
    for (const char* k : known) found = found || name == k;
    if (!found) Refuse(where, "unknown member " + Quoted(name));
  }
}

int ReadInt(const Json& value, const std::string& where) {
  const bool fits = value.is_number_integer() &&
                    (value.is_number_unsigned() ? value.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                                : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                      value.get<std::int64_t>() <= std::numeric_limits<int>::max());
  if (!fits) Refuse(where, "expected a whole number that fits in 32 bits");
  return value.get<int>();
}

std::int64_t ReadTime(const Json& value, const std::string& where) {
  const bool fits = value.is_number_integer() &&
                    (value.is_number_unsigned() ? value.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max()
                                                : value.get<std::int64_t>() >= 0);
  if (!fits) Refuse(where, "expected a time in whole seconds since 1970");
  return value.get<std::int64_t>();
}

bool ReadBool(const Json& value, const std::string& where) {
  if (!value.is_boolean()) Refuse(where, "expected true or false");
  return value.get<bool>();
}

std::map<std::string, int> ReadInts(const Json& ints) {
  const std::string where = "progress.ints";
  ExpectObject(ints, where);
  std::map<std::string, int> result;
  for (const auto& [key, value] : ints.items()) result.emplace(key, ReadInt(value, where + "." + Quoted(key)));
  return result;
}

// The stored record lists must read as the game reads them.
void CheckStoredList(const std::string& key, const std::string& text, const std::string& where) {
  if (text.empty()) return;
  try {
    if (key == GlobalsManager::prefsWords)
      GlobalsManager::JsonHelper::FromJson<Word>(text);
    else if (key == GlobalsManager::prefsMissions)
      GlobalsManager::JsonHelper::FromJson<Mission>(text);
    else if (key == GlobalsManager::prefsPremiumWords)
      GlobalsManager::JsonHelper::FromJson<WordPremium>(text);
    else if (key == GlobalsManager::prefsCategories)
      GlobalsManager::JsonHelper::FromJson<Category>(text);
  } catch (const std::invalid_argument& error) {
    Refuse(where, std::string("the stored list does not read (") + error.what() + ")");
  }
}

std::map<std::string, std::string> ReadStrings(const Json& strings) {
  const std::string where = "progress.strings";
  ExpectObject(strings, where);
  std::map<std::string, std::string> result;
  for (const auto& [key, value] : strings.items()) {
    const std::string place = where + "." + Quoted(key);
    if (!value.is_string()) Refuse(place, "expected a string");
    CheckStoredList(key, value.get_ref<const std::string&>(), place);
    result.emplace(key, value.get<std::string>());
  }
  return result;
}

engine::AnswerRow ReadRow(const Json& row, const std::string& where) {
  if (!row.is_array() || row.size() != kColumns.size())
    Refuse(where, "expected an array of " + std::to_string(kColumns.size()) + " values");
  engine::AnswerRow answer;
  answer.wordID = ReadInt(row[0], where + "[0]");
  if (answer.wordID < 1) Refuse(where + "[0]", "expected a word id of 1 or more");
  if (!row[1].is_string() || !AnswerHistory::IsKnownMode(row[1].get_ref<const std::string&>()))
    Refuse(where + "[1]", "expected a known mode (learn, fall, quiz, type, reviewPicture, reviewWord, reviewEar)");
  answer.mode = row[1].get<std::string>();
  answer.right = ReadBool(row[2], where + "[2]");
  answer.tolerant = ReadBool(row[3], where + "[3]");
  answer.time = ReadTime(row[4], where + "[4]");
  return answer;
}

std::vector<engine::AnswerRow> ReadHistory(const Json& history) {
  const std::string where = "progress.history";
  ExpectObject(history, where);
  ExpectOnlyMembers(history, std::array{"columns", "rows"}, where);
  const Json& columns = Member(history, "columns", where);
  if (columns != Json(kColumns)) Refuse(where + ".columns", "expected [\"wordID\",\"mode\",\"right\",\"tolerant\",\"time\"]");
  const Json& rows = Member(history, "rows", where);
  if (!rows.is_array()) Refuse(where + ".rows", "expected an array");
  std::vector<engine::AnswerRow> answers;
  answers.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    answers.push_back(ReadRow(rows[i], where + ".rows[" + std::to_string(i) + "]"));
  return answers;
}

Json ParseWhole(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& error) {
    if (error.byte >= text.size())
      Refuse("the file", "it ends too early (after " + std::to_string(text.size()) + " bytes): it was cut short");
    Refuse("the file", "it is not valid JSON at byte " + std::to_string(error.byte));
  }
}

void CheckHeader(const Json& document) {
  ExpectObject(document, "the file");
  ExpectOnlyMembers(document, std::array{"format", "version", "sha256", "progress"}, "the file");
  const Json& format = Member(document, "format", "the file");
  if (format != ProgressDocument::kFormat) Refuse("format", "this is not a Motmot progress file");
  const Json& version = Member(document, "version", "the file");
  if (!version.is_number_integer()) Refuse("version", "expected a whole number");
  if (version != ProgressDocument::kVersion)
    Refuse("version", "the file has format version " + version.dump() + "; this game reads version " +
                          std::to_string(ProgressDocument::kVersion));
}

void CheckChecksum(const Json& document, const Json& progress) {
  const Json& sha = Member(document, "sha256", "the file");
  if (!sha.is_string()) Refuse("sha256", "expected a string of 64 hexadecimal digits");
  if (ProgressDocument::Sha256Hex(progress.dump()) != sha.get_ref<const std::string&>())
    Refuse("sha256", "the checksum does not match the progress: the file was changed or damaged");
}

}  // namespace

std::string ProgressDocument::Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

std::string ProgressDocument::Write(const ProgressSnapshot& snapshot) {
  const Json progress = {{"ints", snapshot.ints}, {"strings", snapshot.strings}, {"history", HistoryJson(snapshot.answers)}};
  const std::string body = progress.dump();
  return std::string("{\"format\":\"") + kFormat + "\",\"version\":" + std::to_string(kVersion) + ",\"sha256\":\"" +
         Sha256Hex(body) + "\",\"progress\":" + body + "}\n";
}

ProgressDocument::ReadResult ProgressDocument::Read(const std::string& text) {
  try {
    if (text.size() > kMaxBytes)
      Refuse("the file", "it holds " + std::to_string(text.size()) + " bytes, more than a progress file may (" +
                             std::to_string(kMaxBytes >> 20) + " MB)");
    const Json document = ParseWhole(text);
    CheckHeader(document);
    const Json& progress = Member(document, "progress", "the file");
    ExpectObject(progress, "progress");
    CheckChecksum(document, progress);
    ExpectOnlyMembers(progress, std::array{"ints", "strings", "history"}, "progress");
    ProgressSnapshot snapshot;
    snapshot.ints = ReadInts(Member(progress, "ints", "progress"));
    snapshot.strings = ReadStrings(Member(progress, "strings", "progress"));
    snapshot.answers = ReadHistory(Member(progress, "history", "progress"));
    return {std::move(snapshot), ""};
  } catch (const Refusal& refusal) {
    return {std::nullopt, refusal.what()};
  }
}
