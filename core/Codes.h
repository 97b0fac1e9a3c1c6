// Named codes of the game: sections, game types and system sounds, with one table
// each for the scene a section opens and the session list a section fills.
#pragma once
#include <string>

#include "core/GlobalsManager.h"

// `selectedSection`: the mode a screen was opened for.
namespace Section {
constexpr int Learn = 1;
constexpr int Quiz = 2;
constexpr int Fall = 3;
constexpr int Type = 4;
constexpr int Listen = 5;
}  // namespace Section

// `selectedGameType` and the game argument of the word counters.
namespace GameType {
constexpr int Fall = 1;
constexpr int Quiz = 2;
constexpr int Type = 3;
constexpr int Listen = 4;  // the listening quiz, whose statuses are kept apart from the word list
}  // namespace GameType

// `Category::categoryStatus` of a category that comes as a package (the built-in
// ones keep their own codes).
namespace CategoryStatus {
constexpr int NotOffered = 2;    // no index has offered it yet
constexpr int Downloadable = 3;  // offered by the index, not installed
constexpr int Downloaded = 4;    // installed in the data directory
}  // namespace CategoryStatus

// `SoundManager::PlaySystemSound` codes.
namespace SystemSound {
constexpr int Correct = 1;
constexpr int Wrong = 2;
constexpr int MasteredWord = 3;
constexpr int Finish1 = 4;
constexpr int Finish2 = 5;
constexpr int Tick = 6;
}  // namespace SystemSound

// The scene that plays a section ("" for a code without one).
std::string SectionScene(int section);
// The session list a section's screen fills (learnt, quiz or falling-words words;
// the listening quiz fills the quiz's list);
// nullptr for a section without one.
WordList* SectionWordList(int section);
