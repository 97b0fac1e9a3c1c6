// Interface texts: the PO reader, the plural rule and the lookups (see Messages.h).
//
// Index: plural rule (a small precedence parser and its evaluation) · PO reader ·
// lookups · scenes (translated labels, fitted labels, mirrored pictures).
#include "engine/Messages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Utf8.h"

namespace engine {

// ---- Plural rule -------------------------------------------------------------

namespace {

constexpr int kMaxForms = 6;  // Arabic has the most forms of any language
constexpr int kMaxRuleDepth = 64;  // of choices, brackets and negations
// Evaluate recurses once per level of the tree, and a chain such as n+n+n gains a level per
// operator without raising the nesting depth, so this cap is what bounds that recursion.
constexpr std::size_t kMaxRuleNodes = 512;
constexpr std::size_t kMaxCatalogueBytes = 4 << 20;

// Parses `plural=` expressions of C: ?:, ||, &&, == !=, < <= > >=, + -, * / %, !, (), n, numbers.
class RuleParser {
 public:
  // Nodes go into the caller's `nodes`, and `text` is kept as a view, so both must outlive the
  // parser. An operator is added after its operands, so it refers to smaller indices and the tree
  // has no cycles.
  RuleParser(std::string_view text, std::vector<PluralRule::Node>& nodes) : text_(text), nodes_(nodes) {}

  // A ';' ends the expression and the rest is ignored; another leftover, as the second n of "nn",
  // is an error. After an error the returned index means nothing, so test error() first.
  int Whole() {
    int root = Choice(0);
    Space();
    if (at_ < text_.size() && text_[at_] != ';') Fail("unexpected \"" + std::string(1, text_[at_]) + "\"");
    return root;
  }
  const std::string& error() const { return error_; }

 private:
  struct Op {
    const char* text;
    char op;
  };
  // Binary operators by precedence level, lowest first; two-character ones before their prefixes.
  static constexpr int kBinaryLevels = 6;
  // The codes are the ones Evaluate switches on. '!' stands for "not equal" here, which is why a
  // logical not gets its own code, 'N'.
  static constexpr Op kLevels[kBinaryLevels][4] = {
      {{"||", '|'}}, {{"&&", '&'}}, {{"==", '='}, {"!=", '!'}},
      {{"<=", 'l'}, {">=", 'g'}, {"<", '<'}, {">", '>'}}, {{"+", '+'}, {"-", '-'}},
      {{"*", '*'}, {"/", '/'}, {"%", '%'}}};

  // Both branches are read by Choice itself, so choices group to the right: in "n==1 ? 0 : n==2 ?
  // 1 : 2" the second choice is the first one's "no" branch, and 5 gives 2.
  int Choice(int depth) {
    int condition = Binary(0, depth);
    Space();
    if (!Eat("?")) return condition;
    int yes = Choice(depth + 1);
    Space();
    if (!Eat(":")) return Fail("\":\" expected");
    int no = Choice(depth + 1);
    return Add({'?', 0, condition, yes, no});
  }

  // Operands come from the next tighter level, and the loop groups equal operators to the left:
  // 9-3-2 becomes (9-3)-2 = 4.
  int Binary(int level, int depth) {
    if (level == kBinaryLevels) return Unary(depth);
    int left = Binary(level + 1, depth);
    for (;;) {
      Space();
      char op = Operator(level);
      if (!op) return left;
      int right = Binary(level + 1, depth);
      left = Add({op, 0, left, right});
    }
  }

  // The operator of `level` at the cursor, consumed; 0 when there is none.
  char Operator(int level) {
    // Rows with fewer than four operators end in null texts, which the test skips.
    for (const Op& o : kLevels[level])
      if (o.text && Eat(o.text)) return o.op;
    return 0;
  }

  int Unary(int depth) {
    // Brackets, negations and choice branches all come through here with their depth, so this one
    // test limits the parser's recursion.
    if (depth > kMaxRuleDepth) return Fail("nested too deeply");
    Space();
    if (Eat("!")) return Add({'N', 0, Unary(depth + 1)});
    if (Eat("(")) {
      int inner = Choice(depth + 1);
      Space();
      if (!Eat(")")) return Fail("\")\" expected");
      return inner;
    }
    if (Eat("n")) return Add({'n'});
    if (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      unsigned long value = 0;
      while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
        // Tested before the multiplication: the largest value let through is 100,000,000, so the
        // result is at most 1,000,000,009 and fits an unsigned long of 32 bits.
        if (value > 100000000UL) return Fail("a number too large");
        value = value * 10 + static_cast<unsigned long>(text_[at_++] - '0');
      }
      return Add({'#', value});
    }
    return Fail("a number, n or \"(\" expected");
  }

  void Space() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool Eat(std::string_view token) {
    // At the end of the text substr gives an empty view, so every token is refused there.
    if (text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
  }
  // Nodes are known by index, not by pointer, because push_back may move them. Once an error is
  // set nothing more is stored.
  int Add(PluralRule::Node node) {
    if (!error_.empty()) return -1;
    if (nodes_.size() >= kMaxRuleNodes) return Fail("too long");
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size()) - 1;
  }
  // The first error is the one kept. Moving the cursor to the end makes the later Eat calls fail,
  // so the nested calls return without reading on.
  int Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
    at_ = text_.size();
    return -1;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::vector<PluralRule::Node>& nodes_;
  std::string error_;
};

// The value of `key=` in a header line such as "nplurals=3; plural=...;".
std::optional<std::string_view> HeaderValue(std::string_view header, std::string_view key) {
  // "plural" also occurs within "nplurals": in "nplurals=3; plural=n>1;" the hit at 1 follows an
  // 'n' and is passed over, and the one at 12 is taken.
  for (std::size_t at = header.find(key); at != std::string_view::npos; at = header.find(key, at + 1)) {
    bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(header[at - 1]));
    std::size_t after = at + key.size();
    while (after < header.size() && header[after] == ' ') ++after;
    if (!starts || after >= header.size() || header[after] != '=') continue;
    // The value runs to the end of the header, not to the ';': the caller reads just the leading
    // digits of nplurals, and RuleParser::Whole stops at the ';' itself.
    std::string_view value = header.substr(after + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    return value;
  }
  return std::nullopt;
}

}  // namespace

// The tree of n != 1, with node 2 as its root: form 0 for one, form 1 for every other count, zero
// included.
PluralRule::PluralRule() : nodes_{{'n'}, {'#', 1}, {'!', 0, 0, 1}}, root_(2), count_(2) {}

std::optional<PluralRule> PluralRule::Parse(std::string_view header, std::string& error) {
  std::optional<std::string_view> forms = HeaderValue(header, "nplurals");
  std::optional<std::string_view> expression = HeaderValue(header, "plural");
  if (!forms || !expression) {
    error = "the Plural-Forms header needs nplurals= and plural=";
    return std::nullopt;
  }
  PluralRule rule;
  // The constructor put the default rule's three nodes here; left in, they would count towards
  // kMaxRuleNodes.
  rule.nodes_.clear();
  std::size_t digits = 0;
  while (digits < forms->size() && std::isdigit(static_cast<unsigned char>((*forms)[digits]))) ++digits;
  // No more than two digits reach stoi, so it cannot overflow; no digits, or three and more, give
  // 0, which the range test refuses.
  rule.count_ = digits > 0 && digits < 3 ? std::stoi(std::string(forms->substr(0, digits))) : 0;
  if (rule.count_ < 1 || rule.count_ > kMaxForms) {
    error = "nplurals must be a number from 1 to " + std::to_string(kMaxForms);
    return std::nullopt;
  }
  RuleParser parser(*expression, rule.nodes_);
  rule.root_ = parser.Whole();
  if (!parser.error().empty()) {
    error = "the plural expression is wrong: " + parser.error();
    return std::nullopt;
  }
  return rule;
}

// `node` must be an index from a parse without error. The first switch deals with leaves, which
// have no operands, and with the operators that evaluate just the operands they need; the others
// need both.
unsigned long PluralRule::Evaluate(int node, unsigned long n) const {
  const Node& x = nodes_[static_cast<std::size_t>(node)];
  switch (x.op) {
    case 'n': return n;
    case '#': return x.value;
    case 'N': return Evaluate(x.a, n) == 0;
    case '?': return Evaluate(x.a, n) ? Evaluate(x.b, n) : Evaluate(x.c, n);
    case '|': return Evaluate(x.a, n) || Evaluate(x.b, n);
    case '&': return Evaluate(x.a, n) && Evaluate(x.b, n);
    default: break;
  }
  unsigned long a = Evaluate(x.a, n), b = Evaluate(x.b, n);
  switch (x.op) {
    case '=': return a == b;
    case '!': return a != b;
    case '<': return a < b;
    case '>': return a > b;
    case 'l': return a <= b;
    case 'g': return a >= b;
    case '+': return a + b;
    // Unsigned arithmetic wraps: for n = 0, n - 1 is the largest unsigned long, not -1.
    case '-': return a - b;
    case '*': return a * b;
    // A rule such as 10 / n meets a zero divisor when n is 0; division by zero is undefined in
    // C++, so the result is set to 0.
    case '/': return b ? a / b : 0;
    case '%': return b ? a % b : 0;
    default: return 0;
  }
}

int PluralRule::Index(unsigned long n) const {
  unsigned long form = Evaluate(root_, n);
  // Compared before narrowing to int, so a huge wrapped value picks the last form, not a negative
  // index. With 3 forms, a value of 7 gives 2.
  return form >= static_cast<unsigned long>(count_) ? count_ - 1 : static_cast<int>(form);
}

// ---- PO reader ---------------------------------------------------------------

namespace {

// One entry as read: its keyword fields and whether it is marked fuzzy.
struct PoEntry {
  std::string context, msgid, plural;
  std::vector<std::string> forms;
  bool hasContext = false, hasId = false, fuzzy = false;
};

class PoReader {
 public:
  explicit PoReader(std::string_view text) : text_(text) {}

  // Calls `take` for every complete entry; false with error() set on a fault.
  template <class Take>
  bool Read(Take&& take) {
    std::string* field = nullptr;
    PoEntry entry;
    bool afterStrings = false;  // a msgstr was read: the next keyword starts a new entry
    for (std::size_t at = 0; at < text_.size();) {
      std::size_t end = text_.find('\n', at);
      if (end == std::string_view::npos) end = text_.size();
      // Trimming also drops the '\r' of files with Windows line ends.
      std::string_view line = Trim(text_.substr(at, end - at));
      at = end + 1;
      ++lineNumber_;
      if (line.empty()) continue;
      if (line[0] == '#') {
        // A flag comment stands before its entry, so after a msgstr it belongs to the next one;
        // the entry at hand is finished first, or it would be marked fuzzy itself.
        if (line.substr(0, 2) == "#," && line.find("fuzzy") != std::string_view::npos) {
          if (afterStrings && !Finish(entry, take)) return false;
          afterStrings = false;
          entry.fuzzy = true;
        }
        continue;
      }
      if (line[0] == '"') {
        if (!field) return Fail("a text continues no keyword");
        if (!Quoted(line, *field)) return false;
        continue;
      }
      std::size_t space = line.find_first_of(" \t");
      std::string_view keyword = line.substr(0, space);
      std::string_view rest = space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));
      bool startsEntry = keyword == "msgctxt" || keyword == "msgid";
      // A msgid that follows its msgctxt belongs to the same entry, so the keyword alone does not
      // close one; a msgstr must have come before.
      if (startsEntry && afterStrings) {
        if (!Finish(entry, take)) return false;
        afterStrings = false;
      }
      field = Field(entry, keyword);
      if (!field) return Fail("unknown keyword \"" + std::string(keyword) + "\"");
      if (keyword.substr(0, 6) == "msgstr") afterStrings = true;
      if (!Quoted(rest, *field)) return false;
    }
    // No keyword follows the last entry to close it, so the end of the text does. A text without
    // entries is accepted.
    return (!entry.hasId && !afterStrings) || Finish(entry, take);
  }
  const std::string& error() const { return error_; }

 private:
  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
  }

  // Holds the keywords to their order: msgctxt before msgid, each once, the others after msgid. A
  // keyword out of order gives nullptr as an unknown one does, and Read reports both alike.
  std::string* Field(PoEntry& e, std::string_view keyword) {
    if (keyword == "msgctxt") {
      if (e.hasContext || e.hasId) return nullptr;
      e.hasContext = true;
      return &e.context;
    }
    if (keyword == "msgid") {
      if (e.hasId) return nullptr;
      e.hasId = true;
      return &e.msgid;
    }
    if (!e.hasId) return nullptr;
    if (keyword == "msgid_plural") return &e.plural;
    if (keyword == "msgstr" && e.forms.empty()) return &e.forms.emplace_back();
    // Forms must be numbered without gaps: after two forms the one index accepted is msgstr[2].
    std::string index = "msgstr[" + std::to_string(e.forms.size()) + "]";
    if (keyword == index && e.forms.size() < static_cast<std::size_t>(kMaxForms)) return &e.forms.emplace_back();
    return nullptr;
  }

  template <class Take>
  bool Finish(PoEntry& e, Take& take) {
    // For an entry closed by the start of the next, the line number in this error is where that
    // next entry starts.
    if (!e.hasId || e.forms.empty()) return Fail("an entry needs a msgid and a msgstr");
    if (!e.plural.empty() && e.forms.size() < 1) return Fail("a plural entry needs msgstr[0]");
    // `take` may move the strings out, since the entry is replaced by an empty one right after.
    take(e);
    e = PoEntry();
    return true;
  }

  // Appends the quoted text `q` ("...", with C escapes) to `out`.
  bool Quoted(std::string_view q, std::string& out) {
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (q.size() < 2 || q.front() != '"' || q.back() != '"') return Fail("a text must be in double quotes");
    for (std::size_t i = 1; i + 1 < q.size(); ++i) {
      char c = q[i];
      if (c == '"') return Fail("a double quote inside a text must be written \\\"");
      if (c != '\\') {
        out += c;
        continue;
      }
      // In "a\" the backslash stands right before the closing quote, which is no part of the text
      // and cannot be escaped.
      if (i + 2 >= q.size()) return Fail("a text ends in a lone backslash");
      switch (q[++i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default: return Fail("unknown escape \\" + std::string(1, q[i]));
      }
    }
    return true;
  }

  bool Fail(const std::string& what) {
    error_ = "line " + std::to_string(lineNumber_) + ": " + what;
    return false;
  }

  std::string_view text_;
  int lineNumber_ = 0;
  std::string error_;
};

// The separator byte keeps context "ab" with text "c" apart from context "a" with text "bc". Parse
// and the lookups must build their keys here alike.
std::string Key(std::string_view context, std::string_view msgid) {
  if (context.empty()) return std::string(msgid);
  std::string key(context);
  key += '\4';
  key += msgid;
  return key;
}

// The Plural-Forms line of a catalogue's header (the translation of "").
std::string PluralHeader(const std::string& header) {
  std::istringstream lines(header);
  // rfind from position 0 matches at the start of the line alone; 13 is the length of
  // "Plural-Forms:".
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Plural-Forms:", 0) == 0) return line.substr(13);
  return "";
}

}  // namespace

std::optional<MessageCatalogue> MessageCatalogue::Parse(std::string_view po, std::string& error) {
  if (po.size() > kMaxCatalogueBytes) {
    error = "larger than " + std::to_string(kMaxCatalogueBytes >> 20) + " MB";
    return std::nullopt;
  }
  if (!IsValidUtf8(po)) {
    error = "not UTF-8 text";
    return std::nullopt;
  }
  MessageCatalogue catalogue;
  std::string header;
  PoReader reader(po);
  bool read = reader.Read([&](PoEntry& e) {
    // The header is kept even when marked fuzzy, and is not stored among the entries, so no lookup
    // finds it.
    if (e.msgid.empty() && e.context.empty()) {
      header = e.forms[0];
      return;
    }
    // A fuzzy entry, or one with any form empty, is left out, so lookups fall back to the source
    // text. Of two entries with the same key the later one wins.
    bool translated = !e.fuzzy;
    for (const std::string& form : e.forms) translated = translated && !form.empty();
    if (translated) catalogue.entries_[Key(e.context, e.msgid)] = std::move(e.forms);
  });
  if (!read) {
    error = reader.error();
    return std::nullopt;
  }
  std::string plural = PluralHeader(header);
  if (!plural.empty()) {
    std::optional<PluralRule> rule = PluralRule::Parse(plural, error);
    if (!rule) return std::nullopt;
    catalogue.plural_ = *rule;
  }
  // Checked after the whole text is read, when the rule is known. Entries with a single form pass
  // under any rule.
  for (const auto& [key, forms] : catalogue.entries_)
    if (forms.size() > 1 && forms.size() != static_cast<std::size_t>(catalogue.plural_.count())) {
      // Without a context there is no '\4': find gives npos, and npos + 1 is 0, so the whole key
      // is shown.
      error = "\"" + key.substr(key.find('\4') + 1) + "\" has " + std::to_string(forms.size()) +
              " plural forms where the header says " + std::to_string(catalogue.plural_.count());
      return std::nullopt;
    }
  return catalogue;
}

// The pointer leads into the catalogue and is good only while that lives. Stored entries have at
// least one form, so front() is valid.
const std::string* MessageCatalogue::Find(std::string_view context, std::string_view msgid) const {
  auto it = entries_.find(Key(context, msgid));
  return it == entries_.end() ? nullptr : &it->second.front();
}

const std::string* MessageCatalogue::FindPlural(std::string_view context, std::string_view msgid,
                                                unsigned long n) const {
  auto it = entries_.find(Key(context, msgid));
  if (it == entries_.end()) return nullptr;
  std::size_t form = static_cast<std::size_t>(plural_.Index(n));
  // An entry with one form serves every count, though the rule may ask for a higher form.
  return &it->second[std::min(form, it->second.size() - 1)];
}

std::shared_ptr<const MessageCatalogue> ReadCatalogueFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log("interface texts: " + file + " cannot be read; showing English");
    return nullptr;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  std::optional<MessageCatalogue> catalogue = MessageCatalogue::Parse(text, error);
  if (!catalogue) {
    Log("interface texts: " + file + " is not a readable catalogue (" + error + "); showing English");
    return nullptr;
  }
  return std::make_shared<const MessageCatalogue>(std::move(*catalogue));
}

// ---- Lookups -----------------------------------------------------------------

namespace {
struct Interface {
  // Null until a catalogue is set; the lookups then return the text they were given.
  std::shared_ptr<const MessageCatalogue> messages;
  bool rightToLeft = false;
};
Interface& Current() {
  static Interface current;
  return current;
}

std::string Replace(std::string text, std::string_view key, std::string_view value) {
  // The search goes on behind the inserted value, so a value that holds the key cannot loop. `key`
  // must not be empty.
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}
}  // namespace

void SetInterface(std::shared_ptr<const MessageCatalogue> messages, bool rightToLeft) {
  Current() = {std::move(messages), rightToLeft};
}

bool InterfaceRightToLeft() { return Current().rightToLeft; }

std::string TrIn(const MessageCatalogue* messages, std::string_view msgid) {
  const std::string* found = messages && !msgid.empty() ? messages->Find("", msgid) : nullptr;
  return found ? *found : std::string(msgid);
}

std::string Tr(std::string_view msgid) { return TrIn(Current().messages.get(), msgid); }

// A text missing under its context is not looked up without one; `msgid` itself comes back.
std::string TrC(std::string_view context, std::string_view msgid) {
  const MessageCatalogue* messages = Current().messages.get();
  const std::string* found = messages ? messages->Find(context, msgid) : nullptr;
  return found ? *found : std::string(msgid);
}

std::string TrN(std::string_view singular, std::string_view plural, long n) {
  const MessageCatalogue* messages = Current().messages.get();
  // The form follows the size of the number while {n} shows its sign: -1 picks the singular and
  // prints "-1".
  unsigned long count = n < 0 ? static_cast<unsigned long>(-n) : static_cast<unsigned long>(n);
  const std::string* found = messages ? messages->FindPlural("", singular, count) : nullptr;
  std::string text = found ? *found : std::string(count == 1 ? singular : plural);
  return Replace(std::move(text), "{n}", std::to_string(n));
}

std::string Format(std::string_view text, const std::vector<std::string>& values) {
  std::string out(text);
  // values[0] fills {1}, so a translation can reorder or repeat the places. The closing brace
  // keeps {1} from matching within {10}.
  for (std::size_t i = 0; i < values.size(); ++i) out = Replace(std::move(out), "{" + std::to_string(i + 1) + "}", values[i]);
  return out;
}

// ---- Scenes ------------------------------------------------------------------

void TranslateLabels(GameObject& root) {
  // The translation overwrites the source text, which is the lookup key, so this is meant for
  // labels that still hold their source text.
  if (!Current().messages) return;
  if (auto* text = root.GetComponent<Text>(); text && text->translate) text->text = Tr(text->text);
  for (const auto& child : root.children()) TranslateLabels(*child);
}

namespace {
// Arrows and other pictures that point a way take their mirrored sprite, but for
// those inside a subtree that keeps its layout.
void TurnPictures(GameObject& root, bool keptAbove = false) {
  // A swap, so a second pass over the same tree would turn the pictures back.
  if (auto* image = root.GetComponent<Image>(); image && !image->mirroredSprite.empty() && !keptAbove)
    std::swap(image->sprite, image->mirroredSprite);
  // An object with `mirror` off shields its children, not its own picture.
  for (const auto& child : root.children()) TurnPictures(*child, keptAbove || !root.mirror);
}

TextMeasure& Measure() {
  static TextMeasure measure;
  return measure;
}

}  // namespace

// Parents first: a label's box depends on theirs only.
void FitLabels(GameObject& root) {
  FitLabel(root);
  for (const auto& child : root.children()) FitLabels(*child);
}

void SetTextMeasure(TextMeasure measure) { Measure() = std::move(measure); }

namespace {
constexpr float kOneLineFloor = 0.6f;  // a label shrinks this far before it breaks into lines
constexpr float kWrappedFloor = 0.4f;  // and a wrapped one this far before it gives up
constexpr float kStep = 0.92f;
// A label that wraps is drawn on one line only when that line is no wider than its
// box at the window's own pixel size, whose hinting can widen it a little.
constexpr float kOneLineMargin = 0.97f;

struct FitTrial {
  const Text& text;
  Rect box;
  float scale;

  int Pixels(float size) const { return static_cast<int>(std::lround(size * scale)); }
  // Whether the text fits the box's width at `size`, on its own lines or wrapped;
  // wrapped onto more lines, it fits the box's height too (within half a line).
  bool Fits(float size, bool wrapped) const {
    const int pixels = Pixels(size);
    const Vec2 line = Measure()(text.text, pixels, text.bold, 0);
    // In a box 200 wide, a label that may wrap needs a line of at most 194, and one that may not
    // gets up to 204.
    if (!wrapped) return line.x <= (text.wrap ? box.w * kOneLineMargin : box.w * 1.01f + 2);
    // At least 1, because a width of 0 asks for the text unwrapped, as in the call above.
    const Vec2 drawn = Measure()(text.text, pixels, text.bold, std::max(1, static_cast<int>(box.w)));
    // Width is tested again because a single long word can stay wider than the box. Text no taller
    // than when unwrapped passes whatever the box's height; otherwise, at 24 pixels, a box 60 high
    // takes up to 72.
    return drawn.x <= box.w * 1.01f + 2 && (drawn.y <= line.y || drawn.y <= box.h + pixels / 2.f);
  }
  // The largest size from `written` down to `floor` at which the text fits, or nothing.
  std::optional<float> Largest(float written, float floor, bool wrapped) const {
    // Each try is 8% smaller, and the max makes the last one land on the floor itself: from 40
    // with floor 0.6 the sizes are 40, 36.8, 33.9 and so on to 24.3, then 24. A scale of zero
    // gives no pixels and ends the loop at once.
    for (float size = written; Pixels(size) > 0; size = std::max(size * kStep, written * floor)) {
      if (Fits(size, wrapped)) return size;
      if (size <= written * floor) break;
    }
    return std::nullopt;
  }
};
}  // namespace

void FitLabel(GameObject& label) {
  auto* text = label.GetComponent<Text>();
  if (!text || !Measure()) return;
  // Starts again from the size before any fit, so repeated calls do not shrink the label further
  // and a shorter text can grow back. A fontSize set after such a fit is overwritten here.
  if (text->writtenSize > 0) text->fontSize = text->writtenSize;
  const Rect box = label.LayoutRect();
  if (text->text.empty() || box.w <= 0) return;
  const float written = text->fontSize;
  const FitTrial trial{*text, box, std::fabs(label.WorldScale().y)};
  // One line is preferred even when smaller: at 40, a wrapping label is tried on one line down to
  // 24, and only then wrapped, from 40 again down to 16.
  std::optional<float> size = trial.Largest(written, kOneLineFloor, false);
  if (!size && text->wrap) size = trial.Largest(written, kWrappedFloor, true);
  // When no size fits, the label takes its lowest size and may run over its box.
  text->fontSize = size.value_or(written * (text->wrap ? kWrappedFloor : kOneLineFloor));
  if (text->fontSize != written) text->writtenSize = written;
}

// Run once on a freshly loaded scene: translating and turning pictures both change it in place.
// Labels are fitted after translation because their widths depend on the final words. Templates
// are translated and turned but not fitted here.
void PrepareSceneForInterface(Scene& scene) {
  scene.SetMirrored(Current().rightToLeft);
  TranslateLabels(scene.root());
  FitLabels(scene.root());
  for (const auto& t : scene.templates()) TranslateLabels(*t);
  if (!scene.mirrored()) return;
  TurnPictures(scene.root());
  for (const auto& t : scene.templates()) TurnPictures(*t);
}

}  // namespace engine
