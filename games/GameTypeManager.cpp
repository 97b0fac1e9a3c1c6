// The spelling game: one word spelt letter by letter, inside the game frame.
//
// Index: session start · letters (judge, flight, shake) · outcome (checkpoint,
// lost word, continue) · keyboard.
#include "games/GameTypeManager.h"

#include <algorithm>
#include <utility>

#include <locale.h>
#include <wctype.h>

#include "core/Accents.h"
#include "core/Codes.h"
#include "core/GlobalsManager.h"
#include "core/Records.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/SceneLoader.h"
#include "engine/Utf8.h"

namespace {
// The parse results are dereferenced unchecked, so these texts must stay valid colours.
const engine::Color kBase = *engine::ParseColor("#3D5A80");
const engine::Color kWrong = *engine::ParseColor("#D64545");
const engine::Color kRight = *engine::ParseColor("#3BA55C");
constexpr engine::Vec2 kWordLine{435, -735};
constexpr engine::Vec2 kShakeStrength{15, 15};
constexpr int kShakeVibrato = 10;
constexpr int kButtonsPerRow = 4;
constexpr float kButtonSpacing = 300;

// The sign a letter button shows for a space, which would otherwise be blank.
constexpr char32_t kSpaceSign = U'\u2423';

std::string Letter(char32_t c) { return engine::EncodeUtf8(std::u32string(1, c)); }

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\u00A0' || c == U'\u3000'; }

// For display alone: the button's action gets the real character from Letter, since CheckLetter
// compares it with the name.
std::string ShownLetter(char32_t c) { return Letter(IsSpace(c) ? kSpaceSign : c); }

// Lower case by the full Unicode tables of the C.UTF-8 locale (ASCII only without it).
char32_t FoldCase(char32_t c) {
  // The locale is created on the first call and kept for the life of the program, so folding a
  // letter costs no new locale each time.
  static locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (unicode) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode));
  // Without the locale, 'A' (65) becomes 'a' (97), and anything outside A to Z is returned
  // unchanged.
  return c >= U'A' && c <= U'Z' ? c + 32 : c;
}

engine::Text* TextOf(engine::GameObject* o, const char* child) { return o->Part(child)->GetComponent<engine::Text>(); }

// Walks the whole tree below root, going into children whether or not they match. The child lists
// are being iterated, so a visitor must not add or remove objects; GameSuccess collects the hearts
// first for that reason.
template <class Visit>
void ForTagged(engine::GameObject& root, const std::string& tag, Visit&& visit) {
  for (const auto& child : root.children()) {
    if (child->tag == tag && !child->IsDestroyed()) visit(*child);
    ForTagged(*child, tag, visit);
  }
}
}  // namespace

const GameRules& GameTypeManager::Rules() const {
  static const GameRules rules{
      .gameType = GameType::Type,
      .section = Section::Type,
      .setPoints = GlobalsManager::typePoint,
      .missionID = 9,
      .sceneName = "gameType",
      .screenEvent = "sceneType",
      .userProperty = "typeCount",
      .backKeyResultAtCheckpoint = false,
      .finishSoundAfterTexts = false,
      .backShownAfterWin = true,
      .pausesWhenAway = true,
  };
  return rules;
}

// ---- Session start -------------------------------------------------------------

// One word with a name to spell; a word without one (a language that keeps words
// unnamed) gives way to another word of the category.
int GameTypeManager::PickSet() {
  const int category = GlobalsManager::selectedCategoryID;
  word = GlobalsManager::GetTypeWord(category);
  if (word && GlobalsManager::GetWordName(*word).find_first_not_of(" \t\r\n") == std::string::npos) {
    // The replacement is the first named word of the category, exchanged at most once, for the
    // first unplayed one (typeStatus 0) if the word held was already played. With played A,
    // unplayed B and unplayed C, A is taken, B replaces it and C is passed over.
    word = nullptr;
    for (const auto& candidate : GlobalsManager::wordList)
      if (candidate->categoryID == category &&
          GlobalsManager::GetWordName(*candidate).find_first_not_of(" \t\r\n") != std::string::npos &&
          (!word || (candidate->typeStatus == 0 && word->typeStatus != 0)))
        word = candidate;
  }
  // A session is one word, so the count is 1, or 0 when the category has no word with a name.
  return word ? 1 : 0;
}

// The order matters: TrimName fills name, ShuffleLetters derives letters from it, and
// MakeLetterButtons needs both.
void GameTypeManager::FirstTurn() {
  engine::Engine::Get().SetTextEntry(true);
  accentTolerant = GlobalsManager::prefsAccentTolerantStatus.Read() == 1;
  StartRoutine(TimeLimit());
  TrimName();
  ShowWordPicture(imgWord, word->wordID);
  ShuffleLetters();
  FillBar(progressBar, emptyBar, 0, 1);
  MakeLetterButtons();
}

// 21 seconds: the counter shows 20 after the first second and 0 after the last
// two; the radial image fills on the way. Ends at the first tick that finds the
// word spelt or lost once, even when the lost word was continued before that tick.
engine::Routine GameTypeManager::TimeLimit() {
  int t = startCounterTime;
  while (t >= 0 && timeLimitRunning && !isGameOver && !wordComplete) {
    co_await engine::WaitForSeconds(1);
    // The fill grows as t falls: t = 20 gives 0, t = 5 gives 0.75 and t = 0 gives 1.
    imgRadial->GetComponent<engine::Image>()->fillAmount = 1.f - static_cast<float>(t) / static_cast<float>(startCounterTime);
    SetText(txtCounter, std::to_string(t));
    --t;
    // On the tick that writes "1", t has just dropped to 0, so "0" replaces it at once; one more
    // second passes before the loop ends.
    if (t <= 0) SetText(txtCounter, "0");
  }
  // The loop also ends when the word is won or lost, so the state is tested again and only a real
  // timeout loses the word.
  if (timeLimitRunning && !isGameOver && !wordComplete) GameFail();
}

// The name is trimmed and written back, so the word list stores the trimmed name.
void GameTypeManager::TrimName() {
  // Decoding makes each element one code point, so currentPos and the letter counts work on
  // characters: a precomposed "é" is two bytes in UTF-8 but one element here.
  std::u32string full = engine::DecodeUtf8(GlobalsManager::GetWordName(*word));
  std::size_t first = 0, last = full.size();
  while (first < last && IsSpace(full[first])) ++first;
  while (last > first && IsSpace(full[last - 1])) --last;
  name = full.substr(first, last - first);
  std::string* field = WordNameField(*word, GlobalsManager::fieldLanguage);
  (field ? *field : word->wordNameEn) = engine::EncodeUtf8(name);
}

// The distinct letters, reshuffled until they do not read as the name. A name of
// one distinct letter has a single order and is offered as it is.
void GameTypeManager::ShuffleLetters() {
  // Letters are gathered in order of first appearance: "banana" gives "ban" before the shuffle.
  letters.clear();
  for (char32_t c : name)
    if (letters.find(c) == std::u32string::npos) letters.push_back(c);
  GlobalsManager::Shuffle(letters);
  // With fewer than two letters every shuffle gives the same order, and the loop below could run
  // forever. A name with repeated letters is longer than its distinct letters and so cannot match;
  // "cat" can.
  if (letters.size() < 2) return;
  while (letters == name) GlobalsManager::Shuffle(letters);
}

void GameTypeManager::MakeLetterButtons() {
  // Runs parallel to letters: the same index names the letter, its remaining count and its button.
  lettersLeft.assign(letters.size(), 0);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const int count = static_cast<int>(std::count(name.begin(), name.end(), letters[i]));
    lettersLeft[i] = count;
    const int n = static_cast<int>(i);
    // Four buttons to a row, with the first row already one step below the start position. Button
    // 5 is in column 1 of row 1: x = 1100 + 300 = 1400, y = 100 - 600 = -500.
    engine::Vec2 at{btnLetterStartPos.x + kButtonSpacing * static_cast<float>(n % kButtonsPerRow),
                    btnLetterStartPos.y - kButtonSpacing * static_cast<float>(n / kButtonsPerRow + 1)};
    // The name is how LetterButton finds the button again, so both must build it alike. A count is
    // shown only for a letter needed more than once.
    _prefabBtnLetter = CloneLetter("btnLetter" + std::to_string(n), at, ShownLetter(letters[i]),
                                   count > 1 ? std::to_string(count) : "");
    SetOnlyAction(_prefabBtnLetter, "CheckLetter", {Letter(letters[i]), n, static_cast<int>(letters.size())});
  }
}

// Makes both the dealt buttons and the copies that fly in their place, so the two look alike; the
// caller gives the name, position and texts.
engine::GameObject* GameTypeManager::CloneLetter(const std::string& cloneName, engine::Vec2 at, const std::string& letter,
                                                 const std::string& count) {
  engine::GameObject* clone = engine::Instantiate(*prefabBtnLetter, panelContent, false);
  clone->name = cloneName;
  clone->SetActive(true);
  clone->rect.anchoredPosition = at;
  clone->GetComponent<engine::Image>()->color = kBase;
  TextOf(clone, "txtLetter")->text = letter;
  TextOf(clone, "txtCount")->text = count;
  return clone;
}

// Looks the button up by name each time instead of keeping pointers, so callers must expect
// nullptr for a letter that is used up. A flying copy is called "btnLetterCopy" and so matches no
// index.
engine::GameObject* GameTypeManager::LetterButton(int i) const { return panelContent->Part("btnLetter" + std::to_string(i)); }

// ---- Letters -------------------------------------------------------------------

void GameTypeManager::CheckLetter(std::string letter, int senderButton, int /*buttonCount*/) {
  // Takes the mark left by PressTypedLetters and clears it in one step, before any early return,
  // so a later touch cannot inherit it.
  lastPressTolerant = std::exchange(pressTolerant_, false);
  SoundManager::Vibrate();
  // Refuses presses after a loss, after the last letter, or past the end of the name; the last
  // test also keeps name[currentPos] in range.
  if (isGameOver || wordComplete || currentPos >= static_cast<int>(name.size())) return;
  engine::GameObject* button = LetterButton(senderButton);
  if (!button) return;
  // The letter must be the next one in the name; being somewhere in it is not enough. A wrong
  // press leaves currentPos and the counts alone, and ShakeButton decides what it costs.
  if (Letter(name[currentPos]) != letter) {
    soundmanager->PlaySystemSound(SystemSound::Wrong);
    SetColor(senderButton, kWrong);
    ShakeButton(senderButton);
    return;
  }
  soundmanager->PlaySystemSound(SystemSound::Correct);
  // Reached by right letters only, so a tolerant press that was refused does not mark the word.
  wordTolerant = wordTolerant || lastPressTolerant;
  const int count = lettersLeft[senderButton];
  // While the letter is needed again, a copy flies and the button stays. For the "a" of "banana"
  // the count goes 3, 2, 1: the first two presses send copies, the third sends the button itself.
  const bool isCopy = count > 1;
  if (isCopy)
    _prefabBtnCopy = CloneLetter("btnLetterCopy", button->rect.anchoredPosition, TextOf(button, "txtLetter")->text, "");
  MoveButton(senderButton, isCopy, letter);
  // The button stays on screen during its flight; without its listeners it cannot be pressed a
  // second time.
  if (count == 1) button->GetComponent<engine::Button>()->RemoveAllListeners();
  // The label shows what remains after this press, and a remainder of 1 is left blank: 3 becomes
  // "2", 2 becomes an empty label.
  TextOf(button, "txtCount")->text = count > 2 ? std::to_string(count - 1) : "";
  lettersLeft[senderButton] = count - 1;
  ++currentPos;
}

void GameTypeManager::MoveButton(int senderButton, bool isCopy, std::string letter) {
  engine::GameObject* button = LetterButton(senderButton);
  engine::GameObject* flying = isCopy ? _prefabBtnCopy : button;
  engine::Text* line = txtWord->GetComponent<engine::Text>();
  // A lone "?" is the placeholder of the word line, which the first letter replaces instead of
  // following.
  SetText(txtWord, (line->text == "?" ? "" : line->text) + letter);
  // The spelling is tracked here and not read back from the label, whose text may still be the
  // placeholder.
  typed += engine::DecodeUtf8(letter);
  const bool completesWord = typed == name;
  // The callback captures this pointer by value, because another press within the 0.3 seconds of
  // flight can overwrite _prefabBtnCopy. In the same way completesWord belongs to this flight
  // alone.
  engine::GameObject* copy = isCopy ? _prefabBtnCopy : nullptr;
  seqDisappear = engine::Sequence()
                     .Append(engine::Tweens::Fade(flying, 0, kFlightSeconds))
                     .Join(engine::Tweens::MoveAnchor(flying, kWordLine, kFlightSeconds))
                     .OnComplete([this, senderButton, copy, completesWord] { EndFlight(senderButton, copy, completesWord); });
  // Colours the button that was pressed, even when a copy is what flies; EndFlight sets it back to
  // the base colour in that case.
  SetColor(senderButton, kRight);
  if (completesWord) {
    // Set at the press and not at the end of the flight, so neither the time limit nor a shake
    // still running can lose a word already spelt.
    wordComplete = true;
    RecordAnswer(word->wordID, true, wordTolerant);
    if (GlobalsManager::wordSoundStatus == 1) PlayWord(GlobalsManager::appLanguage, word->wordID);
    FillBar(progressBar, emptyBar, 1, 1);
    TextOf(button, "txtLetter")->text.clear();
    TextOf(button, "txtCount")->text.clear();
    btnBack->SetActive(false);
    // Lengthens the sequence, so EndFlight, and with it GameSuccess, comes after 0.3 + 1 = 1.3
    // seconds, leaving the finished word in view.
    seqDisappear.AppendInterval(kAfterWordSeconds);
  }
}

// The end of one letter's flight; only the flight of the word's last letter settles the word.
void GameTypeManager::EndFlight(int senderButton, engine::GameObject* copy, bool completesWord) {
  // With a copy, the button is still needed and gets its base colour back; without one, the button
  // itself flew and is removed.
  if (copy) {
    SetColor(senderButton, kBase);
    engine::Destroy(copy);
  } else if (engine::GameObject* button = LetterButton(senderButton)) {
    engine::Destroy(button);
  }
  // Uses all letters typed by now, including any whose flight is still under way: 3 of 5 typed
  // fills three fifths.
  FillBar(progressBar, emptyBar, static_cast<int>(typed.size()), static_cast<int>(name.size()));
  if (completesWord) GameSuccess();
}

void GameTypeManager::ShakeButton(int senderButton) {
  engine::GameObject* button = LetterButton(senderButton);
  if (seqShake.IsActive() && seqShake.IsPlaying()) seqShake.Kill(true);
  seqShake = engine::Sequence()
                 .Append(engine::Tweens::ShakeAnchor(button, kShakeSeconds, kShakeStrength, kShakeVibrato, 0, false))
                 .OnComplete([this, senderButton] {
                   // The last right letter may have been typed during the shake. Leaving here
                   // keeps the word won, and avoids heart1, which GameSuccess sets to null.
                   if (wordComplete) return;
                   // The cost falls when the shake ends. The first wrong letter takes heartCount
                   // from 1 to 0 and hides the heart; the next one finds 0 and loses the word.
                   if (heartCount == 0) {
                     GameFail();
                   } else {
                     SetColor(senderButton, kBase);
                     heart1->SetActive(false);
                     heartCount = 0;
                   }
                 });
}

void GameTypeManager::SetColor(int senderButton, engine::Color color) {
  // The button may have flown away since the caller got its index, in which case there is nothing
  // to colour.
  if (engine::GameObject* button = LetterButton(senderButton)) button->GetComponent<engine::Image>()->color = color;
}

// ---- Outcome --------------------------------------------------------------------

void GameTypeManager::GameSuccess() {
  // Also registered as a handler, so it checks for itself that the name is complete and lets the
  // checkpoint be reached once.
  if (typed != name || checkpointReached) return;
  checkpointReached = true;
  isGameOver = true;
  panelReward->SetActive(false);
  imgCounter->SetActive(false);
  ReachCheckpoint();
  // The hearts are collected first and destroyed afterwards, so the tree is not changed while
  // ForTagged walks it.
  std::vector<engine::GameObject*> hearts;
  ForTagged(engine::Engine::Get().ActiveScene()->root(), "hearts", [&hearts](engine::GameObject& heart) { hearts.push_back(&heart); });
  for (engine::GameObject* heart : hearts) engine::Destroy(heart);
  heart1 = nullptr;
  // Zero words left unplayed in this category means there is nothing more to spell here, so the
  // continue button is pointed at the start scene.
  const bool lastWord = GlobalsManager::GetGameWordsCount(GameType::Type, GlobalsManager::selectedCategoryID, 0) <= 0;
  if (lastWord) {
    ReplaceActions(btnContinue, "LoadScene", {std::string("start")});
  }
}

// The word lost (its time ran out, or a second wrong letter): a wrong answer.
void GameTypeManager::GameFail() {
  // The time limit and a shake can both arrive here; the first one counts, so one loss records one
  // wrong answer and opens one panel.
  if (wordComplete || isGameOver) return;
  isGameOver = true;
  timeLimitRunning = false;
  RecordAnswer(word->wordID, false);
  // The letters are hidden and not destroyed, so ResumeTurn can bring them back with their counts
  // and the typed part intact.
  SetLettersUsable(false);
  SetHeartsShown(false);
  ShowPicture(false);
  panelBar->SetActive(false);
  txtPanel->SetActive(false);
  imgCounter->SetActive(false);
  OpenRewardPanel();
}

void GameTypeManager::MarkSetDone() { word->typeStatus = 1; }

void GameTypeManager::HidePlayObjects() {
  txtPanel->SetActive(false);
  ShowPicture(false);
  panelBar->SetActive(false);
}

// The picture goes with its card, so no empty card stays behind a panel.
void GameTypeManager::ShowPicture(bool shown) {
  imgWord->SetActive(shown);
  groupCard->SetActive(shown);
}

// The same word again, letters and hearts as they were, without a time limit.
void GameTypeManager::ResumeTurn() {
  SetLettersUsable(true);
  SetHeartsShown(true);
  ShowPicture(true);
  panelBar->SetActive(true);
  txtPanel->SetActive(true);
  imgCounter->SetActive(true);
  // Opens CheckLetter to presses again, once everything is back on screen.
  isGameOver = false;
}

void GameTypeManager::SetLettersUsable(bool usable) {
  // Switches the components off and leaves the objects active, so LetterButton and the counts stay
  // as they are.
  ForTagged(*panelContent, "letters", [usable](engine::GameObject& letter) {
    letter.GetComponent<engine::Button>()->interactable = usable;
    auto* image = letter.GetComponent<engine::Image>();
    image->enabled = usable;
    // Clears the red of the wrong letter that lost the word, which ShakeButton leaves in place on
    // a loss.
    if (usable) image->color = kBase;
    TextOf(&letter, "txtLetter")->enabled = usable;
    TextOf(&letter, "txtCount")->enabled = usable;
  });
}

// Switches the image and not the object, so a heart that ShakeButton deactivated stays hidden when
// the others are shown again.
void GameTypeManager::SetHeartsShown(bool shown) {
  ForTagged(engine::Engine::Get().ActiveScene()->root(), "hearts",
            [shown](engine::GameObject& heart) { heart.GetComponent<engine::Image>()->enabled = shown; });
}

void GameTypeManager::PlayWord(std::string language, int wordID) { soundmanager->PlayWord(language, wordID); }

// ---- Keyboard -------------------------------------------------------------------

void GameTypeManager::UpdateGame() {
  const std::string& text = engine::Engine::Get().InputString();
  if (!text.empty()) PressTypedLetters(text);
}

// Each typed character presses the button of its letter, as a touch would: the
// exact letter first, else the letter of the same lower case. A character without
// a usable button does nothing.
void GameTypeManager::PressTypedLetters(const std::string& text) {
  // One input text can hold several characters. They are pressed in order, and the button is
  // looked up anew for each, since the previous press may have used one up.
  for (char32_t c : engine::DecodeUtf8(text)) {
    bool tolerant = false;
    int i = ButtonForTyped(c, tolerant);
    if (i < 0) continue;
    engine::GameObject* button = LetterButton(i);
    auto* clicks = button->GetComponent<engine::Button>();
    // The click is made by code, so the conditions a touch would need are tested here.
    if (!button->activeInHierarchy() || !clicks->interactable) continue;
    pressTolerant_ = tolerant;
    clicks->Click();
    // Cleared again in case the click did not reach CheckLetter, as with a button whose listeners
    // were removed.
    pressTolerant_ = false;
  }
}

// With accent-tolerant spelling, a plain letter typed where the word needs that
// letter with an accent presses the accented one, before any button of its own.
int GameTypeManager::ButtonForTyped(char32_t typedLetter, bool& tolerant) const {
  tolerant = false;
  if (accentTolerant && currentPos < static_cast<int>(name.size())) {
    const char32_t wanted = name[static_cast<std::size_t>(currentPos)];
    // Both sides are folded, so case does not matter: with "é" wanted, "e" and "E" both qualify.
    // "é" itself fails the first test and goes to the ordinary search below.
    if (FoldCase(typedLetter) != FoldCase(wanted) && FoldCase(typedLetter) == FoldCase(WithoutAccents(wanted))) {
      const int i = ButtonOf(wanted);
      // If the accented letter has no button left, the press is not tolerant and the ordinary
      // search follows.
      tolerant = i >= 0;
      if (tolerant) return i;
    }
  }
  int folded = -1;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // A button in its last flight still exists but has a count of 0, so the count is what rules it
    // out.
    if (lettersLeft[i] <= 0 || !LetterButton(static_cast<int>(i))) continue;
    if (letters[i] == typedLetter) return static_cast<int>(i);
    // Remembers the first match by case and keeps looking, because an exact one may follow: with
    // letters "Aa", a typed "a" notes index 0, then returns 1.
    if (folded < 0 && FoldCase(letters[i]) == FoldCase(typedLetter)) folded = static_cast<int>(i);
  }
  return folded;
}

// Exact match only, without case folding, because the caller passes a letter taken from the name
// itself.
int GameTypeManager::ButtonOf(char32_t letter) const {
  for (std::size_t i = 0; i < letters.size(); ++i)
    if (letters[i] == letter && lettersLeft[i] > 0 && LetterButton(static_cast<int>(i))) return static_cast<int>(i);
  return -1;
}

// The handler names are what button actions refer to, such as "CheckLetter" in MakeLetterButtons,
// and the part names are those CloneLetter looks up, so a rename must be made in both places.
MOTMOT_REGISTER(GameTypeManager) {
  GameFrame::Register<GameTypeManager>("GameTypeManager")
      .Handler("CheckLetter", &GameTypeManager::CheckLetter)
      .Handler("MoveButton", &GameTypeManager::MoveButton)
      .Handler("ShakeButton", &GameTypeManager::ShakeButton)
      .Handler("GameSuccess", &GameTypeManager::GameSuccess)
      .Handler("GameFail", &GameTypeManager::GameFail)
      .Handler("PlayWord", &GameTypeManager::PlayWord)
      .Field("soundmanager", &GameTypeManager::soundmanager)
      .Field("prefabBtnLetter", &GameTypeManager::prefabBtnLetter)
      .Parts("prefabBtnLetter", {"txtLetter", "txtCount"})
      .Object("imgWord", &GameTypeManager::imgWord)
      .Object("groupCard", &GameTypeManager::groupCard)
      .Object("heart1", &GameTypeManager::heart1)
      .Object("txtCounter", &GameTypeManager::txtCounter)
      .Object("imgCounter", &GameTypeManager::imgCounter)
      .Object("imgRadial", &GameTypeManager::imgRadial)
      .Object("panelContent", &GameTypeManager::panelContent);
}
