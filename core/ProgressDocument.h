// The backup document of all progress: every preference (ints and strings, the
// stored lists among them) and the whole answer history, as one JSON object
//
//   {"format":"motmot-progress","version":1,"sha256":"<hex>","progress":{
//     "ints":{...},"strings":{...},
//     "history":{"columns":["wordID","mode","right","tolerant","time"],"rows":[[...],...]}}}
//
// The checksum is the SHA-256 of the document's own bytes with the 64 digits of
// the checksum written as zeros, so any change to the file shows. Reading checks
// everything — size, JSON, format, version, checksum, every member's type and
// range, the stored lists — and names the first fault in one line.
#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/AnswerRow.h"

struct ProgressSnapshot {
  std::map<std::string, int> ints;
  std::map<std::string, std::string> strings;
  std::vector<engine::AnswerRow> answers;

  bool operator==(const ProgressSnapshot&) const = default;
};

class ProgressDocument {
 public:
  ProgressDocument() = delete;

  static constexpr const char* kFormat = "motmot-progress";
  static constexpr int kVersion = 1;
  // The largest document read; anything longer is refused before it is read.
  static constexpr std::size_t kMaxBytes = 64u << 20;

  // The document text of `snapshot` (one line, ending with a line break). Throws
  // engine::NetModuleError when the checksum cannot be made (so does Seal).
  static std::string Write(const ProgressSnapshot& snapshot);

  struct ReadResult {
    std::optional<ProgressSnapshot> snapshot;
    std::string error;  // one line when snapshot is empty
  };
  // Reads and checks a document text.
  static ReadResult Read(const std::string& text);

  // Fills in the checksum of a document text whose first "sha256" member holds
  // 64 digits (of any value); returns false when it has none.
  static bool Seal(std::string& text);
};
