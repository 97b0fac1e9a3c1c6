// Stored progress: the JSON text of the record lists ({"Items":[...]}, compact,
// members named and ordered as the record fields, UTF-8 as is), their load and save
// operations, the status resets and the version-marker rule of the store.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/BuiltIn.h"
#include "core/GlobalsManager.h"
#include "core/Wallet.h"
#include "engine/Decimal.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace {

using Json = nlohmann::json;

template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// The stored members of each record, in declaration order: visit(name, field).

template <RecordOf<Word> R, class V>
void VisitFields(R& w, V&& visit) {
  visit("wordID", w.wordID);
  VisitWordNames(w, visit);
  visit("wordType", w.wordType);
  visit("categoryID", w.categoryID);
  visit("learnStatus", w.learnStatus);
  visit("favoriteStatus", w.favoriteStatus);
  visit("fallStatus", w.fallStatus);
  visit("quizStatus", w.quizStatus);
  visit("typeStatus", w.typeStatus);
  visit("extra1Status", w.extra1Status);
  visit("extra2Status", w.extra2Status);
}

template <RecordOf<WordPremium> R, class V>
void VisitFields(R& w, V&& visit) {
  visit("wordID", w.wordID);
  VisitWordNames(w, visit);
  visit("categoryID", w.categoryID);
  visit("groupID", w.groupID);
  visit("learnStatus", w.learnStatus);
  visit("favoriteStatus", w.favoriteStatus);
  visit("playStatus", w.playStatus);
  visit("position", w.position);
  visit("scale", w.scale);
  visit("imgBackground", w.imgBackground);
}

template <RecordOf<Category> R, class V>
void VisitFields(R& c, V&& visit) {
  visit("appID", c.appID);
  visit("categoryID", c.categoryID);
  visit("categoryName", c.categoryName);
  visit("categoryStatus", c.categoryStatus);
  visit("categoryImage", c.categoryImage);
}

template <RecordOf<Mission> R, class V>
void VisitFields(R& m, V&& visit) {
  visit("missionID", m.missionID);
  visit("missionName", m.missionName);
  visit("missionDesc", m.missionDesc);
  visit("missionIcon", m.missionIcon);
  visit("coins", m.coins);
  visit("targetValue", m.targetValue);
  visit("currentValue", m.currentValue);
  visit("isCompleted", m.isCompleted);
  visit("isShown", m.isShown);
}

template <RecordOf<AppGroup> R, class V>
void VisitFields(R& g, V&& visit) {
  visit("appID", g.appID);
  visit("appList", g.appList);
}

template <RecordOf<User> R, class V>
void VisitFields(R& u, V&& visit) {
  visit("userId", u.userId);
  visit("points", u.points);
  visit("lastUpdate", u.lastUpdate);
}

// A float as the shortest decimal that reads back as the same float (0.1f is
// written 0.1, not 0.10000000149011612).
double ShortestDecimal(float value) {
  if (!std::isfinite(value)) return 0.0;
  return std::strtod(engine::ShortestText(value).c_str(), nullptr);
}

// The compact writer: appends each field's JSON text to `out`. Text that is not
// UTF-8 is written with U+FFFD in place of each byte that cannot be read.

void AppendString(std::string& out, const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else if (c < 0x80) {
          out += static_cast<char>(c);
        } else {
          const std::size_t length = engine::Utf8SequenceLength(text, i);
          if (length == 0) {
            out += "\xEF\xBF\xBD";
          } else {
            out.append(text, i, length);
            i += length - 1;
          }
        }
    }
  }
  out += '"';
}

void AppendNumber(std::string& out, double value) { out += Json(value).dump(); }

void AppendValue(std::string& out, int value) { out += std::to_string(value); }
void AppendValue(std::string& out, bool value) { out += value ? "true" : "false"; }
void AppendValue(std::string& out, const std::string& value) { AppendString(out, value); }
void AppendValue(std::string& out, const std::vector<int>& values) {
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    AppendValue(out, values[i]);
  }
  out += ']';
}
void AppendValue(std::string& out, const engine::Vec2& v) {
  out += "{\"x\":";
  AppendNumber(out, ShortestDecimal(v.x));
  out += ",\"y\":";
  AppendNumber(out, ShortestDecimal(v.y));
  out += '}';
}
void AppendValue(std::string& out, const engine::Vec3& v) {
  out += "{\"x\":";
  AppendNumber(out, ShortestDecimal(v.x));
  out += ",\"y\":";
  AppendNumber(out, ShortestDecimal(v.y));
  out += ",\"z\":";
  AppendNumber(out, ShortestDecimal(v.z));
  out += '}';
}

template <class T>
void AppendRecord(std::string& out, const T& record) {
  char separator = '{';
  VisitFields(record, [&out, &separator](const char* name, const auto& field) {
    out += separator;
    separator = ',';
    out += '"';
    out += name;
    out += "\":";
    AppendValue(out, field);
  });
  out += separator == '{' ? "{}" : "}";
}

// Reading a member: a member of another type than the field, or a number outside
// the field's range, is treated as missing, so the field keeps its constructor value.
void FromValue(const Json& value, int& out) {
  if (value.is_number_integer()) {
    const auto n = value.get<long long>();
    if (value.is_number_unsigned() && value.get<unsigned long long>() > std::numeric_limits<int>::max()) return;
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) out = static_cast<int>(n);
  } else if (value.is_number_float()) {
    const double d = value.get<double>();
    if (d == std::trunc(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
      out = static_cast<int>(d);
  }
}
void FromValue(const Json& value, bool& out) {
  if (value.is_boolean()) out = value.get<bool>();
}
void FromValue(const Json& value, std::string& out) {
  if (value.is_string()) out = value.get<std::string>();
}
void FromValue(const Json& value, float& out) {
  if (!value.is_number()) return;
  const double d = value.get<double>();
  if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) out = static_cast<float>(d);
}
void FromValue(const Json& value, std::vector<int>& out) {
  if (!value.is_array()) return;
  std::vector<int> values;
  for (const Json& item : value) {
    int n = 0;
    FromValue(item, n);
    values.push_back(n);
  }
  out = std::move(values);
}
template <class V>
void FromMembers(const Json& value, V& out, std::initializer_list<std::pair<const char*, float V::*>> members) {
  if (!value.is_object()) return;
  for (const auto& [name, member] : members) {
    auto it = value.find(name);
    if (it != value.end()) FromValue(*it, out.*member);
  }
}
void FromValue(const Json& value, engine::Vec2& out) {
  FromMembers(value, out, {{"x", &engine::Vec2::x}, {"y", &engine::Vec2::y}});
}
void FromValue(const Json& value, engine::Vec3& out) {
  FromMembers(value, out, {{"x", &engine::Vec3::x}, {"y", &engine::Vec3::y}, {"z", &engine::Vec3::z}});
}

template <class T>
std::shared_ptr<T> FromObject(const Json& object) {
  auto record = std::make_shared<T>();
  VisitFields(*record, [&object](const char* name, auto& field) {
    auto it = object.find(name);
    if (it != object.end()) FromValue(*it, field);
  });
  return record;
}

// Limits of a stored list, checked before it is parsed, so that no stored text
// can exhaust memory or time: the built-in data is used beyond them.
constexpr std::size_t kMaxListBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxListItems = 10000;
constexpr int kMaxListDepth = 8;

// Throws invalid_argument naming the first limit that `text` goes beyond: its size,
// a NUL byte (where a JSON reader would stop), its nesting, or its item count.
void CheckListLimits(std::string_view text) {
  if (text.size() > kMaxListBytes)
    throw std::invalid_argument("larger than " + std::to_string(kMaxListBytes / (1024 * 1024)) + " MB");
  if (text.find('\0') != std::string_view::npos) throw std::invalid_argument("holds a NUL byte");
  int depth = 0;
  std::size_t items = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxListDepth) throw std::invalid_argument("nested deeper than " + std::to_string(kMaxListDepth));
      if (depth == 3 && ++items > kMaxListItems)
        throw std::invalid_argument("more than " + std::to_string(kMaxListItems) + " items");
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
}

// The key under which an unreadable stored text of `key` is kept.
std::string BackupKeyOf(const std::string& key) { return key + ".unreadable"; }

// Replaces `list` with the records stored under `key`. Nothing stored gives the
// built-in list. A text that cannot be read is kept under its backup key, logged,
// and the built-in list is used; the stored text itself stays until the next save.
template <class T, class BuiltIn>
std::string LoadList(const StringPref& key, std::vector<std::shared_ptr<T>>& list, BuiltIn builtIn) {
  const std::string text = key.Read();
  if (text.empty()) {
    list = builtIn();
    return text;
  }
  try {
    list = GlobalsManager::JsonHelper::FromJson<T>(text);
  } catch (const std::invalid_argument& error) {
    const std::string backup = BackupKeyOf(key);
    engine::Prefs().SetString(backup, text);
    engine::Log("GlobalsManager: stored \"" + key + "\" cannot be read (" + error.what() + "); kept under \"" +
                backup + "\", starting from the built-in list");
    list = builtIn();
  }
  return text;
}

template <class T>
std::string SaveList(const StringPref& key, const std::vector<std::shared_ptr<T>>& list) {
  std::string text = GlobalsManager::JsonHelper::ToJson(list);
  key.Write(text);
  return text;
}

template <class Status>
void ResetWordStatus(Status Word::*status) {
  for (const auto& word : GlobalsManager::wordList) (*word).*status = 0;
  GlobalsManager::SaveWordValuesJSON();
  GlobalsManager::LoadWordValuesJSON();
}

}  // namespace

template <class T>
std::string GlobalsManager::JsonHelper::ToJson(const std::vector<std::shared_ptr<T>>& array, bool prettyPrint) {
  std::string text = "{\"Items\":[";
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (i) text += ',';
    if (array[i])
      AppendRecord(text, *array[i]);
    else
      text += "null";
  }
  text += "]}";
  if (prettyPrint) return nlohmann::ordered_json::parse(text).dump(4);
  return text;
}

void GlobalsManager::JsonHelper::CheckLimits(std::string_view json) { CheckListLimits(json); }

template <class T>
std::vector<std::shared_ptr<T>> GlobalsManager::JsonHelper::FromJson(const std::string& json) {
  CheckListLimits(json);
  Json wrapper = Json::parse(json, nullptr, false);
  if (wrapper.is_discarded()) throw std::invalid_argument("not JSON");
  if (!wrapper.is_object()) throw std::invalid_argument("not a JSON object");
  auto items = wrapper.find("Items");
  if (items == wrapper.end() || !items->is_array()) throw std::invalid_argument("no \"Items\" array");
  std::vector<std::shared_ptr<T>> records;
  records.reserve(items->size());
  for (const Json& item : *items) {
    if (!item.is_object()) throw std::invalid_argument("an item is not an object");
    records.push_back(FromObject<T>(item));
  }
  return records;
}

template std::string GlobalsManager::JsonHelper::ToJson(const WordList&, bool);
template std::string GlobalsManager::JsonHelper::ToJson(const WordPremiumList&, bool);
template std::string GlobalsManager::JsonHelper::ToJson(const CategoryList&, bool);
template std::string GlobalsManager::JsonHelper::ToJson(const MissionList&, bool);
template std::string GlobalsManager::JsonHelper::ToJson(const AppGroupList&, bool);
template std::string GlobalsManager::JsonHelper::ToJson(const UserList&, bool);
template WordList GlobalsManager::JsonHelper::FromJson<Word>(const std::string&);
template WordPremiumList GlobalsManager::JsonHelper::FromJson<WordPremium>(const std::string&);
template CategoryList GlobalsManager::JsonHelper::FromJson<Category>(const std::string&);
template MissionList GlobalsManager::JsonHelper::FromJson<Mission>(const std::string&);
template AppGroupList GlobalsManager::JsonHelper::FromJson<AppGroup>(const std::string&);
template UserList GlobalsManager::JsonHelper::FromJson<User>(const std::string&);

std::string GlobalsManager::LoadWordValuesJSON() { return LoadList(prefsWords, wordList, BuiltInVocabulary); }
std::string GlobalsManager::LoadCategoryValuesJSON() {
  return LoadList(prefsCategories, categoryList, BuiltInCategories);
}
std::string GlobalsManager::LoadMissionValuesJSON() { return LoadList(prefsMissions, missionList, BuiltInMissions); }
// The stored picture-scene list as it stands; InitVocabulary lays it over the built-in objects.
std::string GlobalsManager::LoadPremiumWordValuesJSON() {
  return LoadList(prefsPremiumWords, wordPremiumList, [] { return WordPremiumList(); });
}

std::string GlobalsManager::SaveWordValuesJSON() { return SaveList(prefsWords, wordList); }
std::string GlobalsManager::SaveCategoryValuesJSON() { return SaveList(prefsCategories, categoryList); }
std::string GlobalsManager::SaveMissionValuesJSON() { return SaveList(prefsMissions, missionList); }
std::string GlobalsManager::SavePremiumWordValuesJSON() { return SaveList(prefsPremiumWords, wordPremiumList); }

void GlobalsManager::ResetLearnWords() { ResetWordStatus(&Word::learnStatus); }
void GlobalsManager::ResetFallWords() { ResetWordStatus(&Word::fallStatus); }
void GlobalsManager::ResetQuizWords() { ResetWordStatus(&Word::quizStatus); }
void GlobalsManager::ResetTypeWords() { ResetWordStatus(&Word::typeStatus); }

namespace {

// The coins a new install, or data under another version marker, starts with.
constexpr int kFirstCoins = 20;

// A marker as a version writes it: printable ASCII without spaces. Anything else
// (damaged bytes read as U+FFFD, control characters) is an unreadable marker.
bool IsReadableMarker(const std::string& marker) {
  if (marker.size() > 64) return false;
  return std::all_of(marker.begin(), marker.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// True when the store holds anything beyond the marker itself.
bool HoldsProgress() {
  const Json all = engine::Prefs().Dump();
  const std::size_t strings = all["strings"].size() - (all["strings"].contains(GlobalsManager::prefsAppVersion) ? 1 : 0);
  return strings > 0 || !all["ints"].empty();
}

// Keeps a copy of the whole store before the marker rule replaces any of it, as
// prefs.sqlite.before-<version>-<time>. False when no copy could be made.
bool KeepCopyBeforeReplacing(const std::string& version) {
  if (!HoldsProgress()) return true;
  std::string name;
  for (char c : version) name += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
  if (engine::Prefs().KeepCopy("before-" + name)) return true;
  engine::Log("GlobalsManager: no copy of the stored progress can be kept; the version marker \"" + version +
              "\" is left as it is and nothing stored is replaced");
  return false;
}

}  // namespace

void GlobalsManager::ApplyVersionMarker() {
  const std::string marker = prefsAppVersion.Read();
  if (marker == appVersion) return;
  const bool marked = engine::Prefs().HasStringKey(prefsAppVersion);
  const bool foreign = engine::Prefs().GetString(prefsAppVersion, "newInstall") != "newInstall";
  if (marked && !IsReadableMarker(marker)) {
    engine::Log("GlobalsManager: the stored version marker cannot be read; keeping what is stored");
    prefsAppVersion.Write(appVersion);
    return;
  }
  if (!KeepCopyBeforeReplacing(marked ? (marker.empty() ? "empty" : marker) : "unmarked")) return;
  if (foreign) engine::Prefs().DeleteAll();
  prefsAppVersion.Write(appVersion);
  Wallet::SetCoins(kFirstCoins);
}
