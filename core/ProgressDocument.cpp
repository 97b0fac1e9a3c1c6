// The backup document of all progress (see ProgressDocument.h), written with
// RapidJSON's writer and read with its event reader, which parses without
// recursion and lets every value be checked the moment it is read.
//
// Index: the rules of a document's values · writing · reading (the checksum
// scanner, the byte stream, the event handler) · the game's reading of prefs.
#include "core/ProgressDocument.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <limits>
#include <memory>
#include <utility>

#include "core/AnswerHistory.h"
#include "core/GlobalsManager.h"
#include "core/Wallet.h"
#include "engine/NetModule.h"
#include "engine/PackageArchive.h"
#include "engine/Utf8.h"

namespace {

// The order here is the order of a row's values in the file. Writer::Add writes them in it, and
// RowValue picks the field by column index, so a change here has to be made in both of those too.
constexpr std::array<const char*, 5> kColumns = {"wordID", "mode", "right", "tolerant", "time"};
// Matched byte for byte, without spaces: a file written as "sha256": " with a space after the
// colon does not match, and Read refuses its checksum member.
constexpr std::string_view kShaMember = "\"sha256\":\"";
constexpr std::size_t kShaDigits = 64;
// Objects and arrays inside one another in every document: the document, the
// progress, the history, its rows and a row.
constexpr int kDocumentDepth = 5;

// Joins place and reason into one line. While reading, the exception is turned into
// ReadResult::error; while writing, it goes through to the caller of Writer or Write.
[[noreturn]] void Refuse(const std::string& where, const std::string& what) {
  throw ProgressRefusal(where + ": " + what);
}

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// ---- the rules of a document's values, for writing and reading alike ----

bool IsLedger(std::string_view key) { return key == GlobalsManager::prefsPoints || key == GlobalsManager::prefsTotalCoins; }

// Writer::Begin and the reader both call this, so a negative ledger figure can neither be written
// to a document nor read from one. Other int keys may hold any int.
void CheckInt(std::string_view key, int value, const std::string& where) {
  if (IsLedger(key) && value < 0) Refuse(where, "expected 0 or more (the game never holds a negative figure)");
}

// The stored record lists must read as the game reads them.
void CheckString(std::string_view key, const std::string& text, const std::string& where) {
  // An empty text passes because the game's loader takes it as nothing stored and uses the
  // built-in list.
  if (text.empty()) return;
  try {
    // The parsed records are thrown away; what matters is whether FromJson throws. A key that
    // matches none of these lists is accepted with whatever text it holds.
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

// The index counts from 0. Row 2 gives progress.history.rows[2], and with column 0 it gives
// progress.history.rows[2][0]; the default column of -1 leaves the second index off.
std::string RowPlace(std::uint64_t index, int column = -1) {
  std::string place = "progress.history.rows[" + std::to_string(index) + "]";
  return column < 0 ? place : place + "[" + std::to_string(column) + "]";
}

[[noreturn]] void RefuseWordID(std::uint64_t index) { Refuse(RowPlace(index, 0), "expected a word id of 1 or more"); }
[[noreturn]] void RefuseMode(std::uint64_t index) {
  Refuse(RowPlace(index, 1), "expected a known mode (learn, fall, quiz, type, find, reviewPicture, reviewWord, reviewEar)");
}
[[noreturn]] void RefuseFlag(std::uint64_t index, int column) { Refuse(RowPlace(index, column), "expected true or false"); }
[[noreturn]] void RefuseTime(std::uint64_t index) {
  Refuse(RowPlace(index, 4), "expected a time in whole seconds from 1970 to the year 9999");
}

[[noreturn]] void RefuseChecksumShape() {
  Refuse("sha256", "expected the checksum as 64 hexadecimal digits, before the progress");
}

// The two flags need no test here, since any bool is valid. The reader tests the values one by one
// as they arrive and then runs this on the finished row, so both directions hold to the same
// rules.
void CheckRow(const engine::AnswerRow& row, std::uint64_t index) {
  if (row.wordID < 1) RefuseWordID(index);
  if (!AnswerHistory::IsKnownMode(row.mode)) RefuseMode(index);
  if (row.time < 0 || row.time > engine::kLatestAnswerTime) RefuseTime(index);
}

// The count includes the row about to be taken: with a limit of 1000, the 1000th row passes and
// the 1001st is refused.
void CheckAnswerCount(std::uint64_t count, const ProgressLimits& limits) {
  if (count > limits.maxAnswers)
    Refuse("progress.history.rows", "more than " + std::to_string(limits.maxAnswers) +
                                        " answers, more than a progress file may hold");
}


void CheckSize(std::uint64_t bytes, const ProgressLimits& limits) { ProgressDocument::CheckSize(bytes, limits); }

// The writer passes its fixed depth before it writes anything, the reader the depth of the
// container about to open. A depth equal to the limit is allowed.
void CheckDepth(int depth, const ProgressLimits& limits) {
  if (depth > limits.maxDepth)
    Refuse("the file", "it nests more than " + std::to_string(limits.maxDepth) +
                           " levels deep, more than a progress file may");
}

// ---- the checksum's place ----

// Where the digits of the first checksum member begin, if it has 64 of them.
std::optional<std::size_t> ShaDigitsAt(const std::string& text) {
  const std::size_t member = text.find(kShaMember);
  if (member == std::string::npos) return std::nullopt;
  const std::size_t digits = member + kShaMember.size();
  // The closing quote must lie inside the text, so the bound is tested before the index. With
  // digits starting at 50, the quote is expected at 114. The digits themselves are not checked for
  // being hexadecimal.
  if (digits + kShaDigits >= text.size() || text[digits + kShaDigits] != '"') return std::nullopt;
  return digits;
}

}  // namespace

// ---- writing ----

namespace {

// RapidJSON's output stream: bytes gathered in a buffer, handed on and hashed as
// the buffer fills, and counted against the size limit.
class HashingOutput {
 public:
  using Ch = char;
  HashingOutput(std::function<void(std::string_view)> put, const ProgressLimits& limits)
      : put_(std::move(put)), limits_(limits) {
    buffer_.reserve(kBuffer);
  }

  void Put(char c) {
    buffer_.push_back(c);
    if (buffer_.size() == kBuffer) Flush();
  }
  // For the parts of the document that RapidJSON does not write. They go through the same buffer
  // as its own output, so the bytes keep their order and are all hashed and counted.
  void Write(std::string_view bytes) {
    for (char c : bytes) Put(c);
  }
  // RapidJSON also calls this itself when its top-level value ends, so pieces can be shorter than
  // the buffer. The empty case returns early so that no empty piece is handed on.
  void Flush() {
    if (buffer_.empty()) return;
    written_ += buffer_.size();
    // Checked before the bytes are hashed and handed on, so the piece that would pass the limit
    // does not reach put_. Pieces handed on earlier stay with the receiver, which has to discard
    // them after a refusal.
    CheckSize(written_, limits_);
    hash_.Add(buffer_);
    put_(buffer_);
    buffer_.clear();
  }
  // The last bytes may still wait in the buffer, so they are flushed first; without that the
  // digest would miss the end of the document.
  std::string Digest() {
    Flush();
    return hash_.Finish();
  }

 private:
  static constexpr std::size_t kBuffer = 64 * 1024;
  std::function<void(std::string_view)> put_;
  const ProgressLimits& limits_;
  engine::Sha256Stream hash_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

}  // namespace

struct ProgressDocument::Writer::State {
  State(std::function<void(std::string_view)> put, const ProgressLimits& limits)
      : limits(limits), out(std::move(put), this->limits), json(out) {}

  // Declaration order matters: `out` keeps a reference to this copy of the limits, and `json` one
  // to `out`, so each must be built before the one that uses it. The copy also frees the writer
  // from the lifetime of the caller's limits.
  ProgressLimits limits;
  HashingOutput out;
  rapidjson::Writer<HashingOutput> json;
  std::uint64_t rows = 0;

  // The explicit length keeps text that holds a NUL character whole, where a plain C string would
  // end at it.
  void String(std::string_view text) { json.String(text.data(), static_cast<rapidjson::SizeType>(text.size())); }
};

ProgressDocument::Writer::Writer(std::function<void(std::string_view)> put, const ProgressLimits& limits)
    : state_(std::make_unique<State>(std::move(put), limits)) {}

ProgressDocument::Writer::~Writer() = default;

// Leaves the progress object, the history object and the rows array open. Add then appends rows,
// and Finish closes the three, so the calls must come as Begin once, Add for any number of rows,
// Finish once.
void ProgressDocument::Writer::Begin(const ProgressPrefs& prefs) {
  State& s = *state_;
  CheckDepth(kDocumentDepth, s.limits);
  const std::string head =
      std::string("{\"format\":\"") + kFormat + "\",\"version\":" + std::to_string(kVersion) + ",\"sha256\":\"";
  // The outer object is written by hand, because the checksum needs a fixed place near the start.
  // RapidJSON's writer sees the progress object as its whole document.
  s.out.Write(head);
  // The checksum covers the document with zeros in this place, since a digest cannot cover itself.
  // The reader and Seal put zeros there too before hashing.
  s.out.Write(std::string(kShaDigits, '0'));
  s.out.Write("\",\"progress\":");
  s.json.StartObject();
  s.json.Key("ints");
  s.json.StartObject();
  for (const auto& [key, value] : prefs.ints) {
    CheckInt(key, value, "progress.ints." + Quoted(key));
    // RapidJSON's writer tells names from values by their position inside the object, so writing
    // the key as a string here gives a proper member name.
    s.String(key);
    s.json.Int(value);
  }
  s.json.EndObject();
  s.json.Key("strings");
  s.json.StartObject();
  for (const auto& [key, value] : prefs.strings) {
    CheckString(key, value, "progress.strings." + Quoted(key));
    s.String(key);
    s.String(value);
  }
  s.json.EndObject();
  s.json.Key("history");
  s.json.StartObject();
  s.json.Key("columns");
  s.json.StartArray();
  for (const char* column : kColumns) s.json.String(column);
  s.json.EndArray();
  s.json.Key("rows");
  s.json.StartArray();
}

void ProgressDocument::Writer::Add(const engine::AnswerRow& row) {
  State& s = *state_;
  // Before the increment, s.rows is the index of this row; after it, on the next line, it is the
  // count with this row included. Both checks come before the first byte of the row, so a refused
  // row leaves no partial text behind.
  CheckRow(row, s.rows);
  CheckAnswerCount(++s.rows, s.limits);
  s.json.StartArray();
  s.json.Int(row.wordID);
  s.String(row.mode);
  s.json.Bool(row.right);
  s.json.Bool(row.tolerant);
  s.json.Int64(row.time);
  s.json.EndArray();
}

// Returns the digest but does not place it: the document handed out so far still holds 64 zeros,
// and the caller must write the digest over them at kChecksumOffset.
std::string ProgressDocument::Writer::Finish() {
  State& s = *state_;
  s.json.EndArray();
  s.json.EndObject();
  s.json.EndObject();
  // The closing brace matches the one written by hand in Begin. The newline is part of the hashed
  // bytes, so removing it from a finished file makes the checksum fail.
  s.out.Write("}\n");
  return s.out.Digest();
}

std::string ProgressDocument::Write(const ProgressSnapshot& snapshot) {
  std::string text;
  Writer writer([&](std::string_view piece) { text += piece; });
  writer.Begin({snapshot.ints, snapshot.strings});
  for (const engine::AnswerRow& row : snapshot.answers) writer.Add(row);
  // Finish runs as an argument, before the replacement starts, and its flush appends the last
  // piece to `text`. The text is therefore complete when the zeros are overwritten.
  text.replace(Writer::kChecksumOffset, kShaDigits, writer.Finish());
  return text;
}

void ProgressDocument::CheckSize(std::uint64_t bytes, const ProgressLimits& limits) {
  if (bytes > limits.maxBytes)
    Refuse("the file", "it holds more than " + std::to_string(limits.maxBytes) + " bytes, more than a progress file may");
}

// Recomputes the checksum of a document whose text was changed, hashing a copy with zeros in the
// digits' place. Returns false and leaves the text as it was when there is no checksum member with
// 64 digits.
bool ProgressDocument::Seal(std::string& text) {
  const std::optional<std::size_t> digits = ShaDigitsAt(text);
  if (!digits) return false;
  std::string zeroed = text;
  zeroed.replace(*digits, kShaDigits, kShaDigits, '0');
  text.replace(*digits, kShaDigits, engine::Sha256Of(zeroed));
  return true;
}

// ---- reading ----

namespace {

// Hashes the bytes read with the digits of the first checksum member as zeros,
// and keeps those digits. The member is found however the reads cut it.
class ChecksumScanner {
 public:
  ChecksumScanner() {
    // Builds the table for a Knuth-Morris-Pratt search: failure_[i] is the length of the longest
    // start of the member text that also ends at i, short of the whole run. For "sha256":" it is 1
    // at the quotes at index 7 and 9, and 0 elsewhere.
    for (std::size_t i = 1, k = 0; i < kShaMember.size(); ++i) {
      while (k > 0 && kShaMember[i] != kShaMember[k]) k = failure_[k - 1];
      if (kShaMember[i] == kShaMember[k]) ++k;
      failure_[i] = k;
    }
  }

  // `unhashed` marks the first byte of this block not yet given to the hash. The state, the match
  // length and the digits live in the object, so a member cut between two blocks carries on in the
  // next call.
  void Add(const char* bytes, std::size_t size) {
    std::size_t unhashed = 0;
    for (std::size_t i = 0; i < size; ++i) {
      if (state_ == State::Looking) {
        Match(bytes[i]);
      } else if (state_ == State::Digits) {
        // At the first digit this hashes everything up to and including the opening quote. At the
        // following digits the run is empty, and one "0" stands in for each digit.
        hash_.Add(std::string_view(bytes + unhashed, i - unhashed));
        hash_.Add("0");
        unhashed = i + 1;
        claimed_ += bytes[i];
        if (claimed_.size() == kShaDigits) state_ = State::Quote;
      } else if (state_ == State::Quote) {
        // A 65th byte other than a quote means the value is longer than a checksum. Done and
        // Broken are both final, so a later member of the same name is hashed as ordinary bytes.
        state_ = bytes[i] == '"' ? State::Done : State::Broken;
      }
    }
    hash_.Add(std::string_view(bytes + unhashed, size - unhashed));
  }

  // The digits at the first checksum member, when it has 64 followed by a quote.
  std::optional<std::string> Claimed() const {
    return state_ == State::Done ? std::optional<std::string>(claimed_) : std::nullopt;
  }
  std::string Digest() { return hash_.Finish(); }

 private:
  enum class State { Looking, Digits, Quote, Done, Broken };

  void Match(char c) {
    while (matched_ > 0 && c != kShaMember[matched_]) matched_ = failure_[matched_ - 1];
    // On a mismatch the loop above falls back instead of starting over. For two quotes followed by
    // sha256, the second quote drops matched_ from 1 to 0 and then matches again, so the member is
    // still found. Match is not called again once the full length is reached, so the index stays
    // in range.
    if (c == kShaMember[matched_] && ++matched_ == kShaMember.size()) state_ = State::Digits;
  }

  engine::Sha256Stream hash_;
  State state_ = State::Looking;
  std::array<std::size_t, kShaMember.size()> failure_{};
  std::size_t matched_ = 0;
  std::string claimed_;
};

// RapidJSON's input stream over a byte source: read in blocks, each block
// counted against the size limit and handed to the checksum scanner.
class SourceStream {
 public:
  using Ch = char;
  SourceStream(const ProgressDocument::ByteSource& read, ChecksumScanner& checksum, const ProgressLimits& limits)
      : read_(read), checksum_(checksum), limits_(limits) {
    // The first block is loaded here so that Peek has a byte at once. This can already throw a
    // size refusal, so the stream must be built inside Read's try block.
    Fill();
  }

  // RapidJSON takes a NUL as the end of the input, so this is how the end of the source is
  // signalled.
  char Peek() const { return at_ < size_ ? buffer_[at_] : '\0'; }
  char Take() {
    const char c = Peek();
    // The next block is loaded as soon as the last byte is taken, so at_ == size_ holds only when
    // the source has ended. ParseErrorLine relies on this, and after the end the source is not
    // asked again from here.
    if (at_ < size_ && ++at_ == size_) Fill();
    return c;
  }
  // The offset of the next byte in the whole source. With two full blocks of 65536 read and at_ at
  // 10, it is 131072 - 65536 + 10 = 65546.
  std::size_t Tell() const { return static_cast<std::size_t>(consumed_ - size_ + at_); }
  // Every byte of the source, read to its end (for the checksum).
  void ReadToEnd() {
    // A NUL byte in the source looks like the end to the parser, so the bytes after it are read
    // here; they still count towards the size and the digest. A read of 0 bytes ends the loop.
    while (size_ > 0) {
      at_ = size_;
      Fill();
    }
  }
  std::uint64_t Consumed() const { return consumed_; }

  // RapidJSON's stream interface asks for these four, but they serve parsing in place, which this
  // reader does not use.
  char* PutBegin() { return nullptr; }
  void Put(char) {}
  void Flush() {}
  std::size_t PutEnd(char*) { return 0; }

 private:
  void Fill() {
    at_ = 0;
    size_ = read_(buffer_.data(), buffer_.size());
    consumed_ += size_;
    // The refusal is thrown from inside the parser and outside Guard, so it passes through
    // RapidJSON to the catch in Read.
    CheckSize(consumed_, limits_);
    checksum_.Add(buffer_.data(), size_);
  }

  const ProgressDocument::ByteSource& read_;
  ChecksumScanner& checksum_;
  const ProgressLimits& limits_;
  std::array<char, 64 * 1024> buffer_{};
  std::size_t size_ = 0;
  std::size_t at_ = 0;
  std::uint64_t consumed_ = 0;
};

// The reader's events, checked against the document's shape as they come. A
// refusal is kept and parsing stops.
class DocumentHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DocumentHandler> {
 public:
  DocumentHandler(const std::function<void(const engine::AnswerRow&)>& answer, const ProgressLimits& limits)
      : answer_(answer), limits_(limits) {}

  // Events that start a value.
  bool StartObject() { return Guard([&] { Open(true); }); }
  bool StartArray() { return Guard([&] { Open(false); }); }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    return Guard([&] { TakeKey(std::string_view(text, length)); });
  }
  bool EndObject(rapidjson::SizeType) { return Guard([&] { CloseObject(); }); }
  bool EndArray(rapidjson::SizeType count) { return Guard([&] { CloseArray(count); }); }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    return Guard([&] { Scalar(Value{.text = std::string(text, length), .kind = Kind::Text}); });
  }
  bool Bool(bool b) { return Guard([&] { Scalar(Value{.flag = b, .kind = Kind::Flag}); }); }
  bool Int(int i) { return Guard([&] { Scalar(Value{.number = i, .fitsInt = true, .kind = Kind::Number}); }); }
  bool Uint(unsigned u) {
    // RapidJSON reports non-negative numbers as unsigned, so even 5 arrives here and not at Int.
    // 3000000000 fits an unsigned but not an int: it is refused as a stored int, yet still usable
    // as an answer time.
    const bool fitsInt = u <= static_cast<unsigned>(std::numeric_limits<int>::max());
    return Guard([&] { Scalar(Value{.number = u, .fitsInt = fitsInt, .kind = Kind::Number}); });
  }
  bool Int64(std::int64_t i) { return Guard([&] { Scalar(Value{.number = i, .kind = Kind::Number}); }); }
  bool Uint64(std::uint64_t u) {
    // A value beyond the signed 64-bit range becomes Other, so it is refused wherever a number is
    // expected instead of wrapping to a negative one.
    const bool fits = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return Guard([&] { Scalar(Value{.number = fits ? static_cast<std::int64_t>(u) : -1, .kind = fits ? Kind::Number : Kind::Other}); });
  }
  // A number written with a fraction or an exponent, such as 5.0, comes here and is refused even
  // when its value is whole.
  bool Double(double) { return Guard([&] { Scalar(Value{.kind = Kind::Other}); }); }
  bool Null() { return Guard([&] { Scalar(Value{.kind = Kind::Other}); }); }

  const std::string& Refusal() const { return refusal_; }
  ProgressPrefs TakePrefs() { return std::move(prefs_); }
  std::uint64_t Answers() const { return rows_; }
  const std::string& ClaimedChecksum() const { return sha_; }
  bool ChecksumBeforeProgress() const { return shaBeforeProgress_; }

 private:
  enum class Place { Outside, Root, Progress, Ints, Strings, History, Columns, Rows, Row, Done };
  enum class Kind { Text, Flag, Number, Other, Container };
  // One form for all scalar events, so that the checks depend on the place and not on the event.
  // `kind` tells which of the other members holds the value.
  struct Value {
    std::string text;
    bool flag = false;
    std::int64_t number = 0;
    bool fitsInt = false;
    Kind kind = Kind::Other;
  };
  struct Frame {
    Place place;
    std::vector<std::string> seen;  // the members met so far (objects)
    std::string key;                // the member whose value comes next
    std::uint64_t count = 0;        // the values met so far (arrays)
  };

  template <class Step>
  bool Guard(Step step) {
    // A false return makes RapidJSON stop, and the reason waits in refusal_ for Read. Other
    // exceptions, including those thrown by the answer callback, are not caught here.
    try {
      step();
      return true;
    } catch (const ProgressRefusal& refusal) {
      refusal_ = refusal.what();
      return false;
    }
  }

  Place Here() const { return frames_.empty() ? Place::Outside : frames_.back().place; }

  // Where the value about to start belongs, by its container and member.
  std::string WhereNext() const {
    if (frames_.empty()) return "the file";
    const Frame& f = frames_.back();
    switch (f.place) {
      case Place::Root: return f.key;
      case Place::Progress: return "progress." + f.key;
      case Place::Ints: return "progress.ints." + Quoted(f.key);
      case Place::Strings: return "progress.strings." + Quoted(f.key);
      case Place::History: return "progress.history." + f.key;
      case Place::Columns: return "progress.history.columns";
      case Place::Rows: return RowPlace(f.count);
      // rows_ rises only when a row closes, so until then it is the index of the row being read,
      // and f.count is the column.
      case Place::Row: return RowPlace(rows_, static_cast<int>(f.count));
      default: return "the file";
    }
  }

  void Open(bool object) {
    // Counts the container about to open: a row opens with four frames on the stack and so asks
    // for depth 5.
    CheckDepth(static_cast<int>(frames_.size()) + 1, limits_);
    // Must come before the push, because the place is worked out from the parent, which is still
    // the last frame.
    const Place place = PlaceOfContainer(object);
    if (place == Place::Row) CheckAnswerCount(rows_ + 1, limits_);
    frames_.push_back({place, {}, {}, 0});
  }

  // The place a container opens, or a refusal when none may open here.
  Place PlaceOfContainer(bool object) {
    const std::string where = WhereNext();
    switch (Here()) {
      case Place::Outside:
        if (!object) Refuse(where, "expected an object");
        return Place::Root;
      case Place::Root:
        if (frames_.back().key == "progress") {
          if (!object) Refuse("progress", "expected an object");
          // Noted at this moment because the member list later says which members were met, but
          // not in which order. Read refuses a document whose checksum came after the progress.
          shaBeforeProgress_ = Has(frames_.back(), "sha256");
          return Place::Progress;
        }
        RefuseRootValue(frames_.back().key);
      case Place::Progress: {
        const std::string& key = frames_.back().key;
        if (!object) Refuse(where, "expected an object");
        // TakeKey has already refused unknown members, so what is left after ints and strings is
        // history.
        return key == "ints" ? Place::Ints : key == "strings" ? Place::Strings : Place::History;
      }
      case Place::History:
        if (object) Refuse(where, "expected an array");
        return frames_.back().key == "columns" ? Place::Columns : Place::Rows;
      case Place::Rows:
        if (object) Refuse(where, "expected an array of 5 values");
        return Place::Row;
      default:
        // Ints, strings, columns and row values hold scalars only. Passing a Container kind makes
        // Scalar refuse with the same message and place as a wrong scalar would get, so the return
        // below is not reached.
        Scalar(Value{.kind = Kind::Container});
        return Place::Done;
    }
  }

  static bool Has(const Frame& f, std::string_view member) {
    for (const std::string& seen : f.seen)
      if (seen == member) return true;
    return false;
  }

  void TakeKey(std::string_view key) {
    Frame& f = frames_.back();
    const std::string place = f.place == Place::Root ? "the file" : f.place == Place::Progress ? "progress" : "progress.history";
    // The ints and strings objects accept any key. A key repeated there is not refused; its last
    // value replaces the earlier one.
    if (f.place == Place::Root || f.place == Place::Progress || f.place == Place::History) {
      if (!IsKnownMember(f.place, key)) Refuse(place, "unknown member " + Quoted(key));
      if (Has(f, key)) Refuse(place, "the member " + Quoted(key) + " appears twice");
    }
    f.seen.emplace_back(key);
    f.key = key;
  }

  static bool IsKnownMember(Place place, std::string_view key) {
    if (place == Place::Root) return key == "format" || key == "version" || key == "sha256" || key == "progress";
    if (place == Place::Progress) return key == "ints" || key == "strings" || key == "history";
    return key == "columns" || key == "rows";
  }

  void CloseObject() {
    // The frame is moved out before the pop because its member list is still needed for the
    // checks, while the parent must be the last frame when Counted runs.
    const Frame f = std::move(frames_.back());
    frames_.pop_back();
    if (f.place == Place::Root) {
      for (const char* member : {"format", "version", "sha256", "progress"}) RequireMember(f, member, "the file");
    } else if (f.place == Place::Progress) {
      for (const char* member : {"ints", "strings", "history"}) RequireMember(f, member, "progress");
    } else if (f.place == Place::History) {
      for (const char* member : {"columns", "rows"}) RequireMember(f, member, "progress.history");
    }
    Counted();
  }

  static void RequireMember(const Frame& f, const char* member, const std::string& where) {
    if (!Has(f, member)) Refuse(where, "the member " + Quoted(member) + " is missing");
  }

  void CloseArray(rapidjson::SizeType count) {
    const Frame f = std::move(frames_.back());
    frames_.pop_back();
    // This catches too few columns; a wrong or surplus one is refused earlier, in Scalar.
    if (f.place == Place::Columns && count != kColumns.size()) RefuseColumns();
    if (f.place == Place::Row) {
      if (count != kColumns.size()) Refuse(RowPlace(rows_), "expected an array of 5 values");
      CheckRow(row_, rows_);
      // Rows are handed on as they are read, before the checksum has been compared. The receiver
      // must treat them as provisional until Read returns without an error.
      answer_(row_);
      ++rows_;
    }
    Counted();
  }

  // A closed container counts as one value of its parent array.
  void Counted() {
    if (!frames_.empty()) ++frames_.back().count;
  }

  static void RefuseColumns() {
    Refuse("progress.history.columns", "expected [\"wordID\",\"mode\",\"right\",\"tolerant\",\"time\"]");
  }

  [[noreturn]] static void RefuseRootValue(const std::string& key) {
    if (key == "format") Refuse("format", "this is not a Motmot progress file");
    if (key == "version") Refuse("version", "expected a whole number");
    RefuseChecksumShape();
  }

  void Scalar(const Value& v) {
    // Taken before the count rises at the end, so that the place names this value and not the next
    // one.
    const std::string where = WhereNext();
    Frame* f = frames_.empty() ? nullptr : &frames_.back();
    switch (Here()) {
      // Refuse does not return, which is why the cases that just refuse have no break.
      case Place::Outside: Refuse(where, "expected an object");
      case Place::Root: RootValue(f->key, v); break;
      case Place::Progress: Refuse(where, "expected an object");
      case Place::Ints:
        if (v.kind != Kind::Number || !v.fitsInt) Refuse(where, "expected a whole number that fits in 32 bits");
        CheckInt(f->key, static_cast<int>(v.number), where);
        prefs_.ints.insert_or_assign(f->key, static_cast<int>(v.number));
        break;
      case Place::Strings:
        if (v.kind != Kind::Text) Refuse(where, "expected a string");
        CheckString(f->key, v.text, where);
        prefs_.strings.insert_or_assign(f->key, v.text);
        break;
      case Place::History: Refuse(where, f->key == "rows" ? "expected an array" : "expected [\"wordID\",\"mode\",\"right\",\"tolerant\",\"time\"]");
      case Place::Columns:
        // The count is tested before it is used as an index, so a sixth column is refused without
        // reading past the table.
        if (v.kind != Kind::Text || f->count >= kColumns.size() || v.text != kColumns[f->count]) RefuseColumns();
        break;
      case Place::Rows: Refuse(where, "expected an array of 5 values");
      case Place::Row: RowValue(f->count, v); break;
      default: break;
    }
    if (f) ++f->count;
  }

  void RootValue(const std::string& key, const Value& v) {
    if (key == "format") {
      if (v.kind != Kind::Text || v.text != ProgressDocument::kFormat) RefuseRootValue(key);
    } else if (key == "version") {
      if (v.kind != Kind::Number || !v.fitsInt) RefuseRootValue(key);
      if (v.number != ProgressDocument::kVersion)
        Refuse("version", "the file has format version " + std::to_string(v.number) + "; this game reads version " +
                              std::to_string(ProgressDocument::kVersion));
    } else if (key == "sha256") {
      if (v.kind != Kind::Text) RefuseChecksumShape();
      sha_ = v.text;
    } else {
      Refuse("progress", "expected an object");
    }
  }

  void RowValue(std::uint64_t column, const Value& v) {
    // Starts each row from defaults, so nothing of the row before it can remain.
    if (column == 0) row_ = {};
    switch (column) {
      case 0:
        if (v.kind != Kind::Number || !v.fitsInt || v.number < 1) RefuseWordID(rows_);
        row_.wordID = static_cast<int>(v.number);
        break;
      case 1:
        if (v.kind != Kind::Text || !AnswerHistory::IsKnownMode(v.text)) RefuseMode(rows_);
        row_.mode = v.text;
        break;
      case 2:
      case 3:
        if (v.kind != Kind::Flag) RefuseFlag(rows_, static_cast<int>(column));
        (column == 2 ? row_.right : row_.tolerant) = v.flag;
        break;
      case 4:
        // fitsInt is not asked for here: times after January 2038 exceed 32 bits, and 4102444800,
        // the start of 2100, is a valid one.
        if (v.kind != Kind::Number || v.number < 0 || v.number > engine::kLatestAnswerTime) RefuseTime(rows_);
        row_.time = v.number;
        break;
      default: Refuse(RowPlace(rows_), "expected an array of 5 values");
    }
  }

  const std::function<void(const engine::AnswerRow&)>& answer_;
  const ProgressLimits& limits_;
  std::vector<Frame> frames_;
  ProgressPrefs prefs_;
  engine::AnswerRow row_;
  std::uint64_t rows_ = 0;
  std::string sha_;
  bool shaBeforeProgress_ = false;
  std::string refusal_;
};

std::string ParseErrorLine(const rapidjson::ParseResult& result, SourceStream& stream) {
  // An error at or past the last byte read means the input ended inside a value. For a file of
  // 1000 bytes, offset 1000 is reported as cut short, while offset 200 is reported as byte 201,
  // counted from 1.
  if (result.Offset() >= stream.Consumed())
    return "the file: it ends too early (after " + std::to_string(stream.Consumed()) + " bytes): it was cut short";
  return "the file: it is not valid JSON at byte " + std::to_string(result.Offset() + 1);
}

}  // namespace

ProgressDocument::ReadResult ProgressDocument::Read(const ByteSource& read,
                                                    const std::function<void(const engine::AnswerRow&)>& answer,
                                                    const ProgressLimits& limits) {
  ReadResult result;
  try {
    ChecksumScanner checksum;
    SourceStream stream(read, checksum, limits);
    DocumentHandler handler(answer, limits);
    rapidjson::Reader reader;
    const rapidjson::ParseResult parsed =
        reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(stream, handler);
    // Looked at before the parse error, because a handler that stops the parser also makes
    // RapidJSON report an error, one that would hide the real reason.
    if (!handler.Refusal().empty()) {
      result.error = handler.Refusal();
      return result;
    }
    if (parsed.IsError()) {
      result.error = ParseErrorLine(parsed, stream);
      return result;
    }
    stream.ReadToEnd();
    const std::optional<std::string> claimed = checksum.Claimed();
    // The scanner finds the digits by raw bytes and the handler by JSON structure. Comparing the
    // two makes sure that the digits taken as zeros were those of the root member, and not of,
    // say, a stored string whose key is also sha256.
    if (!claimed || !handler.ChecksumBeforeProgress() || *claimed != handler.ClaimedChecksum()) RefuseChecksumShape();
    if (checksum.Digest() != *claimed)
      Refuse("sha256", "the checksum does not match the progress: the file was changed or damaged");
    // The prefs are moved out only after the checksum has matched, so a failed read returns none
    // of them.
    result.prefs = handler.TakePrefs();
    result.answers = handler.Answers();
  } catch (const ProgressRefusal& refusal) {
    result.error = refusal.what();
  } catch (const engine::NetModuleError& missing) {
    result.error = std::string("sha256: the checksum cannot be checked: ") + missing.what();
  }
  return result;
}

// ---- the game's reading of prefs ----

ProgressPrefs ProgressDocument::AsTheGameReadsThem(ProgressPrefs prefs) {
  ProgressPrefs read;
  // Cleaning can turn two keys that differ only in damaged bytes into the same key; emplace then
  // keeps the first one met.
  for (auto& [key, value] : prefs.ints)
    read.ints.emplace(engine::ValidUtf8(key), IsLedger(key) ? Wallet::Readable(value) : value);
  for (auto& [key, value] : prefs.strings) read.strings.emplace(engine::ValidUtf8(key), engine::ValidUtf8(value));
  return read;
}

std::optional<std::string> ProgressDocument::MarkWithThisRelease(ProgressPrefs& prefs) {
  // A missing marker is created empty here, so the caller gets an empty string for it, while
  // nullopt means the marker already named this release.
  std::string& marker = prefs.strings[GlobalsManager::prefsAppVersion];
  if (marker == GlobalsManager::appVersion) return std::nullopt;
  // Returns the old marker and sets the new one in one step. With the marker equal to appVersion,
  // ApplyVersionMarker returns at once and does not replace the stored progress with a fresh
  // start.
  return std::exchange(marker, GlobalsManager::appVersion);
}
