// Retrieval reasons matched to the sentences a player reads (see DownloadReasons.h).
#include "widgets/DownloadReasons.h"

#include <vector>

#include "engine/Messages.h"

namespace {

using engine::N_;

const char* const kConnection = N_("The server cannot be reached. Check your connection and try again.");
const char* const kDamaged = N_("The downloaded category is damaged. Try again later.");
const char* const kStorage = N_("The category cannot be saved on this device.");
const char* const kNoSpace = N_("There is not enough free space on the disk.");
const char* const kSource = N_("The place the categories come from is not set up right.");
const char* const kModule = N_("Downloads are not available: the network module {1} cannot be used.");

struct Pattern {
  const char* reason;  // the English reason, "{1}" and "{2}" standing for any text
  const char* shown;   // the msgid the player reads; its "{1}" is the reason's
  bool nested = false;  // "{1}" is itself a reason, shown instead when it is a known one
};

// First match wins: the more particular patterns come before the general ones.
const std::vector<Pattern>& Patterns() {
  static const std::vector<Pattern> patterns = {
      {"The package list cannot be read. {1}", N_("The list of categories cannot be read. Try again later."), true},
      {"The server answered {1} for {2}.", N_("The server could not send the category (error {1}). Try again later.")},
      {"The download stalled: no data came for a while.", N_("The download stalled. Check your connection and try again.")},
      {"The download took longer than {1} seconds.", N_("The download took too long. Check your connection and try again.")},
      {"The download is incomplete: {1}", N_("The download is incomplete. Check your connection and try again.")},
      {"The download was cancelled.", N_("The download was cancelled.")},
      {"The retrieval was cancelled.", N_("The download was cancelled.")},
      {"The unpacking was cancelled.", N_("The download was cancelled.")},
      {"The download could not be started.", kConnection},
      {"The download of {1} failed: {2}.", kConnection},
      {"The download failed: {1}.", kConnection},
      {"Could not read {1}.", kSource},
      {"Only file, http and https addresses can be downloaded: {1}.", kSource},
      {"No package source is set.", kSource},
      {"This category is not offered by the package source.", N_("This category is no longer offered.")},
      {"The download is larger than {1}", kDamaged},
      {"The download is damaged: {1}", kDamaged},
      {"The archive {1}", kDamaged},
      {"The package {1}", kDamaged},
      {"The manifest{1}", kDamaged},
      {"Manifest word {1}", kDamaged},
      {"The index{1}", kDamaged},
      {"Index entry {1}", kDamaged},
      {"The category's {1} words do not fit in the stored word list {2}",
       N_("This category has too many words to be added.")},
      {"Could not {1}: No space left on device.", kNoSpace},
      {"Could not {1}: Disk quota exceeded.", kNoSpace},
      {"Could not {1}", kStorage},
      {"The network module {1} is missing.", N_("Downloads are not available: the network module {1} is missing.")},
      {"The network module {1} cannot {2}", kModule},
      {"The network module {1} has {2}", kModule},
      {"The network module {1} is {2}", kModule},
  };
  return patterns;
}

// Whether `text` reads as `pattern`, each "{n}" standing for at least one
// character; `values` gets what each stood for.
bool Matches(std::string_view pattern, std::string_view text, std::vector<std::string>& values) {
  const std::size_t hole = pattern.find('{');
  if (hole == std::string_view::npos) return pattern == text;
  if (text.substr(0, hole) != pattern.substr(0, hole)) return false;
  const std::size_t close = pattern.find('}', hole);
  const std::string_view rest = pattern.substr(close + 1);
  const std::size_t after = rest.find('{');
  const std::string_view literal = rest.substr(0, after);
  // The shortest value after which the rest matches (the last hole takes all up to the end's literal).
  for (std::size_t end = hole + 1; end <= text.size(); ++end) {
    if (after == std::string_view::npos && end + literal.size() != text.size()) continue;
    if (text.substr(end, literal.size()) != literal) continue;
    values.emplace_back(text.substr(hole, end - hole));
    if (Matches(rest, text.substr(end), values)) return true;
    values.pop_back();
  }
  return false;
}

const Pattern* Find(std::string_view reason, std::vector<std::string>& values) {
  for (const Pattern& pattern : Patterns()) {
    values.clear();
    if (Matches(pattern.reason, reason, values)) return &pattern;
  }
  return nullptr;
}

}  // namespace

std::string ReasonForPlayer(std::string_view reason) {
  std::vector<std::string> values;
  const Pattern* pattern = Find(reason, values);
  if (!pattern) return engine::Tr(N_("Try again later."));
  if (pattern->nested) {
    std::vector<std::string> inner;
    if (Find(values[0], inner)) return ReasonForPlayer(values[0]);
  }
  return engine::Format(engine::Tr(pattern->shown), values);
}
