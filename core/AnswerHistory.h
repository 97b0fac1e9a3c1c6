// The answer history: every answer of every game and every step of a learn
// session, recorded with the wall-clock time and written to the store with the
// frame that shows it. The stored word list keeps its own statuses as before;
// the history is what the review schedule and the statistics are built from,
// each answer folded into its word's figures as it is recorded.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/Leitner.h"
#include "engine/AnswerRow.h"

// The modes an answer is recorded under.
namespace answer_mode {
// A flash card passed (right) or taken back (wrong); a picture-scene object
// learnt (right) or postponed (wrong).
inline const std::string learn = "learn";
inline const std::string fall = "fall";
inline const std::string quiz = "quiz";
inline const std::string type = "type";
inline const std::string find = "find";  // an object of a picture scene looked for in its picture
inline const std::string reviewPicture = "reviewPicture";  // the picture shown, the word picked
inline const std::string reviewWord = "reviewWord";        // the word shown, the picture picked
inline const std::string reviewEar = "reviewEar";          // the word heard, the picture picked
}  // namespace answer_mode

class AnswerHistory {
 public:
  AnswerHistory() = delete;

  // Appends one answer, dated now by the wall clock. `tolerant` marks an answer
  // accepted only by a tolerant comparison (accents or case), not letter for letter.
  static void RecordAnswer(int wordID, const std::string& mode, bool right, bool tolerant = false);
  // Every answer so far, oldest first (the whole history: for tests and tools;
  // the screens read Reviews).
  static const std::vector<engine::AnswerRow>& Answers();
  // Every word's place in the review schedule and its counts, by word id, kept
  // by the store as answers are recorded.
  static const std::map<int, WordReview>& Reviews();
  // True for the modes above.
  static bool IsKnownMode(const std::string& mode);
};
