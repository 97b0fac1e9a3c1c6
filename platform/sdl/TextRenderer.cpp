// Text shaping, wrapping and composition with SDL2_ttf (see TextRenderer.h).
#include "platform/sdl/TextRenderer.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <system_error>
#include <variant>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace platform_sdl {
namespace {

// Turns UTF-8 labels into white ARGB surfaces whose alpha holds the glyph coverage, or reports
// just their size. Text is decoded, cut at newlines into paragraphs, split into runs of one
// script, face and level, wrapped where it is too wide, shaped run by run with SDL2_ttf and
// composed into one block. Measuring takes the same path with cached widths and draws nothing.
// Each face and weight is opened once and resized in place, so size, script and direction are
// shared state set again before shaping. A warm-up thread touches the same faces, so Font,
// Itemize, Measure and Render join it first.
constexpr const char* kFaceNames[kFontFaceCount] = {"latin", "devanagari", "arabic", "japanese", "chinese"};
// Faces tried, in order, for a character that the face of its script lacks.
constexpr FontFace kFallbackOrder[] = {FontFace::Latin, FontFace::Chinese, FontFace::Devanagari, FontFace::Arabic};

// File names are appended directly to this path, so the trailing slash is needed.
constexpr const char* kTrueType = "/usr/share/fonts/truetype/noto/";
constexpr const char* kCjkRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kCjkBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
// Face indices of the Noto Sans CJK collection.
constexpr int kCjkJapanese = 0;
constexpr int kCjkSimplifiedChinese = 2;
// The size the faces are opened at before the first label asks for its own.
constexpr int kWarmUpSize = 32;

// The pieces are views into `text`, which must outlive them. There is always at least one: empty
// text gives one empty paragraph, and "a\n" gives "a" and an empty one, which later becomes a
// blank line.
std::vector<std::u32string_view> Paragraphs(std::u32string_view text) {
  std::vector<std::u32string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(U'\n', start);
    if (end == std::u32string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    // Drops the carriage return of a "\r\n" pair. Testing `end > start` first keeps an empty
    // paragraph from looking at the character before its own start.
    std::size_t stop = end > start && text[end - 1] == U'\r' ? end - 1 : end;
    out.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
}

// Stops at `begin`, so a range of nothing but spaces becomes the empty range [begin, begin).
std::size_t TrimTrailingSpaces(std::u32string_view p, std::size_t begin, std::size_t end) {
  while (end > begin && IsSpace(p[end - 1])) --end;
  return end;
}

// White glyphs (32-bit ARGB) laid over the block with their top left at (x, y) and
// clipped to it, their coverage combined exactly with what is there (a blending blit
// rounds every pixel down a step).
void PutGlyphs(const SDL_Surface* glyphs, SDL_Surface* block, int x, int y) {
  // Columns and rows here count within the glyph surface. With x = -3 the loop starts at glyph
  // column 3, which lands on block column 0.
  int left = std::max(0, -x), top = std::max(0, -y);
  int right = std::min(glyphs->w, block->w - x), bottom = std::min(glyphs->h, block->h - y);
  for (int row = top; row < bottom; ++row) {
    // The pitch is in bytes and may be larger than four times the width, so rows are stepped as
    // bytes before the cast to pixels.
    const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyphs->pixels) + row * glyphs->pitch);
    auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(block->pixels) + (row + y) * block->pitch);
    for (int col = left; col < right; ++col) {
      Uint32 ink = from[col] >> 24;
      if (ink == 0) continue;
      Uint32 under = to[x + col] >> 24;
      // Adds to the new coverage the old coverage that shows through it; the 127 rounds the
      // division to nearest. Ink 128 over 128 gives 128 + (128 * 127 + 127) / 255 = 192, and a
      // full pixel underneath stays at 255, so the sum never overflows the alpha byte.
      to[x + col] = (ink + (under * (255 - ink) + 127) / 255) << 24 | 0xFFFFFF;
    }
  }
}

}  // namespace

// The first index is the FontFace value and the second the weight, 0 for regular and 1 for bold,
// the same layout that Load writes to.
FontSet FontSet::Defaults() {
  std::string tt = kTrueType;
  FontSet set;
  set.files[static_cast<int>(FontFace::Latin)] = {{{tt + "NotoSans-Regular.ttf", 0}, {tt + "NotoSans-Bold.ttf", 0}}};
  set.files[static_cast<int>(FontFace::Devanagari)] = {
      {{tt + "NotoSansDevanagari-Regular.ttf", 0}, {tt + "NotoSansDevanagari-Bold.ttf", 0}}};
  set.files[static_cast<int>(FontFace::Arabic)] = {
      {{tt + "NotoSansArabic-Regular.ttf", 0}, {tt + "NotoSansArabic-Bold.ttf", 0}}};
  set.files[static_cast<int>(FontFace::Japanese)] = {{{kCjkRegular, kCjkJapanese}, {kCjkBold, kCjkJapanese}}};
  set.files[static_cast<int>(FontFace::Chinese)] = {
      {{kCjkRegular, kCjkSimplifiedChinese}, {kCjkBold, kCjkSimplifiedChinese}}};
  return set;
}

// The largest face index accepted in fonts.json (collections hold a few faces).
constexpr int kMaxFaceIndex = 255;

// The file and face index of one weight's entry, or a sentence saying what is wrong.
static std::variant<FontFile, std::string> ReadFontEntry(const nlohmann::json& weight) {
  if (!weight.is_object()) return std::string("is not an object");
  auto file = weight.find("file");
  // The type test must come before the `get`, which throws on a value that is not a string.
  if (file == weight.end() || !file->is_string() || file->get<std::string>().empty())
    return std::string("has no \"file\" name");
  int index = 0;
  if (auto found = weight.find("index"); found != weight.end()) {
    // Compared as a long long so that a number too large for an int is refused instead of being
    // narrowed into range. 255 passes and 256 does not.
    if (!found->is_number_integer() || found->get<long long>() < 0 || found->get<long long>() > kMaxFaceIndex)
      return "has an \"index\" that is not a whole number from 0 to " + std::to_string(kMaxFaceIndex);
    index = found->get<int>();
  }
  return FontFile{file->get<std::string>(), index};
}

// Starts from the defaults and replaces only what the file names, so a missing file, face or
// weight keeps the system font. One malformed weight entry discards everything read from the file.
FontSet FontSet::Load(const std::filesystem::path& json) {
  FontSet set = Defaults();
  std::ifstream in(json);
  if (!in) return set;
  // With exceptions turned off, a syntax error yields a discarded value, which is not an object,
  // so the next test catches it.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object()) {
    engine::Log("fonts: " + json.string() + " is not valid JSON; using the system Noto fonts");
    return set;
  }
  for (int face = 0; face < kFontFaceCount; ++face) {
    // The names are looked up by FontFace value, so kFaceNames must keep the order of that enum.
    auto entry = doc.find(kFaceNames[face]);
    if (entry == doc.end()) continue;
    for (int bold = 0; bold < 2; ++bold) {
      const char* weightName = bold ? "bold" : "regular";
      if (!entry->is_object() || !entry->contains(weightName)) continue;
      auto read = ReadFontEntry((*entry)[weightName]);
      if (auto* problem = std::get_if<std::string>(&read)) {
        engine::Log("fonts: " + json.string() + ": the " + weightName + " " + kFaceNames[face] + " face " + *problem +
                    "; using the system Noto fonts");
        // Returns fresh defaults and not `set`, which may already hold faces taken from the file.
        return Defaults();
      }
      set.files[face][bold] = std::get<FontFile>(read);
    }
  }
  return set;
}

FontSet FontSet::FromResources() { return Load(engine::Resources::Root() / "fonts" / "fonts.json"); }

MappedFile::MappedFile(const std::string& file) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  // A mapping of length zero is an error, so an empty file is left unmapped, like one that cannot
  // be opened.
  if (fstat(fd, &info) == 0 && info.st_size > 0) {
    void* data = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data != MAP_FAILED) {
      data_ = data;
      size_ = static_cast<std::size_t>(info.st_size);
    }
  }
  // The mapping stays valid after its descriptor is closed.
  close(fd);
}

MappedFile::~MappedFile() {
  if (data_) munmap(data_, size_);
}

namespace {
// Opening and closing faces changes the font library's list of faces, which two
// threads must not do at once.
std::mutex& FaceListLock() {
  // One lock serves all renderers, since the list it guards belongs to the library and not to an
  // object.
  static std::mutex lock;
  return lock;
}
}  // namespace

void TextRenderer::OpenFace::Closer::operator()(TTF_Font* font) const {
  // Locks by itself, so a face must not be released while the caller holds FaceListLock: the mutex
  // is not recursive and the thread would block on itself.
  std::lock_guard<std::mutex> hold(FaceListLock());
  TTF_CloseFont(font);
}

TextRenderer::TextRenderer(FontSet fonts) : fonts_(std::move(fonts)) {
  if (TTF_Init() != 0) {
    engine::Log(std::string("text: the font library did not start: ") + TTF_GetError());
    return;
  }
  try {
    // The thread works on this object through `this`, so it has to be joined before the object
    // goes away; the destructor does that.
    warmUp_ = std::thread([this] { WarmUp(); });
  } catch (const std::system_error&) {
    // Without a thread the first labels open their faces themselves.
  }
}

TextRenderer::~TextRenderer() {
  // The order matters: the thread may still be using the faces, and the faces must be closed while
  // the library is running. Left to member destruction, they would be closed after TTF_Quit.
  AwaitWarmUp();
  for (auto& weights : open_)
    for (OpenFace& face : weights) face.font.reset();
  TTF_Quit();
}

// The Latin faces, which every screen uses, opened and shaping a word while the
// first screen is still being built: their tables, shaping plans and hinting data
// are then ready for its labels.
void TextRenderer::WarmUp() {
  constexpr std::u32string_view kWord = U"Motmot";
  // Goes through Shaping and not Font or Itemize, which would make this thread join itself. With
  // `report` false a failure is neither logged nor remembered, so the first label that needs the
  // face tries again and reports it.
  for (bool bold : {false, true})
    if (TTF_Font* font = Shaping({0, kWord.size(), Script::Latin, FontFace::Latin}, bold, kWarmUpSize, false)) {
      int w = 0, h = 0;
      // The size is thrown away; the call is made for the shaping and loading it causes.
      TTF_SizeUTF8(font, EncodeUtf8(kWord).c_str(), &w, &h);
    }
}

void TextRenderer::AwaitWarmUp() {
  // After the first join, or when no thread was started, this does nothing, so each entry point
  // can call it. The join also makes the faces opened by the thread visible here without a lock.
  if (warmUp_.joinable()) warmUp_.join();
}

// The font returned is the shared one for this face and weight: a later request at another size
// resizes it under the same pointer.
TTF_Font* TextRenderer::Font(FontFace face, bool bold, int pixelSize) {
  AwaitWarmUp();
  return SizedFace(face, bold, pixelSize, true);
}

// Resizing flushes the face's glyph cache but keeps its shaping tables and plans,
// which cost more to build than the glyphs of a label. A face that does not open is
// logged once when `report` is set, and tried again later when not.
TTF_Font* TextRenderer::SizedFace(FontFace face, bool bold, int pixelSize, bool report) {
  OpenFace& open = open_[static_cast<int>(face)][bold ? 1 : 0];
  // A failure that was reported is final, so a missing font is not searched for again with each
  // character.
  if (open.failed) return nullptr;
  if (!open.font) {
    const FontFile& file = fonts_.Get(face, bold);
    open.font.reset(OpenFont(file, pixelSize));
    if (!open.font) {
      if (!report) return nullptr;
      open.failed = true;
      engine::Log("text: cannot open font " + file.file + ": " + TTF_GetError());
      return nullptr;
    }
    TTF_SetFontHinting(open.font.get(), TTF_HINTING_LIGHT);
    open.pixelSize = pixelSize;
  }
  // Labels asking for 20, 20 and then 32 pixels resize the face once. A face just opened already
  // has the right size and skips this.
  if (open.pixelSize != pixelSize) {
    if (TTF_SetFontSize(open.font.get(), pixelSize) != 0) return nullptr;
    open.pixelSize = pixelSize;
  }
  return open.font.get();
}

// The face from its mapped file (mapped on first use); straight from the file when it cannot be mapped.
TTF_Font* TextRenderer::OpenFont(const FontFile& file, int pixelSize) {
  // Keyed by file name, so the Japanese and Chinese faces of one collection share a mapping. A
  // mapping that failed is kept too, and its null data sends later opens to the file.
  auto& mapped = mapped_[file.file];
  if (!mapped) mapped = std::make_unique<MappedFile>(file.file);
  std::lock_guard<std::mutex> hold(FaceListLock());
  if (!mapped->data()) return TTF_OpenFontIndex(file.file.c_str(), pixelSize, file.index);
  // SDL reads these bytes in place without copying, so the mapping must outlive every font opened
  // from it.
  SDL_RWops* bytes = SDL_RWFromConstMem(mapped->data(), static_cast<int>(mapped->size()));
  // The 1 hands `bytes` over to SDL2_ttf, which frees it with the font, or at once if opening
  // fails.
  return bytes ? TTF_OpenFontIndexRW(bytes, 1, pixelSize, file.index) : nullptr;
}

// Levels come first because neutrals take their script within one level. Levels, scripts and faces
// each hold one entry per code point, which is what SplitRuns relies on.
std::vector<TextRun> TextRenderer::Itemize(std::u32string_view paragraph, bool japanese, bool bold, int pixelSize,
                                           bool rightToLeft) {
  AwaitWarmUp();
  std::vector<int> levels = ResolveLevels(paragraph, ParagraphLevel(paragraph, rightToLeft));
  std::vector<Script> scripts = ResolveScripts(paragraph, levels);
  std::vector<FontFace> faces(paragraph.size());
  for (std::size_t i = 0; i < paragraph.size(); ++i) {
    faces[i] = FaceFor(scripts[i], japanese);
    TTF_Font* own = SizedFace(faces[i], bold, pixelSize);
    if (own && TTF_GlyphIsProvided32(own, paragraph[i])) continue;
    // Only the face changes here, not the script, so SplitRuns starts a new run at the borrowed
    // character. If no fallback has it either, the face of its script stays.
    for (FontFace fallback : kFallbackOrder) {
      TTF_Font* font = SizedFace(fallback, bold, pixelSize);
      if (font && TTF_GlyphIsProvided32(font, paragraph[i])) {
        faces[i] = fallback;
        break;
      }
    }
  }
  return SplitRuns(scripts, faces, levels);
}

TTF_Font* TextRenderer::Shaping(const TextRun& run, bool bold, int pixelSize, bool report) {
  TTF_Font* font = SizedFace(run.face, bold, pixelSize, report);
  if (!font) return nullptr;
  // Script and direction stick to the font, and one face serves several scripts (Greek and
  // Cyrillic use the Latin one), so both are set before each shaping.
  TTF_SetFontScriptName(font, ScriptTag(run.script));
  TTF_SetFontDirection(font, run.rightToLeft() ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  return font;
}

int TextRenderer::MeasureRange(std::u32string_view p, const std::vector<TextRun>& runs, std::size_t begin,
                               std::size_t end, const TextStyle& style) {
  int total = 0;
  for (const TextRun& run : runs) {
    // Clips the range to each run: [3, 8) over runs [0, 5) and [5, 9) is measured as [3, 5) plus
    // [5, 8).
    std::size_t b = std::max(begin, run.begin), e = std::min(end, run.end);
    if (b < e) total += Width(run, p.substr(b, e - b), style);
  }
  return total;
}

// The shaped width of one run's text, measured once per face, size and script.
int TextRenderer::Width(const TextRun& run, std::u32string_view text, const TextStyle& style) {
  WidthKey key{static_cast<int>(run.face), style.bold, style.pixelSize, static_cast<int>(run.script),
               std::u32string(text)};
  if (const int* known = widths_.Find(key)) return *known;
  TTF_Font* font = Shaping(run, style.bold, style.pixelSize);
  int w = 0, h = 0;
  // A face that does not open or a failed measurement counts as width 0, and that 0 is cached like
  // any other width.
  if (!font || TTF_SizeUTF8(font, EncodeUtf8(text).c_str(), &w, &h) != 0) w = 0;
  return widths_.Insert(std::move(key), w);
}

// Each word is measured without the spaces after it (what must fit on the line)
// and the spaces apart (what the next word starts after).
std::vector<std::pair<std::size_t, std::size_t>> TextRenderer::BreakLines(std::u32string_view p,
                                                                          const std::vector<TextRun>& runs,
                                                                          const TextStyle& style) {
  // Holds 0, every break and the end, so neighbouring entries bound one word. An empty paragraph
  // gives {0, 0} and so still yields one empty line.
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < p.size(); ++i)
    if (IsBreakBefore(p, i)) starts.push_back(i);
  starts.push_back(p.size());

  std::vector<std::pair<std::size_t, std::size_t>> lines;
  std::size_t lineStart = 0;
  int width = 0;
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    std::size_t a = starts[k], b = starts[k + 1];
    std::size_t inkEnd = TrimTrailingSpaces(p, a, b);
    int inked = MeasureRange(p, runs, a, inkEnd, style);
    // With a wrap width of 100, a word of 60 and a space of 5, a next word of 35 still fits (100)
    // and one of 40 does not (105). The test on `a` leaves a word wider than the limit on a line
    // of its own, with no empty line before it.
    if (a > lineStart && width + inked > style.wrapWidth) {
      lines.emplace_back(lineStart, a);
      lineStart = a;
      width = 0;
    }
    width += inked + MeasureRange(p, runs, inkEnd, b, style);
  }
  lines.emplace_back(lineStart, p.size());
  return lines;
}

TextRenderer::Line TextRenderer::LayOutLine(std::u32string_view p, const std::vector<TextRun>& runs,
                                            std::size_t begin, std::size_t end, const TextStyle& style) {
  Line line;
  // Starting from the Latin face gives a line without glyphs its height. SDL2_ttf reports the
  // descent as a negative number, hence the sign change.
  if (TTF_Font* base = SizedFace(FontFace::Latin, style.bold, style.pixelSize)) {
    line.ascent = TTF_FontAscent(base);
    line.descent = -TTF_FontDescent(base);
  }
  end = TrimTrailingSpaces(p, begin, end);
  std::vector<TextRun> parts;
  for (const TextRun& run : runs) {
    std::size_t b = std::max(begin, run.begin), e = std::min(end, run.end);
    if (b < e) parts.push_back({b, e, run.script, run.face, run.level});
  }
  // Reordering is done on the runs clipped to this line, since the visual order holds per line and
  // not per paragraph.
  for (std::size_t index : VisualOrder(parts)) {
    const TextRun& part = parts[index];
    TTF_Font* font = Shaping(part, style.bold, style.pixelSize);
    if (!font) continue;
    std::string utf8 = EncodeUtf8(p.substr(part.begin, part.end - part.begin));
    SurfacePtr glyphs(TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!glyphs) continue;
    line.width += glyphs->w;
    line.ascent = std::max(line.ascent, TTF_FontAscent(font));
    line.descent = std::max(line.descent, -TTF_FontDescent(font));
    // The font is kept for its ascent in Compose. That stays right because all lines of a label
    // share one pixel size and are composed before another label can resize the face.
    line.pieces.push_back({part, std::move(glyphs), font});
  }
  return line;
}

void TextRenderer::AddParagraph(std::u32string_view p, bool japanese, const TextStyle& style,
                                std::vector<Line>& lines) {
  std::vector<TextRun> runs = Itemize(p, japanese, style.bold, style.pixelSize, style.rightToLeft);
  // Most labels fit on one line: laid out whole, they need no word-by-word wrapping.
  Line whole = LayOutLine(p, runs, 0, p.size(), style);
  // A wrap width of zero or less means no wrapping. A line that is too wide is dropped here and
  // its pieces are laid out again below.
  if (style.wrapWidth <= 0 || whole.width <= style.wrapWidth) {
    lines.push_back(std::move(whole));
    return;
  }
  for (auto [begin, end] : BreakLines(p, runs, style)) lines.push_back(LayOutLine(p, runs, begin, end, style));
}

SurfacePtr TextRenderer::Compose(std::vector<Line>& lines, const TextStyle& style) {
  int width = 0, height = 0;
  for (const Line& line : lines) {
    width = std::max(width, line.width);
    height += line.ascent + line.descent;
  }
  // A label of only spaces or newlines has height but no width, and gives no surface.
  if (width <= 0 || height <= 0) return nullptr;
  // One run on one line whose glyphs fill the block is the block (most labels).
  if (lines.size() == 1 && lines[0].pieces.size() == 1) {
    Piece& only = lines[0].pieces[0];
    // The ascents must match as well as the size, or the glyphs would sit off the line's baseline.
    // The surface is moved out, so `lines` is spent afterwards.
    if (only.glyphs->w == width && only.glyphs->h == height && TTF_FontAscent(only.font) == lines[0].ascent)
      return std::move(only.glyphs);
  }
  SurfacePtr block = MakeArgbSurface(width, height);
  if (!block) return nullptr;
  int y = 0;
  for (Line& line : lines) {
    // Lines are aligned within the widest line, not within the wrap width. When centring, an odd
    // spare pixel goes to the right.
    int x = style.halign == engine::HAlign::Left     ? 0
            : style.halign == engine::HAlign::Right ? width - line.width
                                                    : (width - line.width) / 2;
    for (Piece& piece : line.pieces) {
      // Puts all pieces on one baseline: in a line of ascent 30, a face of ascent 24 is drawn 6
      // pixels lower.
      PutGlyphs(piece.glyphs.get(), block.get(), x, y + line.ascent - TTF_FontAscent(piece.font));
      x += piece.glyphs->w;
    }
    y += line.ascent + line.descent;
  }
  return block;
}

// The ascent and descent of a line: the Latin face's, or more where a run's face is taller.
std::pair<int, int> TextRenderer::LineHeight(const std::vector<TextRun>& runs, std::size_t begin, std::size_t end,
                                             const TextStyle& style) {
  // Follows the same rule as LayOutLine without rendering, so a change to line height has to be
  // made in both.
  int ascent = 0, descent = 0;
  if (TTF_Font* base = SizedFace(FontFace::Latin, style.bold, style.pixelSize)) {
    ascent = TTF_FontAscent(base);
    descent = -TTF_FontDescent(base);
  }
  for (const TextRun& run : runs) {
    if (std::max(begin, run.begin) >= std::min(end, run.end)) continue;
    if (TTF_Font* font = SizedFace(run.face, style.bold, style.pixelSize)) {
      ascent = std::max(ascent, TTF_FontAscent(font));
      descent = std::max(descent, -TTF_FontDescent(font));
    }
  }
  return {ascent, descent};
}

SDL_Point TextRenderer::Measure(std::string_view utf8, const TextStyle& style) {
  if (utf8.empty() || style.pixelSize <= 0) return {0, 0};
  AwaitWarmUp();
  std::u32string text = DecodeUtf8(utf8);
  // Decided once for the whole text, so a paragraph of Han characters alone takes the Japanese
  // face when another paragraph has kana.
  bool japanese = HasKana(text);
  int width = 0, height = 0;
  for (std::u32string_view p : Paragraphs(text)) {
    std::vector<TextRun> runs = Itemize(p, japanese, style.bold, style.pixelSize, style.rightToLeft);
    auto addLine = [&](std::size_t begin, std::size_t end) {
      end = TrimTrailingSpaces(p, begin, end);
      width = std::max(width, MeasureRange(p, runs, begin, end, style));
      auto [ascent, descent] = LineHeight(runs, begin, end, style);
      height += ascent + descent;
    };
    // Trailing spaces are left out, so they alone never cause a wrap.
    if (style.wrapWidth <= 0 || MeasureRange(p, runs, 0, TrimTrailingSpaces(p, 0, p.size()), style) <= style.wrapWidth) {
      addLine(0, p.size());
      continue;
    }
    for (auto [begin, end] : BreakLines(p, runs, style)) addLine(begin, end);
  }
  if (width <= 0 || height <= 0) return {0, 0};
  return {width, height};
}

// Returns null for empty text, for a size of zero or less, and when nothing could be drawn. Lines
// of all paragraphs are gathered before composing, because the block's width depends on the
// widest.
SurfacePtr TextRenderer::Render(std::string_view utf8, const TextStyle& style) {
  if (utf8.empty() || style.pixelSize <= 0) return nullptr;
  AwaitWarmUp();
  std::u32string text = DecodeUtf8(utf8);
  bool japanese = HasKana(text);
  std::vector<Line> lines;
  for (std::u32string_view paragraph : Paragraphs(text)) AddParagraph(paragraph, japanese, style, lines);
  return Compose(lines, style);
}

engine::TextMeasure MeasureLabelsWith(TextRenderer& text) {
  // Holds a reference to the renderer, which must outlive the returned function. The alignment
  // passed has no effect on the size.
  return [&text](const std::string& utf8, int pixelSize, bool bold, int wrapWidth) {
    const SDL_Point size = text.Measure(utf8, {pixelSize, bold, wrapWidth, engine::HAlign::Left});
    return engine::Vec2{static_cast<float>(size.x), static_cast<float>(size.y)};
  };
}

}  // namespace platform_sdl
