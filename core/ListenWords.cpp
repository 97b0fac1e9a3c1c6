// The listening quiz's word statuses (see ListenWords.h).
#include "core/ListenWords.h"

#include <limits>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/PrefStore.h"

namespace {

// The ids of a stored text: a JSON array of positive ints. Throws std::invalid_argument otherwise.
std::set<int> ParseIds(const std::string& text) {
  // Exceptions are switched off, so a malformed text gives a discarded value, which is not an
  // array. The next test therefore refuses broken JSON and well-formed non-arrays alike.
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_array()) throw std::invalid_argument("expected a JSON array of word ids");
  std::set<int> ids;
  for (const auto& id : parsed) {
    // The type is tested first, so the conversions only run on integers. Comparing as long long
    // before narrowing keeps 2147483648 from wrapping to a negative int.
    if (!id.is_number_integer() || id.get<long long>() < 1 || id.get<long long>() > std::numeric_limits<int>::max())
      throw std::invalid_argument("expected positive word ids, found " + id.dump());
    ids.insert(id.get<int>());
  }
  return ids;
}

// Compact and in ascending id: "[1,2,3]".
std::string IdsText(const std::set<int>& ids) { return nlohmann::json(ids).dump(); }

}  // namespace

std::set<int> ListenWords::Done() {
  const StringPref& key = GlobalsManager::prefsListenWords;
  const std::string text = key.Read();
  // A key with no text means that nothing has been won yet; it is neither backed up nor logged.
  if (text.empty()) return {};
  try {
    return ParseIds(text);
  } catch (const std::invalid_argument& error) {
    // The copy is stored before the key is overwritten, so the old text is never absent from both.
    // The next call then reads "[]" and does not log again.
    const std::string backup = key + ".unreadable";
    engine::Prefs().SetString(backup, text);
    key.Write(IdsText({}));
    engine::Log("ListenWords: stored \"" + key + "\" cannot be read (" + error.what() + "); kept under \"" + backup +
                "\", starting with no word won by ear");
    return {};
  }
}

void ListenWords::MarkDone(const WordList& words) {
  // The write below replaces the whole list, so it has to start from the ids already stored.
  // Marking a word twice changes nothing, because the set drops duplicates.
  std::set<int> ids = Done();
  for (const auto& word : words) ids.insert(word->wordID);
  GlobalsManager::prefsListenWords.Write(IdsText(ids));
}
