// The interface language (see InterfaceLanguage.h).
#include "core/InterfaceLanguage.h"

#include <map>
#include <memory>

#include "core/PrefKey.h"
#include "core/WordLanguages.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Services.h"

namespace {
// Stored value that means "follow the phone's language"; an empty value means English, and
// anything else must be a code of the language table.
constexpr const char* kSystem = "system";

std::string CatalogueFile(const TranslationLanguage& language) {
  return (engine::Resources::Root() / "po" / (std::string(language.iso) + ".po")).string();
}

// Each language's catalogue is read the first time it is needed, then kept (a
// failure too, so that it is logged once).
std::shared_ptr<const engine::MessageCatalogue> LoadedCatalogue(const std::string& code) {
  static std::map<std::string, std::shared_ptr<const engine::MessageCatalogue>> read;
  const TranslationLanguage* language = FindTranslationLanguage(code);
  // English and unknown codes leave before the map is touched, so they yield null without a file
  // read or a log line.
  if (!language || code == "en") return nullptr;
  auto it = read.find(code);
  if (it == read.end())
    it = read.emplace(code, engine::ReadCatalogueFile(CatalogueFile(*language))).first;
  return it->second;
}
}  // namespace

// Returns only "", "system" or a code found in the table, so InterfaceCode needs no check of its
// own.
std::string ChosenInterface() {
  const std::string stored = prefsInterfaceLanguage.Read();
  if (stored.empty() || stored == kSystem || FindTranslationLanguage(stored)) return stored;
  // Remembers the last bad value, so repeated calls log it once; the stored preference itself
  // stays as it is.
  static std::string reported;
  if (reported != stored) {
    engine::Log("interface language \"" + stored + "\" is not one of the game's languages; showing English");
    reported = stored;
  }
  return "";
}

// Only stores the choice; the screen texts change when ApplyInterfaceLanguage next runs.
void ChooseInterface(const std::string& choice) { prefsInterfaceLanguage.Write(choice); }

std::vector<std::string> InterfaceChoices() {
  std::vector<std::string> choices{"", kSystem};
  // English is already offered as the empty choice, so its code is skipped here.
  for (const TranslationLanguage& l : TranslationLanguages())
    if (std::string(l.code) != "en") choices.emplace_back(l.code);
  return choices;
}

std::string SystemInterfaceCode() {
  const TranslationLanguage* system = FindLanguageByIso(engine::PlatformServices().SystemLanguage());
  return system ? system->code : "en";
}

std::string InterfaceCode() {
  const std::string chosen = ChosenInterface();
  if (chosen.empty()) return "en";
  return chosen == kSystem ? SystemInterfaceCode() : chosen;
}

// The pointer stays valid because the static map keeps each catalogue and never replaces an entry.
const engine::MessageCatalogue* InterfaceCatalogue(const std::string& code) { return LoadedCatalogue(code).get(); }

void ApplyInterfaceLanguage() {
  const std::string code = InterfaceCode();
  std::shared_ptr<const engine::MessageCatalogue> messages = LoadedCatalogue(code);
  // Without its texts the screen is English, and reads left to right.
  engine::SetInterface(messages, messages && code == "ar");
}
