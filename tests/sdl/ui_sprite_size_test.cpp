// The interface pictures (ui/) are made at the largest size a screen draws them
// at, the canvas shown at 2560 x 1440 (the largest window): no screen enlarges
// one, none is made much larger than drawn, and a sliced one holds its corners.
// Every object of every screen and of its templates is shown for the survey.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "platform/sdl/DrawList.h"

namespace {

constexpr int kLargestWidth = 2560, kLargestHeight = 1440;
// Pixels a picture may be larger than drawn (rounding of the drawn rectangle).
constexpr float kSlack = 2;

struct Drawn {
  float width = 0, height = 0;  // largest drawn size of a simple picture
  float border = 0;             // largest corner of a sliced one
  std::string where;
};

void ShowAll(engine::GameObject& o) {
  o.SetActive(true);
  for (const auto& child : o.children()) ShowAll(*child);
}

std::unique_ptr<engine::Scene> SceneWithEverythingShown(const std::string& name) {
  std::string file = MOTMOT_SOURCE_DIR "/scenes/" + name + ".json";
  engine::SceneLoadResult loaded = engine::LoadSceneFile(file);
  EXPECT_EQ(loaded.error, "") << file;
  if (!loaded.scene) return nullptr;
  nlohmann::json doc = nlohmann::json::parse(std::ifstream(file));
  for (const auto& tmpl : doc.value("templates", nlohmann::json::array()))
    if (engine::GameObject* found = loaded.scene->FindTemplate(tmpl.value("name", "")))
      loaded.scene->root().AddChild(found->CloneTree());
  ShowAll(loaded.scene->root());
  return std::move(loaded.scene);
}

SDL_Point PictureSize(const std::string& file) {
  SDL_Surface* s = IMG_Load(file.c_str());
  SDL_Point size{s ? s->w : 0, s ? s->h : 0};
  SDL_FreeSurface(s);
  return size;
}

// The drawn rectangle of a simple picture: the item's, fitted to the picture's shape when asked.
std::pair<float, float> DrawnSize(const platform_sdl::DrawItem& item, SDL_Point picture) {
  if (!item.preserveAspect || picture.x <= 0 || picture.y <= 0) return {item.rect.w, item.rect.h};
  float scale = std::min(item.rect.w / picture.x, item.rect.h / picture.y);
  return {picture.x * scale, picture.y * scale};
}

TEST(UiSpriteSizeTest, EveryInterfacePictureIsMadeAtTheLargestSizeItIsDrawn) {
  RegisterAllBehaviours();
  engine::Resources::SetRoot(MOTMOT_RESOURCES);
  const std::string ui = (engine::Resources::Root() / "ui").string() + "/";
  std::map<std::string, Drawn> drawn;
  std::map<std::string, SDL_Point> sizes;
  for (const auto& entry : std::filesystem::directory_iterator(MOTMOT_SOURCE_DIR "/scenes")) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    std::unique_ptr<engine::Scene> scene = SceneWithEverythingShown(name);
    ASSERT_NE(scene, nullptr);
    platform_sdl::DrawList list =
        platform_sdl::BuildDrawList(*scene, platform_sdl::Viewport::Fit(kLargestWidth, kLargestHeight));
    for (const platform_sdl::DrawItem& item : list.items) {
      if (item.kind != platform_sdl::DrawKind::Image || item.file.rfind(ui, 0) != 0) continue;
      if (!sizes.count(item.file)) sizes[item.file] = PictureSize(item.file);
      Drawn& d = drawn[item.file];
      if (item.type == engine::ImageType::Sliced && item.border > 0) {
        d.border = std::max(d.border, item.border);
        continue;
      }
      auto [w, h] = DrawnSize(item, sizes[item.file]);
      if (w * h > d.width * d.height) d.where = name;
      d.width = std::max(d.width, w);
      d.height = std::max(d.height, h);
    }
  }
  ASSERT_FALSE(drawn.empty()) << "the screens draw interface pictures";
  for (const auto& [file, d] : drawn) {
    SDL_Point size = sizes[file];
    std::string name = file.substr(ui.size());
    std::cout << name << ": " << size.x << " x " << size.y << ", drawn at most " << d.width << " x " << d.height
              << " (" << d.where << "), corner " << d.border << "\n";
    ASSERT_GT(size.x, 0) << name << " does not load";
    if (d.border > 0) {
      EXPECT_GE(std::min(size.x, size.y), 2 * d.border) << name << ": a sliced picture holds two whole corners";
    }
    if (d.width > 0) {
      EXPECT_GE(size.x + kSlack, d.width) << name << " is drawn larger than it is made (" << d.where << ")";
      EXPECT_GE(size.y + kSlack, d.height) << name << " is drawn larger than it is made (" << d.where << ")";
      if (d.border == 0) {
        EXPECT_LE(size.x, std::ceil(d.width) + kSlack) << name << " is made larger than it is ever drawn";
        EXPECT_LE(size.y, std::ceil(d.height) + kSlack) << name << " is made larger than it is ever drawn";
      }
    }
  }
}

}  // namespace
