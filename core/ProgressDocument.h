// The backup document of all progress: every preference (ints and strings, the
// stored lists among them) and the whole answer history, as one JSON object
//
//   {"format":"motmot-progress","version":1,"sha256":"<hex>","progress":{
//     "ints":{...},"strings":{...},
//     "history":{"columns":["wordID","mode","right","tolerant","time"],"rows":[[...],...]}}}
//
// The checksum is the SHA-256 of the document's own bytes with the 64 digits of
// the checksum written as zeros, so any change to the file shows.
//
// Both directions stream the history, row by row, so a history of millions of
// answers takes no more memory than a few of them. What a document may hold is
// checked in one place and the same way in both directions: the limits below,
// and the rules for each value (the types and ranges of every member, the stored
// lists, ledgers that are never negative, answer times between 1970 and the year
// 9999). So export never writes a file that import would refuse. A refusal is one
// line that names the place of the first fault.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnswerRow.h"

// How large a document may be.
struct ProgressLimits {
  std::uint64_t maxBytes = 512ull << 20;
  std::uint64_t maxAnswers = 5'000'000;
  // Objects and arrays inside one another; the document itself uses 5.
  int maxDepth = 8;
};

// The preferences of a document; its history streams apart.
struct ProgressPrefs {
  std::map<std::string, int> ints;
  std::map<std::string, std::string> strings;

  bool operator==(const ProgressPrefs&) const = default;
};

// A whole document in memory (small documents: tests, the bench's fixtures).
struct ProgressSnapshot {
  std::map<std::string, int> ints;
  std::map<std::string, std::string> strings;
  std::vector<engine::AnswerRow> answers;

  bool operator==(const ProgressSnapshot&) const = default;
};

// Why a document cannot be written or read, in one line.
struct ProgressRefusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ProgressDocument {
 public:
  ProgressDocument() = delete;

  static constexpr const char* kFormat = "motmot-progress";
  static constexpr int kVersion = 1;

  // Writes a document in pieces handed to `put`, hashing them on the way. The
  // checksum's digits go out as zeros at kChecksumOffset; Finish() returns the
  // digits to write there. Begin, Add and Finish throw ProgressRefusal for what
  // the limits or the rules refuse, and engine::NetModuleError when no checksum
  // can be made.
  class Writer {
   public:
    static constexpr std::size_t kChecksumOffset = 50;

    Writer(std::function<void(std::string_view)> put, const ProgressLimits& limits = {});
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Begin(const ProgressPrefs& prefs);
    void Add(const engine::AnswerRow& row);
    std::string Finish();

   private:
    struct State;
    std::unique_ptr<State> state_;
  };

  // The document text of `snapshot` (one line, ending with a line break).
  static std::string Write(const ProgressSnapshot& snapshot);

  // Reads a document from `read` (which fills a buffer and returns how many bytes
  // it gave, 0 at the end), handing each answer to `answer` as it is read. The
  // preferences come back once the whole document, checksum included, is
  // checked; otherwise the error line says why it was refused (answers may have
  // been handed on by then: the caller discards them).
  struct ReadResult {
    std::optional<ProgressPrefs> prefs;
    std::uint64_t answers = 0;
    std::string error;
  };
  using ByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;
  static ReadResult Read(const ByteSource& read, const std::function<void(const engine::AnswerRow&)>& answer,
                         const ProgressLimits& limits = {});

  // The preferences as the game reads them, for a document: texts as valid
  // UTF-8, negative ledgers as 0 (an older release could leave one).
  static ProgressPrefs AsTheGameReadsThem(ProgressPrefs prefs);
  // Sets the version marker of imported preferences to this release's, so the
  // next start keeps them; returns the marker they had when it was another
  // ("" for none).
  static std::optional<std::string> MarkWithThisRelease(ProgressPrefs& prefs);

  // Refuses (ProgressRefusal) a document of more than the limit's bytes.
  static void CheckSize(std::uint64_t bytes, const ProgressLimits& limits);

  // Fills in the checksum of a document text whose first "sha256" member holds
  // 64 digits (of any value); returns false when it has none.
  static bool Seal(std::string& text);
};
