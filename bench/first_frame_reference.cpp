// What a start screen costs when written plainly: open a fresh SQLite store and
// keep the 100-word list in it as JSON, parse that list back, open a font and make
// 30 labels, load and upload 40 pictures of the resource folder, then show one
// frame with all of them in a 1280 x 720 window and exit. The game's start to the
// first frame of its start screen is measured against this program.
//
// first_frame_reference [DATA_DIR]   (the store goes there; default: a temporary folder)
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace {

// The work runs in one straight line from main. The catalogue becomes JSON, goes through SQLite
// and comes back as text, and the parsed list supplies the label texts. Labels and pictures become
// textures of one renderer, which DrawFrame places in two grids and presents once. The store is
// finished before SDL starts, and the textures are released before their renderer.
constexpr int kWidth = 1280, kHeight = 720, kLabels = 30, kPictures = 40;
constexpr const char* kFont = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

// Empty cells between tabs are kept, so columns stay aligned, but an empty last cell is dropped:
// "a", tab, tab, "b" gives three cells, "a", tab gives one. Rows can therefore be shorter than the
// header.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

// The built-in words as the JSON list the game keeps: one object per word with its names.
std::string WordListJson() {
  std::ifstream tsv(MOTMOT_SOURCE_DIR "/core/data/catalogue.tsv");
  std::string line;
  // The header row names the columns. If the file cannot be opened, both reads fail and the result
  // is an empty "Items" list.
  std::getline(tsv, line);
  std::vector<std::string> languages = SplitTabs(line);
  nlohmann::json items = nlohmann::json::array();
  while (std::getline(tsv, line)) {
    std::vector<std::string> cells = SplitTabs(line);
    // Each row must begin with a number, as stoi throws on other text.
    nlohmann::json word{{"wordID", std::stoi(cells[0])}, {"learnStatus", 0}, {"quizStatus", 0}};
    // Cell i belongs to header i; column 0 is the ID and is skipped. With "fr" as header 2, cell 2
    // becomes word["fr"], which MakeLabels reads. The double bound covers short rows and surplus
    // cells.
    for (std::size_t i = 1; i < cells.size() && i < languages.size(); ++i) word[languages[i]] = cells[i];
    items.push_back(word);
  }
  return nlohmann::json{{"Items", items}}.dump();
}

// Writes the list into a fresh store and reads it back.
std::string StoreAndReadWords(const std::filesystem::path& dataDir) {
  std::filesystem::create_directories(dataDir);
  std::filesystem::path file = dataDir / "prefs.sqlite";
  // An existing prefs.sqlite in the data folder is deleted, so each run pays for creating the
  // store.
  std::filesystem::remove(file);
  sqlite3* db = nullptr;
  // The empty string is not valid JSON, so main's parse fails and the program exits with 1.
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return "";
  sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS strings (key TEXT PRIMARY KEY, value TEXT)", nullptr, nullptr, nullptr);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO strings VALUES ('words', ?)", -1, &put, nullptr);
  std::string json = WordListJson();
  sqlite3_bind_text(put, 1, json.c_str(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
  sqlite3_step(put);
  sqlite3_finalize(put);
  sqlite3_stmt* get = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM strings WHERE key = 'words'", -1, &get, nullptr);
  std::string stored;
  // The text belongs to the statement and is gone after finalize, so it is copied first.
  if (sqlite3_step(get) == SQLITE_ROW) stored = reinterpret_cast<const char*>(sqlite3_column_text(get, 0));
  // Both statements are finalized before the close, which SQLite refuses while one is still open.
  sqlite3_finalize(get);
  sqlite3_close(db);
  return stored;
}

// Collects at most 40 paths, "ui" first, in whatever order the file system lists them. A name such
// as "cat.half.png" is skipped because its stem, "cat.half", has the extension ".half". With the
// error code, a folder that cannot be opened adds nothing instead of throwing.
std::vector<std::string> PictureFiles() {
  std::vector<std::string> files;
  for (const char* dir : {"ui", "words/images"}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(MOTMOT_RESOURCES) / dir, ec))
      if (entry.path().extension() == ".png" && entry.path().stem().extension() != ".half" && files.size() < kPictures)
        files.push_back(entry.path().string());
  }
  return files;
}

std::vector<SDL_Texture*> MakeLabels(SDL_Renderer* renderer, const nlohmann::json& words) {
  std::vector<SDL_Texture*> labels;
  TTF_Font* font = TTF_OpenFont(kFont, 36);
  // Without the font the frame is still drawn, just with no labels.
  if (!font) return labels;
  for (int i = 0; i < kLabels && i < static_cast<int>(words.size()); ++i) {
    std::string text = words[i].value("fr", "?");
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), {36, 59, 83, 255});
    // The texture holds its own copy of the pixels, so the surface can be freed right after.
    if (glyphs) labels.push_back(SDL_CreateTextureFromSurface(renderer, glyphs));
    SDL_FreeSurface(glyphs);
  }
  TTF_CloseFont(font);
  return labels;
}

std::vector<SDL_Texture*> UploadPictures(SDL_Renderer* renderer) {
  std::vector<SDL_Texture*> pictures;
  for (const std::string& file : PictureFiles()) {
    SDL_Surface* surface = IMG_Load(file.c_str());
    // A picture that fails to load is left out, so the grid closes up rather than showing a gap.
    if (surface) pictures.push_back(SDL_CreateTextureFromSurface(renderer, surface));
    SDL_FreeSurface(surface);
  }
  return pictures;
}

void DrawFrame(SDL_Renderer* renderer, const std::vector<SDL_Texture*>& pictures,
               const std::vector<SDL_Texture*>& labels) {
  SDL_SetRenderDrawColor(renderer, 244, 239, 230, 255);
  SDL_RenderClear(renderer);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // Eight columns of 160 fill the width of 1280. The last of 40 pictures, i = 39, lands at x =
    // 1130, y = 450 and ends at y = 550, above the labels, which start at 560.
    SDL_Rect at{static_cast<int>(i % 8) * 160 + 10, static_cast<int>(i / 8) * 110 + 10, 100, 100};
    SDL_RenderCopy(renderer, pictures[i], nullptr, &at);
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    int w = 0, h = 0;
    SDL_QueryTexture(labels[i], nullptr, nullptr, &w, &h);
    // Five columns of 256 also fill the width; label 29 is in column 4, row 5, at x = 1034, y =
    // 690.
    SDL_Rect at{static_cast<int>(i % 5) * 256 + 10, 560 + static_cast<int>(i / 5) * 26, w, h};
    SDL_RenderCopy(renderer, labels[i], nullptr, &at);
  }
  SDL_RenderPresent(renderer);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dataDir =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "first-frame-reference";
  // With exceptions turned off, bad text gives a discarded value, tested on the next line.
  nlohmann::json words = nlohmann::json::parse(StoreAndReadWords(dataDir), nullptr, false);
  if (words.is_discarded()) return 1;
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
  IMG_Init(IMG_INIT_PNG);
  // SDL reads this hint when a texture is created, so it must be set before the labels and
  // pictures are made.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
                                  : nullptr;
  // Software is tried only if the accelerated renderer fails; a failed window leaves the renderer
  // null too, so one test below covers both.
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return 1;
  SDL_PumpEvents();
  std::vector<SDL_Texture*> labels = MakeLabels(renderer, words["Items"]);
  std::vector<SDL_Texture*> pictures = UploadPictures(renderer);
  DrawFrame(renderer, pictures, labels);
  // Textures go first, because destroying the renderer also frees those it still owns and would
  // leave these pointers dangling.
  for (SDL_Texture* t : labels) SDL_DestroyTexture(t);
  for (SDL_Texture* t : pictures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  return 0;
}
