// The translation detail card (see DetailCard.h).
#include "learn/DetailCard.h"

#include <stdexcept>

#include "core/SoundManager.h"
#include "core/WordMedia.h"
#include "engine/Cloud.h"
#include "engine/Registry.h"
#include "learn/Translation.h"

namespace {

// The language lines in the card's order: the suffix of their objects
// ("groupEn", "txtWordEn", "btnListenEn"), the name field and the recording's code.
struct Language {
  // The suffix builds the names of the three objects of a line. The two member pointers let one
  // loop read the same language from either kind of record.
  const char* suffix;
  std::string Word::*wordName;
  std::string WordPremium::*premiumName;
  const char* recording;
};

// The index in this table is also the index in lines_, and its order is the order on the card from
// the first place on. A new language needs an entry here, a larger kLanguages and its three
// objects in the card.
const std::array<Language, DetailCard::kLanguages> kLines{{
    {"En", &Word::wordNameEn, &WordPremium::wordNameEn, "en"},
    {"Sp", &Word::wordNameSp, &WordPremium::wordNameSp, "sp"},
    {"De", &Word::wordNameDe, &WordPremium::wordNameDe, "de"},
    {"Fr", &Word::wordNameFr, &WordPremium::wordNameFr, "fr"},
    {"It", &Word::wordNameIt, &WordPremium::wordNameIt, "it"},
    {"Ru", &Word::wordNameRu, &WordPremium::wordNameRu, "ru"},
    {"Tr", &Word::wordNameTr, &WordPremium::wordNameTr, "tr"},
    {"Po", &Word::wordNamePo, &WordPremium::wordNamePo, "po"},
    {"Jp", &Word::wordNameJp, &WordPremium::wordNameJp, "jp"},
    {"Ch", &Word::wordNameCh, &WordPremium::wordNameCh, "ch"},
    {"Hi", &Word::wordNameHi, &WordPremium::wordNameHi, "hi"},
    {"Ar", &Word::wordNameAr, &WordPremium::wordNameAr, "ar"},
}};

// These two overloads hide which record is shown, so that the template Open can be written once
// for both.
const std::string& NameIn(const Word& word, const Language& language) { return word.*(language.wordName); }
const std::string& NameIn(const WordPremium& word, const Language& language) {
  return word.*(language.premiumName);
}

void SetLabel(engine::GameObject* label, const std::string& text) {
  label->GetComponent<engine::Text>()->text = text;
}

// Replaces the button's listeners instead of adding one. The card is reused for word after word,
// and without the removal a tap would also play the words shown before.
void SetOnlyCall(engine::GameObject* button, engine::Behaviour* owner, const std::string& handler,
                 std::vector<engine::Arg> args = {}) {
  auto* clicks = button->GetComponent<engine::Button>();
  clicks->RemoveAllListeners();
  clicks->AddListener(engine::Registry::Bind(owner, handler, std::move(args)));
}

}  // namespace

// Finds the card's objects by name, once, and binds the two buttons whose action does not depend
// on the word. The listen buttons are bound in Open, since their arguments change with each word.
void DetailCard::Awake() {
  imgDetail = Child("imgDetail");
  txtDetail = Child("txtDetail");
  txtGender = Child("txtGender");
  btnListen = Child("btnListen");
  btnFavorite = Child("btnFavorite");
  btnDetailClose = Child("btnDetailClose");
  for (int i = 0; i < kLanguages; ++i) {
    const std::string suffix = kLines[i].suffix;
    lines_[i] = {Child("group" + suffix), Child("txtWord" + suffix), Child("btnListen" + suffix)};
  }
  SetOnlyCall(btnDetailClose, this, "CloseTranslations");
  SetOnlyCall(btnFavorite, this, "FavoriteHandlerDetail");
}

// Stops with an error that names the card and the missing child, so a badly built card fails in
// Awake and not later on a null pointer.
engine::GameObject* DetailCard::Child(const std::string& name) const {
  engine::GameObject* child = gameObject()->FindDescendant(name);
  if (!child)
    throw std::runtime_error("detail card \"" + gameObject()->name + "\" has no child \"" + name +
                             "\"; make it from parts/detailCard");
  return child;
}

// The card keeps a pointer to the word, not a copy, so the record must stay in place while it is
// shown. That is also how the favourite button changes the word itself.
void DetailCard::ShowTranslations(Word& word) {
  // Set before Open, because Open calls ShowFavorite, which reads the status through shown_.
  shown_ = &word;
  Open(word, GlobalsManager::GetWordName(word));
  const engine::Sprite picture = WordPicture(word.wordID);
  auto* image = imgDetail->GetComponent<engine::Image>();
  image->sprite = picture;
  // A word without a picture hides the image, so that no empty frame is left; the gender line
  // below is treated the same way.
  imgDetail->SetActive(!picture.empty());
  const std::string gender = GlobalsManager::GetWordGenderLine(word);
  SetLabel(txtGender, gender);
  txtGender->SetActive(!gender.empty());
  LogEvent("showTranslations");
}

void DetailCard::ShowTranslations(WordPremium& word) {
  shown_ = &word;
  Open(word, GlobalsManager::GetPremiumWordName(word));
  // Premium words show neither picture nor gender here. Both are hidden explicitly because the
  // card may last have shown an ordinary word that left them visible.
  imgDetail->SetActive(false);
  txtGender->SetActive(false);
  LogEvent("showTranslations");
}

// The steps both records share: the learnt name with its listen button, the
// favourite state and the visible language lines stacked from the first place down.
template <class Record>
void DetailCard::Open(Record& word, const std::string& learntName) {
  gameObject()->SetActive(true);
  // As the last sibling the card is drawn over the other children of its parent.
  gameObject()->SetAsLastSibling();
  SetLabel(txtDetail, learntName);
  SetOnlyCall(btnListen, this, "PlayWord", {GlobalsManager::appLanguage, word.wordID});
  ShowFavorite();
  // The place moves on for visible lines alone. If just En and De have names, En stands at
  // groupLocationOriginal and De at groupLocationOriginal + locationAdd, with no gap for Sp.
  engine::Vec2 groupLocationCopy = groupLocationOriginal;
  for (int i = 0; i < kLanguages; ++i) {
    const Line& line = lines_[i];
    const std::string& name = NameIn(word, kLines[i]);
    if (IsBlankName(name)) {
      line.group->SetActive(false);
      continue;
    }
    line.group->SetActive(true);
    line.group->rect.anchoredPosition = groupLocationCopy;
    groupLocationCopy = groupLocationCopy + locationAdd;
    SetLabel(line.label, name);
    // Each line plays the recording of its own language, unlike btnListen, which uses the app's
    // language.
    SetOnlyCall(line.listen, this, "PlayWord", {std::string(kLines[i].recording), word.wordID});
  }
}

// The result tells the caller whether there was a card to close; a second call returns false and
// changes nothing.
bool DetailCard::CloseTranslations() {
  if (!IsOpen()) return false;
  gameObject()->SetActive(false);
  // Forgetting the word makes FavoriteStatus return null, so a late tap on the favourite button
  // has no effect.
  shown_ = std::monostate{};
  return true;
}

// Both conditions are needed: a card that is active in the scene but has not been given a word
// does not count as open.
bool DetailCard::IsOpen() const { return gameObject()->activeSelf() && !std::holds_alternative<std::monostate>(shown_); }

// Any state other than 0 counts as favourite, so one toggle clears it.
void DetailCard::FavoriteHandlerDetail() {
  // The pointer leads into the shown record, so the write below changes the list entry itself: 0
  // becomes 1, while 1 or 2 becomes 0.
  int* status = FavoriteStatus();
  if (!status) return;
  *status = *status != 0 ? 0 : 1;
  ShowFavorite();
  // Saved after the change and before onFavoriteChanged, so whoever listens there finds the new
  // state already written into the list.
  SaveShownList();
  LogEvent("favoriteHandler");
  if (onFavoriteChanged) onFavoriteChanged();
}

void DetailCard::PlayWord(std::string language, int wordID) { soundManager->PlayWord(language, wordID); }

// Gives one access to the status of either record, or null when no word is shown; callers have to
// check for null.
int* DetailCard::FavoriteStatus() const {
  if (auto* word = std::get_if<Word*>(&shown_)) return &(*word)->favoriteStatus;
  if (auto* premium = std::get_if<WordPremium*>(&shown_)) return &(*premium)->favoriteStatus;
  return nullptr;
}

// Without a shown word the icon is the one for not favourite.
void DetailCard::ShowFavorite() {
  const int* status = FavoriteStatus();
  btnFavorite->GetComponent<engine::Image>()->sprite = status && *status != 0 ? favoriteIcon : unfavoriteIcon;
}

// shown_ holds one kind at a time, so at most one of the two lists is saved, and none when no word
// is shown.
void DetailCard::SaveShownList() const {
  if (std::holds_alternative<Word*>(shown_)) GlobalsManager::SaveWordValuesJSON();
  if (std::holds_alternative<WordPremium*>(shown_)) GlobalsManager::SavePremiumWordValuesJSON();
}

// An event is sent only if this card has analyticsEvents set and cloud services are in use.
void DetailCard::LogEvent(const std::string& event) const {
  if (analyticsEvents && GlobalsManager::useCloudServices) engine::Cloud::Analytics().LogEvent(event);
}

// The handler names must match the strings given to SetOnlyCall. The card's child objects are not
// listed because Awake finds them by name.
MOTMOT_REGISTER(DetailCard) {
  engine::Registry::Register<DetailCard>("DetailCard")
      .Handler("CloseTranslations", &DetailCard::Close)
      .Handler("FavoriteHandlerDetail", &DetailCard::FavoriteHandlerDetail)
      .Handler("PlayWord", &DetailCard::PlayWord)
      .Field("favoriteIcon", &DetailCard::favoriteIcon)
      .Field("unfavoriteIcon", &DetailCard::unfavoriteIcon)
      .Field("soundManager", &DetailCard::soundManager);
}
