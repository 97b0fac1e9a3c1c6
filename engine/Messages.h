// Interface texts in the player's language. The English texts of the scenes and the
// code are the message ids of GNU gettext catalogues (one PO file per language); a
// catalogue is read from its PO text with its plural rule (the header's
// Plural-Forms), and every label and composed text goes through Tr / TrC / TrN. With
// no catalogue installed (English, or one that could not be read) a text is its id.
//
// When a scene becomes active its labels are translated (all but those marked
// "translate": false) and the scene takes the interface's direction: right to left
// mirrors its layout as drawn (see GameObject::WorldRect).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;
class Scene;

// The plural rule of a Plural-Forms header ("nplurals=3; plural=(n%10==1 ? 0 : 1);"):
// a C expression in n, evaluated as gettext does, on unsigned numbers.
class PluralRule {
 public:
  // English's rule: two forms, n != 1.
  PluralRule();
  // nullopt with `error` set when the header is no rule.
  static std::optional<PluralRule> Parse(std::string_view header, std::string& error);
  // The form for n, in 0 .. count() - 1 (a result beyond the forms reads as the last).
  int Index(unsigned long n) const;
  int count() const { return count_; }

  struct Node {
    char op;  // 'n' the count, '#' a number, '?' a choice, else the operator ("=" for ==, "!" for !=, ...)
    unsigned long value = 0;
    int a = -1, b = -1, c = -1;  // operands, as indices into nodes_
  };

 private:
  unsigned long Evaluate(int node, unsigned long n) const;
  std::vector<Node> nodes_;
  int root_ = -1;
  int count_ = 2;
};

// The translations of one language.
class MessageCatalogue {
 public:
  // nullopt with `error` set (one sentence) when `po` is not a readable catalogue.
  static std::optional<MessageCatalogue> Parse(std::string_view po, std::string& error);
  // The translation of `msgid` in `context` ("" for none); nullptr when it has none.
  const std::string* Find(std::string_view context, std::string_view msgid) const;
  // The plural form of `msgid` for `n`; nullptr when it has none.
  const std::string* FindPlural(std::string_view context, std::string_view msgid, unsigned long n) const;
  std::size_t size() const { return entries_.size(); }
  const PluralRule& plural() const { return plural_; }

 private:
  std::unordered_map<std::string, std::vector<std::string>> entries_;  // key: context "\4" msgid, or msgid
  PluralRule plural_;
};

// Reads the catalogue of `file`; nullptr, with one line logged, when it is missing or damaged.
std::shared_ptr<const MessageCatalogue> ReadCatalogueFile(const std::string& file);

// The interface: its catalogue (nullptr for English) and whether it reads right to left.
void SetInterface(std::shared_ptr<const MessageCatalogue> messages, bool rightToLeft);
bool InterfaceRightToLeft();

// The player's text for an English text, with a context, or with a count (whose
// "{n}" is replaced by the number).
std::string Tr(std::string_view msgid);
std::string TrC(std::string_view context, std::string_view msgid);
std::string TrN(std::string_view singular, std::string_view plural, long n);
// The same from a given catalogue (nullptr: English).
std::string TrIn(const MessageCatalogue* messages, std::string_view msgid);
// `text` with "{1}", "{2}", ... replaced by the values (a translation may reorder them).
std::string Format(std::string_view text, const std::vector<std::string>& values);
// Marks a text for the catalogue template where it is written and translated later
// (a table of mission names is translated when it is shown).
constexpr const char* N_(const char* msgid) { return msgid; }
// The same for a text looked up later with TrC in `context`.
constexpr const char* NC_(const char* /*context*/, const char* msgid) { return msgid; }

// Translates the labels of a scene (its tree and its templates) and gives it the
// interface's direction; called when a scene becomes active.
void PrepareSceneForInterface(Scene& scene);
// Translates the labels under `root` (a part added to a scene at run time).
void TranslateLabels(GameObject& root);

// How large a text is drawn (canvas units) at a pixel size, wrapped at a width (0:
// not wrapped); the platform installs it. Without one no label is fitted.
using TextMeasure = std::function<Vec2(const std::string& text, int pixelSize, bool bold, int wrapWidth)>;
void SetTextMeasure(TextMeasure measure);
// A text longer than its box: the label's type shrinks (to no less than 60 % of its
// size as written) until the text fits on its lines; if it still does not, a label
// that wraps breaks into more lines where its language allows, at the largest size
// (down to 40 %) at which the lines fit the box's width and height. Called when a
// scene becomes active, a template is cloned and a screen sets a text.
void FitLabel(GameObject& label);
// FitLabel of every label under `root`.
void FitLabels(GameObject& root);

}  // namespace engine
