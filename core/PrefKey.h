// Typed preference keys: each stored item is declared once, with its key, its type
// (int or string) and the value a missing key reads as. A key is itself the key
// text, so it can be passed wherever the store expects a key.
#pragma once
#include <string>
#include <utility>

#include "engine/PrefStore.h"

// A key stored as an int.
struct IntPref : std::string {
  IntPref(std::string key, int defaultValue) : std::string(std::move(key)), defaultValue(defaultValue) {}
  int Read() const { return engine::Prefs().GetInt(*this, defaultValue); }
  void Write(int value) const { engine::Prefs().SetInt(*this, value); }

  int defaultValue;
};

// A key stored as a string.
struct StringPref : std::string {
  StringPref(std::string key, std::string defaultValue)
      : std::string(std::move(key)), defaultValue(std::move(defaultValue)) {}
  std::string Read() const { return engine::Prefs().GetString(*this, defaultValue); }
  void Write(const std::string& value) const { engine::Prefs().SetString(*this, value); }

  std::string defaultValue;
};

// The interface's language: "" (or unset) English; "system" the system's language;
// or one of the game's language codes ("fr", "jp", ...).
inline const StringPref prefsInterfaceLanguage{"interfaceLanguage", ""};

// "For a child": 1 hides the social-network prizes, the rating prompts and the
// sibling-app promotions; any other value (the default 0) shows them.
inline const IntPref prefsForChild{"forChildStatus", 0};
inline bool IsForChild() { return prefsForChild.Read() == 1; }
