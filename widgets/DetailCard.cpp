// The translation detail card (see DetailCard.h).
#include "widgets/DetailCard.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <numeric>

#include "core/ReviewWords.h"
#include "core/SoundManager.h"
#include "core/Translation.h"
#include "core/UsageAnalytics.h"
#include "core/WordMedia.h"
#include "engine/Messages.h"
#include "engine/Registry.h"
#include "engine/WallClock.h"

namespace {

template <class Record>
const std::string& NameIn(const Record& word, const TranslationLanguage& language) {
  return *WordNameField(word, language.field);
}

// The order the lines stack in: the card's order, with the language chosen for
// translations moved first.
std::array<int, DetailCard::kLanguages> LineOrder() {
  std::array<int, DetailCard::kLanguages> order{};
  std::iota(order.begin(), order.end(), 0);
  const std::string chosen = ChosenTranslation();
  auto first = std::find_if(order.begin(), order.end(), [&chosen](int i) { return chosen == TranslationLanguages()[i].code; });
  if (first != order.end()) std::rotate(order.begin(), first, first + 1);
  return order;
}

void SetLabel(engine::GameObject* label, const std::string& text) {
  label->GetComponent<engine::Text>()->text = text;
  engine::FitLabel(*label);
}

void SetOnlyCall(engine::GameObject* button, engine::Behaviour* owner, const std::string& handler,
                 std::vector<engine::Arg> args = {}) {
  auto* clicks = button->GetComponent<engine::Button>();
  clicks->RemoveAllListeners();
  clicks->AddListener(engine::Registry::Bind(owner, handler, std::move(args)));
}

std::tm LocalTime(std::int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

// "08:05".
std::string ClockTime(const std::tm& local) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
  return text;
}

// When the word was last met, seen from `now` in local time: "today 14:05",
// "yesterday 09:12", else the date ("3 Dec 2026"); "never" without a row.
std::string LastMet(std::int64_t last, std::int64_t now) {
  if (last <= 0) return engine::Tr("never");
  const std::tm met = LocalTime(last);
  const std::tm today = LocalTime(now);
  std::tm yesterday = today;
  yesterday.tm_mday -= 1;
  yesterday.tm_hour = 12;  // noon: clear of daylight-saving shifts
  yesterday.tm_isdst = -1;
  std::mktime(&yesterday);  // normalises the date and sets its day of the year
  auto sameDay = [](const std::tm& a, const std::tm& b) { return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday; };
  if (sameDay(met, today)) return engine::Format(engine::Tr("today {1}"), {ClockTime(met)});
  if (sameDay(met, yesterday)) return engine::Format(engine::Tr("yesterday {1}"), {ClockTime(met)});
  using engine::NC_;
  static constexpr const char* kMonths[] = {NC_("month", "Jan"), NC_("month", "Feb"), NC_("month", "Mar"),
                                             NC_("month", "Apr"), NC_("month", "May"), NC_("month", "Jun"),
                                             NC_("month", "Jul"), NC_("month", "Aug"), NC_("month", "Sep"),
                                             NC_("month", "Oct"), NC_("month", "Nov"), NC_("month", "Dec")};
  // TRANSLATORS: a date: {1} the day, {2} the month's short name, {3} the year.
  return engine::Format(engine::Tr("{1} {2} {3}"), {std::to_string(met.tm_mday), engine::TrC("month", kMonths[met.tm_mon]),
                                                    std::to_string(met.tm_year + 1900)});
}

}  // namespace

void DetailCard::Awake() {
  groupPicture = Child("groupPicture");
  groupName = Child("groupName");
  namePlace_ = groupName->rect.anchoredPosition;
  imgDetail = Child("imgDetail");
  txtDetail = Child("txtDetail");
  txtGender = Child("txtGender");
  btnListen = Child("btnListen");
  btnFavorite = Child("btnFavorite");
  btnDetailClose = Child("btnDetailClose");
  txtStatBox = Child("txtStatBox");
  txtStatSeen = Child("txtStatSeen");
  txtStatAnswers = Child("txtStatAnswers");
  txtStatLast = Child("txtStatLast");
  for (int i = 0; i < kLanguages; ++i) {
    const std::string suffix = TranslationLanguages()[i].suffix;
    lines_[i] = {Child("group" + suffix), Child("txtWord" + suffix), Child("btnListen" + suffix)};
  }
  SetOnlyCall(btnDetailClose, this, "CloseTranslations");
  SetOnlyCall(btnFavorite, this, "FavoriteHandlerDetail");
}

engine::GameObject* DetailCard::Child(const std::string& name) const { return gameObject()->Part(name); }

// Every part Awake looks up: the card's own and each language line's.
std::vector<std::string> DetailCard::PartNames() {
  std::vector<std::string> names{"groupPicture", "groupName",   "imgDetail",    "txtDetail",     "txtGender",
                                 "btnListen",    "btnFavorite", "btnDetailClose", "txtStatBox", "txtStatSeen",
                                 "txtStatAnswers", "txtStatLast"};
  for (const auto& language : TranslationLanguages())
    for (const char* part : {"group", "txtWord", "btnListen"}) names.push_back(part + std::string(language.suffix));
  return names;
}

void DetailCard::ShowTranslations(Word& word) {
  shown_ = &word;
  Open(word, GlobalsManager::GetWordName(word));
  ShowPicture(WordPicture(word.wordID));
  ShowGender(GlobalsManager::GetWordGenderLine(word));
  LogEvent("showTranslations");
}

void DetailCard::ShowTranslations(WordPremium& word) {
  shown_ = &word;
  Open(word, GlobalsManager::GetPremiumWordName(word));
  ShowPicture({});  // the object stands in its scene's picture, behind the card
  ShowGender(GlobalsManager::GetPremiumWordGenderLine(word));
  LogEvent("showTranslations");
}

// The steps both records share: the learnt name with its listen button, the
// favourite state and the visible language lines stacked from the first place down,
// the language chosen for translations on top.
template <class Record>
void DetailCard::Open(Record& word, const std::string& learntName) {
  gameObject()->SetActive(true);
  gameObject()->SetAsLastSibling();
  SetLabel(txtDetail, learntName);
  SetOnlyCall(btnListen, this, "PlayWord", {GlobalsManager::appLanguage, word.wordID});
  ShowFavorite();
  engine::Vec2 groupLocationCopy = groupLocationOriginal;
  for (int i : LineOrder()) {
    const Line& line = lines_[i];
    const TranslationLanguage& language = TranslationLanguages()[i];
    const std::string& name = NameIn(word, language);
    if (IsBlankName(name)) {
      line.group->SetActive(false);
      continue;
    }
    line.group->SetActive(true);
    line.group->rect.anchoredPosition = groupLocationCopy;
    groupLocationCopy = groupLocationCopy + locationAdd;
    SetLabel(line.label, name);
    SetOnlyCall(line.listen, this, "PlayWord", {std::string(language.code), word.wordID});
  }
  ShowStatistics(word.wordID);
}

void DetailCard::ShowPicture(const engine::Sprite& picture) {
  imgDetail->GetComponent<engine::Image>()->sprite = picture;
  groupPicture->SetActive(!picture.empty());
  groupName->rect.anchoredPosition = namePlace_;
  if (picture.empty()) groupName->rect.anchoredPosition.y += kNameRiseWithoutPicture;
}

// The word's line of the answer history: box, times seen, right / wrong, last met.
// The gender line under the name; hidden when the name's article shows the gender.
void DetailCard::ShowGender(const std::string& line) {
  SetLabel(txtGender, line);
  txtGender->SetActive(!line.empty());
}

void DetailCard::ShowStatistics(int wordID) {
  const WordReview review = ReviewWords::Of(wordID);
  // TRANSLATORS: the review box a word is in, of all the boxes ("2 of 5").
  const std::string box = engine::Format(engine::Tr("{1} of {2}"), {std::to_string(review.box), std::to_string(Leitner::kBoxes)});
  SetLabel(txtStatBox, review.box > 0 ? box : engine::Tr("new"));
  SetLabel(txtStatSeen, std::to_string(review.seen));
  SetLabel(txtStatAnswers, std::to_string(review.right) + " / " + std::to_string(review.wrong));
  SetLabel(txtStatLast, LastMet(review.last, engine::WallClock::Now()));
}

bool DetailCard::CloseTranslations() {
  if (!IsOpen()) return false;
  gameObject()->SetActive(false);
  shown_ = std::monostate{};
  return true;
}

bool DetailCard::IsOpen() const { return gameObject()->activeSelf() && !std::holds_alternative<std::monostate>(shown_); }

// Any state other than 0 counts as favourite, so one toggle clears it.
void DetailCard::FavoriteHandlerDetail() {
  int* status = FavoriteStatus();
  if (!status) return;
  *status = *status != 0 ? 0 : 1;
  ShowFavorite();
  SaveShownList();
  LogEvent("favoriteHandler");
  if (onFavoriteChanged) onFavoriteChanged();
}

void DetailCard::PlayWord(std::string language, int wordID) { soundManager->PlayWord(language, wordID); }

int* DetailCard::FavoriteStatus() const {
  if (auto* word = std::get_if<Word*>(&shown_)) return &(*word)->favoriteStatus;
  if (auto* premium = std::get_if<WordPremium*>(&shown_)) return &(*premium)->favoriteStatus;
  return nullptr;
}

void DetailCard::ShowFavorite() {
  const int* status = FavoriteStatus();
  btnFavorite->GetComponent<engine::Image>()->sprite = status && *status != 0 ? favoriteIcon : unfavoriteIcon;
}

void DetailCard::SaveShownList() const {
  if (std::holds_alternative<Word*>(shown_)) GlobalsManager::SaveWordValuesJSON();
  if (std::holds_alternative<WordPremium*>(shown_)) GlobalsManager::SavePremiumWordValuesJSON();
}

void DetailCard::LogEvent(const std::string& event) const {
  if (analyticsEvents) UsageAnalytics::LogCardEvent(event);
}

MOTMOT_REGISTER(DetailCard) {
  engine::Registry::Register<DetailCard>("DetailCard")
      .Handler("CloseTranslations", &DetailCard::Close)
      .Handler("FavoriteHandlerDetail", &DetailCard::FavoriteHandlerDetail)
      .Handler("PlayWord", &DetailCard::PlayWord)
      .Field("favoriteIcon", &DetailCard::favoriteIcon)
      .Field("unfavoriteIcon", &DetailCard::unfavoriteIcon)
      .Field("soundManager", &DetailCard::soundManager)
      .Parts("", DetailCard::PartNames());
}
