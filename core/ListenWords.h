// The listening quiz's status of each word: the words the player has heard and
// picked right in a listening set that reached its checkpoint. It is stored under
// its own key, apart from the word list, so the stored word list keeps its format
// and older stores read as "nothing won by ear yet".
#pragma once
#include <set>

#include "core/GlobalsManager.h"

class ListenWords {
 public:
  ListenWords() = delete;

  // The ids of the words won by ear. An unreadable stored text is kept under the
  // key + ".unreadable", logged once and replaced by an empty list.
  static std::set<int> Done();
  // Marks every word of `words` won by ear and stores the list at once.
  static void MarkDone(const WordList& words);
};
