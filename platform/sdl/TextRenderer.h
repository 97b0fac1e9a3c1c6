// Shaped text with SDL2_ttf and HarfBuzz: each line is split into runs of one
// script, each run is shaped with its Noto face, script and direction, runs are
// placed in visual order on a shared baseline, and lines wrap at a width (between
// words; between characters in Chinese and Japanese).
//
// The font files come from fonts.json in the resource folder's "fonts" directory,
// written by assets/fonts/resolve.sh; without it the Debian package paths are used.
// Each file is mapped into memory once and each face and weight is opened once from
// the mapping and resized as labels need: loading glyphs costs no file reads, and the
// shaping tables and plans a face builds serve every size. The Latin faces are opened
// on a thread of their own while the first screen is being built.
#pragma once
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <SDL_ttf.h>

#include "engine/Messages.h"
#include "engine/Object.h"
#include "platform/sdl/Script.h"
#include "platform/sdl/RecentCache.h"
#include "platform/sdl/SdlHandles.h"

namespace platform_sdl {

struct FontFile {
  std::string file;
  int index = 0;  // face index inside a collection (.ttc)
};

// Regular and bold file of every face.
struct FontSet {
  std::array<std::array<FontFile, 2>, kFontFaceCount> files;
  const FontFile& Get(FontFace face, bool bold) const { return files[static_cast<int>(face)][bold ? 1 : 0]; }

  static FontSet Defaults();
  // The faces listed in `json`; faces it lacks (or a missing or broken file) keep the defaults.
  static FontSet Load(const std::filesystem::path& json);
  // Load() of <resource root>/fonts/fonts.json.
  static FontSet FromResources();
};

struct TextStyle {
  int pixelSize = 16;
  bool bold = false;
  int wrapWidth = 0;  // pixels; 0 keeps every line whole
  engine::HAlign halign = engine::HAlign::Center;
  bool rightToLeft = false;  // on a mirrored screen: paragraphs with no strong letter read right to left
  bool operator==(const TextStyle&) const = default;
};

// A font file mapped read-only into memory (empty when it does not open).
class MappedFile {
 public:
  explicit MappedFile(const std::string& file);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  const void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

class TextRenderer {
 public:
  explicit TextRenderer(FontSet fonts = FontSet::FromResources());
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The text as white glyphs on transparency, lines aligned within the block;
  // null for empty text or when no font opens.
  SurfacePtr Render(std::string_view utf8, const TextStyle& style);
  // The width and height of Render's block, from the shaped widths and the faces'
  // heights with no glyph drawn ({0, 0} when Render would give null).
  SDL_Point Measure(std::string_view utf8, const TextStyle& style);

  // A face at a pixel size (null when its file does not open). The face stays open
  // and is resized by the next call asking for another size.
  TTF_Font* Font(FontFace face, bool bold, int pixelSize);
  // Runs of one paragraph, each character in a face that has its glyph, at its
  // bidirectional level (the paragraph's direction as TextStyle::rightToLeft).
  std::vector<TextRun> Itemize(std::u32string_view paragraph, bool japanese, bool bold, int pixelSize,
                               bool rightToLeft = false);

 private:
  struct Piece {
    TextRun run;
    SurfacePtr glyphs;
    TTF_Font* font = nullptr;
  };
  struct Line {
    std::vector<Piece> pieces;  // left to right
    int width = 0, ascent = 0, descent = 0;
  };
  struct OpenFace {
    struct Closer {
      void operator()(TTF_Font* font) const;
    };
    std::unique_ptr<TTF_Font, Closer> font;
    int pixelSize = 0;
    bool failed = false;  // the file did not open (reported once)
  };
  using WidthKey = std::tuple<int, bool, int, int, std::u32string>;  // face, bold, size, script, text

  void WarmUp();
  void AwaitWarmUp();
  TTF_Font* SizedFace(FontFace face, bool bold, int pixelSize, bool report = true);
  TTF_Font* Shaping(const TextRun& run, bool bold, int pixelSize, bool report = true);
  int MeasureRange(std::u32string_view paragraph, const std::vector<TextRun>& runs, std::size_t begin,
                   std::size_t end, const TextStyle& style);
  int Width(const TextRun& run, std::u32string_view text, const TextStyle& style);
  std::vector<std::pair<std::size_t, std::size_t>> BreakLines(std::u32string_view paragraph,
                                                              const std::vector<TextRun>& runs,
                                                              const TextStyle& style);
  std::pair<int, int> LineHeight(const std::vector<TextRun>& runs, std::size_t begin, std::size_t end,
                                 const TextStyle& style);
  Line LayOutLine(std::u32string_view paragraph, const std::vector<TextRun>& runs, std::size_t begin,
                  std::size_t end, const TextStyle& style);
  void AddParagraph(std::u32string_view paragraph, bool japanese, const TextStyle& style, std::vector<Line>& lines);
  SurfacePtr Compose(std::vector<Line>& lines, const TextStyle& style);

  TTF_Font* OpenFont(const FontFile& file, int pixelSize);

  FontSet fonts_;
  std::map<std::string, std::unique_ptr<MappedFile>> mapped_;  // the fonts in open_ read from these
  std::array<std::array<OpenFace, 2>, kFontFaceCount> open_;    // by face, then regular and bold
  static constexpr std::size_t kMaxKnownWidths = 8192;
  RecentCache<WidthKey, int> widths_{kMaxKnownWidths};
  std::thread warmUp_;  // WarmUp() while the owner builds its first screen; joined before any other use
};

// The engine's text measure for fitting labels with `text`: the block Measure gives
// (left-aligned, as alignment does not change a block's size). `text` must outlive it.
engine::TextMeasure MeasureLabelsWith(TextRenderer& text);

}  // namespace platform_sdl
