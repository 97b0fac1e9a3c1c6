// The backup document of all progress (see ProgressDocument.h), read and written
// with RapidJSON, which keeps a large history quick to check.
#include "core/ProgressDocument.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "core/AnswerHistory.h"
#include "core/GlobalsManager.h"
#include "engine/NetModule.h"
#include "engine/PackageArchive.h"

namespace {

using Value = rapidjson::Value;

// The positions are the row format: WriteProgress writes the values in this order, ReadRow picks
// them by index (0 is the word id, 4 the time), and ReadHistory refuses a file whose "columns"
// differ. A change here must be made in all three.
constexpr std::array<const char*, 5> kColumns = {"wordID", "mode", "right", "tolerant", "time"};
// Searched for as raw bytes, so it has to match what the compact writer emits: no space on either
// side of the colon. A document reformatted with spaces is refused even though its JSON is
// equivalent.
constexpr std::string_view kShaMember = "\"sha256\":\"";
constexpr std::size_t kShaDigits = 64;

// A fault of the document, with the place where it was found.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being [[noreturn]], it lets the checks below use a value right after testing it. Read catches
// the exception and returns its text as "where: what".
[[noreturn]] void Refuse(const std::string& where, const std::string& what) { throw Refusal(where + ": " + what); }

std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

// Where the digits of the first checksum member begin, if it has 64 of them.
std::optional<std::size_t> ShaDigitsAt(const std::string& text) {
  // The search cannot hit text inside a JSON string, because the quotes there are escaped with a
  // backslash. The first match counts, so the checksum has to come before the progress.
  const std::size_t member = text.find(kShaMember);
  if (member == std::string::npos) return std::nullopt;
  const std::size_t digits = member + kShaMember.size();
  // The closing quote must exist too, hence >= and not >. With digits at 40, the quote is at index
  // 104, so the text needs at least 105 bytes; testing the size first keeps the index in range.
  if (digits + kShaDigits >= text.size() || text[digits + kShaDigits] != '"') return std::nullopt;
  return digits;
}

// The checksum the document's bytes call for.
std::string ChecksumOf(std::string text, std::size_t digits) {
  // A checksum cannot cover its own digits, so they are hashed as 64 zeros, the same filler Write
  // puts there. `text` is a copy, and the caller's document keeps its digits.
  text.replace(digits, kShaDigits, kShaDigits, '0');
  return engine::Sha256Of(text);
}

// ---- writing ----

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Passing the length keeps a NUL byte inside the text from ending it early.
void WriteString(Writer& w, const std::string& s) { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); }

void WriteProgress(Writer& w, const ProgressSnapshot& snapshot) {
  w.StartObject();
  w.Key("ints");
  w.StartObject();
  for (const auto& [key, value] : snapshot.ints) {
    WriteString(w, key);
    w.Int(value);
  }
  w.EndObject();
  w.Key("strings");
  w.StartObject();
  for (const auto& [key, value] : snapshot.strings) {
    WriteString(w, key);
    WriteString(w, value);
  }
  w.EndObject();
  w.Key("history");
  w.StartObject();
  w.Key("columns");
  w.StartArray();
  for (const char* column : kColumns) w.String(column);
  w.EndArray();
  w.Key("rows");
  w.StartArray();
  for (const engine::AnswerRow& a : snapshot.answers) {
    w.StartArray();
    w.Int(a.wordID);
    WriteString(w, a.mode);
    w.Bool(a.right);
    w.Bool(a.tolerant);
    w.Int64(a.time);
    w.EndArray();
  }
  w.EndArray();
  w.EndObject();
  w.EndObject();
}

// ---- reading ----

const Value& Member(const Value& object, const char* name, const std::string& where) {
  // FindMember requires an object, so callers run ExpectObject on the value first.
  const auto found = object.FindMember(name);
  if (found == object.MemberEnd()) Refuse(where, "the member " + Quoted(name) + " is missing");
  return found->value;
}

void ExpectObject(const Value& value, const std::string& where) {
  if (!value.IsObject()) Refuse(where, "expected an object");
}

template <std::size_t N>
void ExpectOnlyMembers(const Value& object, const std::array<const char*, N>& known, const std::string& where) {
  // Refusing unknown names means nothing in a file is silently dropped on reading. A known name
  // that occurs twice still passes.
  for (const auto& member : object.GetObject()) {
    const std::string_view name(member.name.GetString(), member.name.GetStringLength());
    bool found = false;
    for (const char* k : known) found = found || name == k;
    if (!found) Refuse(where, "unknown member " + Quoted(std::string(name)));
  }
}

std::string StringOf(const Value& value) { return std::string(value.GetString(), value.GetStringLength()); }

int ReadInt(const Value& value, const std::string& where) {
  // The type is judged as parsed: 5 passes, while 5.0 and 2147483648 are refused instead of being
  // rounded or wrapped.
  if (!value.IsInt()) Refuse(where, "expected a whole number that fits in 32 bits");
  return value.GetInt();
}

std::map<std::string, int> ReadInts(const Value& ints) {
  const std::string where = "progress.ints";
  ExpectObject(ints, where);
  std::map<std::string, int> result;
  for (const auto& member : ints.GetObject()) {
    const std::string key = StringOf(member.name);
    // emplace leaves an existing entry alone, so when a key occurs twice the first value stays.
    result.emplace(key, ReadInt(member.value, where + "." + Quoted(key)));
  }
  return result;
}

// The stored record lists must read as the game reads them.
void CheckStoredList(const std::string& key, const std::string& text, const std::string& where) {
  // An empty text counts as nothing stored, for which LoadList uses the built-in list; FromJson
  // would reject it as not being JSON.
  if (text.empty()) return;
  try {
    // The parsed records are thrown away; only the exception matters, and it also reports the
    // size, nesting and item limits. Keys other than these four lists are accepted with any text.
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

std::map<std::string, std::string> ReadStrings(const Value& strings) {
  const std::string where = "progress.strings";
  ExpectObject(strings, where);
  std::map<std::string, std::string> result;
  for (const auto& member : strings.GetObject()) {
    const std::string key = StringOf(member.name);
    const std::string place = where + "." + Quoted(key);
    if (!member.value.IsString()) Refuse(place, "expected a string");
    std::string text = StringOf(member.value);
    CheckStoredList(key, text, place);
    result.emplace(key, std::move(text));
  }
  return result;
}

// The place of a value in the history, spelt out only when there is a fault to name.
std::string RowPlace(std::size_t index, int column = -1) {
  // For example, RowPlace(3, 1) gives "progress.history.rows[3][1]", counted from 0; without a
  // column the second bracket is left out.
  std::string place = "progress.history.rows[" + std::to_string(index) + "]";
  return column < 0 ? place : place + "[" + std::to_string(column) + "]";
}

engine::AnswerRow ReadRow(const Value& row, std::size_t index) {
  // The size is settled first because the fixed indexes 0 to 4 below are valid only in a row of
  // exactly five values.
  if (!row.IsArray() || row.Size() != kColumns.size())
    Refuse(RowPlace(index), "expected an array of " + std::to_string(kColumns.size()) + " values");
  if (!row[0].IsInt() || row[0].GetInt() < 1) Refuse(RowPlace(index, 0), "expected a word id of 1 or more");
  if (!row[1].IsString() || !AnswerHistory::IsKnownMode(StringOf(row[1])))
    Refuse(RowPlace(index, 1), "expected a known mode (learn, fall, quiz, type, reviewPicture, reviewWord, reviewEar)");
  for (int column : {2, 3})
    if (!row[column].IsBool()) Refuse(RowPlace(index, column), "expected true or false");
  if (!row[4].IsInt64() || row[4].GetInt64() < 0)
    Refuse(RowPlace(index, 4), "expected a time in whole seconds since 1970");
  return {.wordID = row[0].GetInt(),
          .mode = StringOf(row[1]),
          .right = row[2].GetBool(),
          .tolerant = row[3].GetBool(),
          .time = row[4].GetInt64()};
}

std::vector<engine::AnswerRow> ReadHistory(const Value& history) {
  const std::string where = "progress.history";
  ExpectObject(history, where);
  ExpectOnlyMembers(history, std::array{"columns", "rows"}, where);
  const Value& columns = Member(history, "columns", where);
  bool columnsRight = columns.IsArray() && columns.Size() == kColumns.size();
  // Stops at the first mismatch. The size test above keeps `i` within kColumns as well.
  for (rapidjson::SizeType i = 0; columnsRight && i < columns.Size(); ++i)
    columnsRight = columns[i].IsString() && StringOf(columns[i]) == kColumns[i];
  if (!columnsRight) Refuse(where + ".columns", "expected [\"wordID\",\"mode\",\"right\",\"tolerant\",\"time\"]");
  const Value& rows = Member(history, "rows", where);
  if (!rows.IsArray()) Refuse(where + ".rows", "expected an array");
  std::vector<engine::AnswerRow> answers;
  answers.reserve(rows.Size());
  for (rapidjson::SizeType i = 0; i < rows.Size(); ++i) answers.push_back(ReadRow(rows[i], i));
  return answers;
}

void ParseWhole(rapidjson::Document& document, const std::string& text) {
  // The flag makes malformed UTF-8 a parse error; without it such bytes would pass into the stored
  // strings.
  document.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
  if (!document.HasParseError()) return;
  // An error offset at the end means the parser ran out of text: offset 100 in 100 bytes is a cut
  // file. Smaller offsets count from 0, so the message adds 1.
  if (document.GetErrorOffset() >= text.size())
    Refuse("the file", "it ends too early (after " + std::to_string(text.size()) + " bytes): it was cut short");
  Refuse("the file", "it is not valid JSON at byte " + std::to_string(document.GetErrorOffset() + 1));
}

// Runs before the checksum test, so a file of another format version is reported as that and not
// as damaged.
void CheckHeader(const Value& document) {
  ExpectObject(document, "the file");
  ExpectOnlyMembers(document, std::array{"format", "version", "sha256", "progress"}, "the file");
  const Value& format = Member(document, "format", "the file");
  if (!format.IsString() || StringOf(format) != ProgressDocument::kFormat)
    Refuse("format", "this is not a Motmot progress file");
  const Value& version = Member(document, "version", "the file");
  if (!version.IsInt()) Refuse("version", "expected a whole number");
  if (version.GetInt() != ProgressDocument::kVersion)
    Refuse("version", "the file has format version " + std::to_string(version.GetInt()) +
                          "; this game reads version " + std::to_string(ProgressDocument::kVersion));
}

void CheckChecksum(const Value& document, const std::string& text) {
  const Value& sha = Member(document, "sha256", "the file");
  const std::optional<std::size_t> digits = ShaDigitsAt(text);
  // Ties the raw digits to the parsed member: if the byte search had found a different "sha256"
  // from the one in the header, the two texts would differ and the file is refused.
  if (!sha.IsString() || !digits || StringOf(sha) != text.substr(*digits, kShaDigits))
    Refuse("sha256", "expected the checksum as 64 hexadecimal digits, before the progress");
  if (ChecksumOf(text, *digits) != StringOf(sha))
    Refuse("sha256", "the checksum does not match the progress: the file was changed or damaged");
}

}  // namespace

// Sealing a sealed text again changes nothing, since the old digits are zeroed before hashing. On
// false the text is left untouched.
bool ProgressDocument::Seal(std::string& text) {
  const std::optional<std::size_t> digits = ShaDigitsAt(text);
  if (!digits) return false;
  text.replace(*digits, kShaDigits, ChecksumOf(text, *digits));
  return true;
}

std::string ProgressDocument::Write(const ProgressSnapshot& snapshot) {
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  w.StartObject();
  w.Key("format");
  w.String(kFormat);
  w.Key("version");
  w.Int(kVersion);
  w.Key("sha256");
  // Reserves exactly the 64 digits that Seal looks for and overwrites, so sealing changes no
  // length or position.
  WriteString(w, std::string(kShaDigits, '0'));
  w.Key("progress");
  WriteProgress(w, snapshot);
  w.EndObject();
  std::string text(buffer.GetString(), buffer.GetSize());
  // Added before sealing, so the newline is covered by the checksum too.
  text += '\n';
  Seal(text);
  return text;
}

// The checks go from cheap and general to detailed: size before parsing, header, checksum, then
// contents. The snapshot is returned only when all of it has passed, so a caller gets either
// complete progress or none with the reason. Nothing is stored here.
ProgressDocument::ReadResult ProgressDocument::Read(const std::string& text) {
  try {
    if (text.size() > kMaxBytes)
      Refuse("the file", "it holds " + std::to_string(text.size()) + " bytes, more than a progress file may (" +
                             std::to_string(kMaxBytes >> 20) + " MB)");
    rapidjson::Document document;
    ParseWhole(document, text);
    CheckHeader(document);
    CheckChecksum(document, text);
    const Value& progress = Member(document, "progress", "the file");
    ExpectObject(progress, "progress");
    ExpectOnlyMembers(progress, std::array{"ints", "strings", "history"}, "progress");
    ProgressSnapshot snapshot;
    snapshot.ints = ReadInts(Member(progress, "ints", "progress"));
    snapshot.strings = ReadStrings(Member(progress, "strings", "progress"));
    snapshot.answers = ReadHistory(Member(progress, "history", "progress"));
    return {std::move(snapshot), ""};
  } catch (const Refusal& refusal) {
    return {std::nullopt, refusal.what()};
  } catch (const engine::NetModuleError& missing) {
    // Reached when the checksum could not be computed, which says nothing about the file itself,
    // so the message differs from that of a mismatch.
    return {std::nullopt, std::string("sha256: the checksum cannot be checked: ") + missing.what()};
  }
}
