// The section tables (see Codes.h).
#include "core/Codes.h"

#include "core/GlobalsManager.h"

// Translates a section code by switch into a scene name or a pointer to a static session list,
// with an empty result for other codes.
std::string SectionScene(int section) {
  switch (section) {
    case Section::Learn: return "learn";
    case Section::Quiz: return "gameQuiz";
    case Section::Fall: return "gameFall";
    case Section::Type: return "gameType";
    case Section::Listen: return "gameListen";
    default: return "";
  }
}

// Writes through the pointer change the shared list itself. Type has a scene but gets nullptr
// here, so check before use.
WordList* SectionWordList(int section) {
  switch (section) {
    case Section::Learn: return &GlobalsManager::wordLearntList;
    case Section::Quiz:
    case Section::Listen: return &GlobalsManager::wordQuizList;
    case Section::Fall: return &GlobalsManager::wordFallList;
    default: return nullptr;
  }
}
