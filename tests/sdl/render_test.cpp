// Drawing of a small synthetic scene checked at known pixels: letterbox, plain
// and tinted pictures, button tints, 9-slicing, radial fill, preserved aspect,
// scroll view clipping, draw order and what is never drawn; pictures decoded at a
// reduced size; pictures decoded and copied ahead on worker threads drawn exactly as
// without them, and a picture decoded ahead kept for the scene to come; the draw
// list that decides when a window redraws; screenshot files.
#include <gtest/gtest.h>

#include "SdlTestScenes.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/OffscreenDisplay.h"
#include "platform/sdl/Renderer.h"

using sdl_test::Place;
using sdl_test::Rgba;

namespace {

constexpr Rgba kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr engine::Color kRedColor{1, 0, 0, 1}, kGreenColor{0, 1, 0, 1}, kBlueColor{0, 0, 1, 1};

// 1280 × 800: the canvas at half size with 40-pixel bars above and below.
class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280, kHeight = 800;
  engine::Scene scene_{"render"};
  platform_sdl::OffscreenDisplay display_;
  platform_sdl::Viewport viewport_ = platform_sdl::Viewport::Fit(kWidth, kHeight);
  SDL_Surface* picture_ = nullptr;

  void Render() {
    std::string error;
    picture_ = display_.Render(scene_, kWidth, kHeight, &error);
    ASSERT_NE(picture_, nullptr) << error;
  }
  // Colour at a canvas point (y up).
  Rgba At(float x, float y) {
    auto px = viewport_.ToPixels({x, y, 0, 0});
    return sdl_test::PixelAt(picture_, int(px.x), int(px.y));
  }
  engine::GameObject* Box(const std::string& name, engine::Rect r, engine::Color c, engine::GameObject* parent = nullptr) {
    auto* o = Place(parent ? *parent : scene_.root(), name, r);
    sdl_test::AddImage(o, c);
    return o;
  }
};

TEST_F(RenderTest, LetterboxBarsAroundTheCanvas) {
  Box("full", {0, 0, 2560, 1440}, kBlueColor);
  Render();
  auto bar = platform_sdl::kLetterboxColor;
  EXPECT_TRUE(sdl_test::PixelAt(picture_, 640, 10).Near({bar.r, bar.g, bar.b}, 0));
  EXPECT_TRUE(sdl_test::PixelAt(picture_, 640, 790).Near({bar.r, bar.g, bar.b}, 0));
  EXPECT_TRUE(sdl_test::PixelAt(picture_, 640, 41).Near(kBlue, 0));
  EXPECT_TRUE(sdl_test::PixelAt(picture_, 640, 758).Near(kBlue, 0));
}

TEST_F(RenderTest, PlainRectanglesBlendTheirAlphaAndLaterSiblingsDrawOnTop) {
  Box("red", {100, 100, 400, 400}, kRedColor);
  Box("green", {300, 100, 400, 400}, kGreenColor);
  Box("veil", {0, 1000, 400, 400}, {1, 1, 1, 0.5f});
  Render();
  EXPECT_TRUE(At(200, 300).Near(kRed));
  EXPECT_TRUE(At(400, 300).Near(kGreen));
  EXPECT_TRUE(At(200, 1200).Near({128, 128, 128}));
  EXPECT_TRUE(At(1500, 700).Near(kBlack));
}

// Veils over the whole canvas (a dialog's dimmed backdrop) blend with the plain
// colour under them, one over the other, and leave the letterbox bars alone.
TEST_F(RenderTest, VeilsOverTheWholeCanvasBlendWithTheColourUnderThem) {
  Box("dim", {0, 0, 2560, 1440}, {1, 1, 1, 0.5f});
  Render();
  EXPECT_TRUE(At(1280, 720).Near({128, 128, 128}, 1));

  Box("red", {0, 0, 2560, 1440}, kRedColor);
  Box("veil", {0, 0, 2560, 1440}, {0, 0, 1, 0.5f});
  Box("over", {0, 0, 3000, 2000}, {1, 1, 1, 0.5f});
  Box("panel", {1000, 500, 400, 400}, kGreenColor);
  Render();
  EXPECT_TRUE(At(100, 100).Near({192, 128, 192}, 1));
  EXPECT_TRUE(At(1200, 700).Near(kGreen, 0));
  auto bar = platform_sdl::kLetterboxColor;
  EXPECT_TRUE(sdl_test::PixelAt(picture_, 640, 10).Near({bar.r, bar.g, bar.b}, 0));
}

// A see-through veil over a screen of several colours (a screen fading in) blends
// with each, inside the canvas only.
TEST_F(RenderTest, AVeilOverAScreenOfSeveralColoursBlendsWithEachAndStaysInTheCanvas) {
  Box("red", {0, 0, 1280, 1440}, kRedColor);
  Box("blue", {1280, 0, 1280, 1440}, kBlueColor);
  Box("veil", {-200, -200, 3000, 2000}, {1, 1, 1, 0.5f});
  Render();
  EXPECT_TRUE(At(600, 700).Near({255, 128, 128}, 1));
  EXPECT_TRUE(At(2000, 700).Near({128, 128, 255}, 1));
  auto bar = platform_sdl::kLetterboxColor;
  EXPECT_TRUE(sdl_test::PixelAt(picture_, 640, 10).Near({bar.r, bar.g, bar.b}, 0));
}

TEST_F(RenderTest, InactiveDisabledTransparentAndTemplateObjectsAreNotDrawn) {
  auto* parent = Box("parent", {0, 0, 400, 400}, kRedColor);
  parent->SetActive(false);
  Box("child", {0, 0, 200, 200}, kGreenColor, parent);
  Box("disabled", {600, 0, 400, 400}, kGreenColor)->GetComponent<engine::Image>()->enabled = false;
  Box("clear", {1200, 0, 400, 400}, {0, 1, 0, 0});
  auto tmpl = std::make_unique<engine::GameObject>("template");
  sdl_test::AddImage(tmpl.get(), kGreenColor);
  tmpl->rect.anchorMin = {0, 0};
  tmpl->rect.anchorMax = {1, 1};
  scene_.AddTemplate(std::move(tmpl));
  Render();
  for (float x : {100.f, 800.f, 1400.f, 2000.f}) EXPECT_TRUE(At(x, 100).Near(kBlack)) << x;
}

TEST_F(RenderTest, PicturesAreTintedAndKeepTheirAspectWhenAsked) {
  auto white = sdl_test::WritePicture("white-wide", 64, 32, [](int, int) { return kWhite; });
  sdl_test::AddImage(Place(scene_.root(), "tinted", {0, 0, 400, 400}), kBlueColor, white);
  auto* kept = sdl_test::AddImage(Place(scene_.root(), "kept", {600, 0, 400, 400}), kGreenColor, white);
  kept->preserveAspect = true;
  Render();
  EXPECT_TRUE(At(50, 350).Near(kBlue));
  EXPECT_TRUE(At(800, 200).Near(kGreen));
  EXPECT_TRUE(At(800, 380).Near(kBlack));  // a 2:1 picture in a square leaves bands above and below
  EXPECT_TRUE(At(800, 20).Near(kBlack));
}

// More pictures than the renderer keeps decoded: the first is dropped on the way
// and read again when it is drawn once more.
TEST_F(RenderTest, PicturesDroppedFromTheCacheAreLoadedAgain) {
  constexpr int kPictures = 12;  // 4 MB each decoded
  auto* o = Place(scene_.root(), "picture", {0, 0, 2560, 1440});
  auto* image = sdl_test::AddImage(o, {1, 1, 1, 1});
  std::vector<engine::Sprite> pictures;
  for (int i = 0; i < kPictures; ++i) {
    Uint8 shade = static_cast<Uint8>(20 * i);
    pictures.push_back(sdl_test::WritePicture("many-" + std::to_string(i), 1024, 1024,
                                              [shade](int, int) { return Rgba{shade, 0, 255}; }));
  }
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kPictures; ++i) {
      image->sprite = pictures[i];
      Render();
      EXPECT_TRUE(At(1280, 720).Near({static_cast<Uint8>(20 * i), 0, 255})) << "round " << round << ", picture " << i;
    }
  }
}

TEST_F(RenderTest, ButtonTintFollowsItsState) {
  auto* o = Box("button", {0, 0, 400, 400}, {1, 1, 1, 1});
  auto* button = o->AddComponent<engine::Button>();
  button->normalColor = {1, 0, 0, 1};
  button->pressedColor = {0, 1, 0, 1};
  button->disabledColor = {0, 0, 1, 1};
  Render();
  EXPECT_TRUE(At(200, 200).Near(kRed));
  button->pressed = true;
  Render();
  EXPECT_TRUE(At(200, 200).Near(kGreen));
  button->interactable = false;
  Render();
  EXPECT_TRUE(At(200, 200).Near(kBlue));
}

// A 64-pixel picture with a 16-pixel red frame around green.
engine::Sprite FramePicture() {
  return sdl_test::WritePicture("frame", 64, 64, [](int x, int y) {
    bool frame = x < 16 || y < 16 || x >= 48 || y >= 48;
    return frame ? kRed : kGreen;
  });
}

TEST_F(RenderTest, SlicedImagesKeepTheirCornersAtOneUnitPerSourcePixel) {
  auto frame = FramePicture();
  auto* sliced = sdl_test::AddImage(Place(scene_.root(), "sliced", {0, 0, 800, 400}), {1, 1, 1, 1}, frame);
  sliced->type = engine::ImageType::Sliced;
  sliced->border = 16;  // the red frame, drawn 16 units = 8 pixels wide here
  sdl_test::AddImage(Place(scene_.root(), "simple", {1000, 0, 800, 400}), {1, 1, 1, 1}, frame);
  Render();
  EXPECT_TRUE(At(6, 394).Near(kRed, 40));     // corner
  EXPECT_TRUE(At(400, 394).Near(kRed, 40));   // top edge
  EXPECT_TRUE(At(40, 200).Near(kGreen, 40));  // just inside the corner size: the middle
  EXPECT_TRUE(At(400, 200).Near(kGreen, 40));
  EXPECT_TRUE(At(1060, 200).Near(kRed, 40));  // stretched whole: the frame is a quarter wide
}

TEST_F(RenderTest, SlicedCornersShrinkInARectangleSmallerThanTwoCorners) {
  auto* sliced = sdl_test::AddImage(Place(scene_.root(), "small", {0, 0, 40, 40}), {1, 1, 1, 1}, FramePicture());
  sliced->type = engine::ImageType::Sliced;
  sliced->border = 64;  // four corners of 32 source pixels, each shrunk to a quarter of the box
  Render();
  EXPECT_TRUE(At(4, 4).Near(kRed, 60));
  EXPECT_TRUE(At(36, 36).Near(kRed, 60));
  EXPECT_TRUE(At(20, 20).Near(kGreen, 100));
  EXPECT_TRUE(At(50, 20).Near(kBlack));
}

// A rounded-panel picture whose corners take half of it each: the seam stretches.
TEST_F(RenderTest, SlicedBorderOfHalfThePictureStretchesTheSeam) {
  auto frame = FramePicture();
  auto* pill = sdl_test::AddImage(Place(scene_.root(), "pill", {0, 0, 800, 400}), {1, 1, 1, 1}, frame);
  pill->type = engine::ImageType::Sliced;
  pill->border = 32;
  Render();
  EXPECT_TRUE(At(400, 200).Near(kGreen, 40));
  EXPECT_TRUE(At(400, 390).Near(kRed, 40));
  EXPECT_TRUE(At(6, 200).Near(kRed, 40));
}

// The one-colour middle of a sliced panel is filled rather than copied: it keeps
// its tint, stays inside a scroll view's clip, and a see-through middle still blends.
TEST_F(RenderTest, SlicedMiddleOfOneColourKeepsItsTintClipAndBlend) {
  auto* view = Box("view", {0, 0, 1000, 800}, {0.2f, 0.2f, 0.2f, 1});
  auto* content = Place(*view, "panel", {200, 200, 1600, 400});
  auto* panel = sdl_test::AddImage(content, {1, 0.5f, 1, 1}, FramePicture());
  panel->type = engine::ImageType::Sliced;
  panel->border = 16;
  view->AddComponent<engine::ScrollRect>()->content = content;
  Box("under", {1200, 1000, 600, 400}, {1, 1, 1, 1});
  auto clear = sdl_test::WritePicture("clear-middle", 64, 64, [](int x, int y) {
    bool frame = x < 16 || y < 16 || x >= 48 || y >= 48;
    return frame ? kRed : Rgba{0, 0, 255, 128};
  });
  auto* glass = sdl_test::AddImage(Place(scene_.root(), "glass", {1200, 1000, 600, 400}), {1, 1, 1, 1}, clear);
  glass->type = engine::ImageType::Sliced;
  glass->border = 16;
  Render();
  EXPECT_TRUE(At(600, 400).Near({0, 128, 0})) << "the middle in its tint";
  EXPECT_TRUE(At(1400, 400).Near(kBlack)) << "the middle outside the view's clip";
  EXPECT_TRUE(At(1500, 1200).Near({127, 127, 255})) << "a see-through middle over white";
}

// A sliced picture whose middle is not filled (a shadow under a panel) draws only
// its frame: what lies beneath shows through the middle.
TEST_F(RenderTest, SlicedPictureWithoutItsMiddleDrawsOnlyItsFrame) {
  Box("under", {0, 0, 800, 400}, kBlueColor);
  auto* frame = sdl_test::AddImage(Place(scene_.root(), "frame", {0, 0, 800, 400}), {1, 1, 1, 1}, FramePicture());
  frame->type = engine::ImageType::Sliced;
  frame->border = 16;
  frame->fillCenter = false;
  Render();
  EXPECT_TRUE(At(400, 200).Near(kBlue)) << "the middle is not drawn";
  EXPECT_TRUE(At(400, 394).Near(kRed, 40)) << "the top edge is";
  EXPECT_TRUE(At(6, 200).Near(kRed, 40)) << "the left edge is";
  frame->fillCenter = true;
  Render();
  EXPECT_TRUE(At(400, 200).Near(kGreen, 40));
}

TEST_F(RenderTest, RadialFillSweepsClockwiseFromTheTop) {
  struct Case {
    float fill;
    bool topRight, bottomRight, bottomLeft, topLeft;
  } cases[] = {
      {0.25f, true, false, false, false},
      {0.5f, true, true, false, false},
      {0.75f, true, true, true, false},
      {1.0f, true, true, true, true},
      {0.0f, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    engine::Scene scene("fill");
    auto* o = Place(scene.root(), "pie", {1000, 400, 600, 600});
    auto* image = sdl_test::AddImage(o, kGreenColor);
    image->type = engine::ImageType::Filled;
    image->fillAmount = c.fill;
    picture_ = display_.Render(scene, kWidth, kHeight);
    ASSERT_NE(picture_, nullptr);
    // Points a little past each quarter's middle, clockwise order.
    EXPECT_EQ(At(1450, 850).Near(kGreen), c.topRight);
    EXPECT_EQ(At(1450, 550).Near(kGreen), c.bottomRight);
    EXPECT_EQ(At(1150, 550).Near(kGreen), c.bottomLeft);
    EXPECT_EQ(At(1150, 850).Near(kGreen), c.topLeft);
  }
}

TEST_F(RenderTest, RadialFillShowsThePictureInsideTheSweep) {
  auto frame = FramePicture();
  auto* image = sdl_test::AddImage(Place(scene_.root(), "pie", {1000, 400, 640, 640}), {1, 1, 1, 1}, frame);
  image->type = engine::ImageType::Filled;
  image->fillAmount = 0.5f;
  Render();
  EXPECT_TRUE(At(1600, 1000).Near(kRed, 40));   // frame at the top-right corner
  EXPECT_TRUE(At(1400, 700).Near(kGreen, 40));  // middle, right of the centre line
  EXPECT_TRUE(At(1100, 700).Near(kBlack));
}

TEST_F(RenderTest, ScrollViewsClipTheirChildrenAndNestedViewsClipToBoth) {
  auto* outer = Box("outer", {400, 400, 800, 600}, {0.2f, 0.2f, 0.2f, 1});
  auto* content = Box("content", {-400, -400, 1600, 1400}, kRedColor, outer);
  outer->AddComponent<engine::ScrollRect>()->content = content;
  auto* inner = Box("inner", {1000, 600, 800, 400}, {0, 0, 0.5f, 1}, content);  // pokes out to the right
  auto* innerContent = Box("innerContent", {-200, -200, 1200, 800}, kGreenColor, inner);
  inner->AddComponent<engine::ScrollRect>()->content = innerContent;
  Box("after", {1800, 100, 200, 200}, kBlueColor);  // drawn after the views, unclipped
  Render();
  EXPECT_TRUE(At(450, 450).Near(kRed));       // content inside the outer view
  EXPECT_TRUE(At(300, 450).Near(kBlack));     // content outside it
  EXPECT_TRUE(At(1100, 1050).Near(kBlack));   // above the outer view
  EXPECT_TRUE(At(1150, 800).Near(kGreen));    // inner content inside both views
  EXPECT_TRUE(At(1300, 800).Near(kBlack));    // inside the inner view, outside the outer
  EXPECT_TRUE(At(1900, 200).Near(kBlue));
}

TEST_F(RenderTest, LabelsAreDrawnInTheirColourAndAlignedInTheirRectangle) {
  struct Case {
    engine::HAlign h;
    engine::VAlign v;
    float inkX, inkY;  // a canvas point expected in the ink's bounding box
  } cases[] = {
      {engine::HAlign::Left, engine::VAlign::Top, 0.1f, 0.85f},
      {engine::HAlign::Center, engine::VAlign::Middle, 0.5f, 0.5f},
      {engine::HAlign::Right, engine::VAlign::Bottom, 0.9f, 0.15f},
  };
  for (const Case& c : cases) {
    engine::Scene scene("label");
    engine::Rect box{400, 400, 1600, 600};
    auto* t = Place(scene.root(), "label", box)->AddComponent<engine::Text>();
    t->text = "MMMM";
    t->fontSize = 160;
    t->color = kGreenColor;
    t->halign = c.h;
    t->valign = c.v;
    picture_ = display_.Render(scene, kWidth, kHeight);
    ASSERT_NE(picture_, nullptr);
    // Ink bounding box in canvas units.
    float x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (sdl_test::PixelAt(picture_, x, y).g > 128) {
          auto p = viewport_.ToCanvas(x, y);
          x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    float px = box.x + c.inkX * box.w, py = box.y + c.inkY * box.h;
    EXPECT_TRUE(px >= x0 && px <= x1 && py >= y0 && py <= y1)
        << "ink " << x0 << ".." << x1 << " x " << y0 << ".." << y1 << " misses " << px << "," << py;
    EXPECT_TRUE(x0 >= box.x && x1 <= box.x + box.w && y0 >= box.y && y1 <= box.y + box.h);
  }
}

TEST(DrawListTest, ChangesOnlyWhenTheSceneChanges) {
  engine::Scene scene("list");
  auto* o = Place(scene.root(), "button", {0, 0, 400, 400});
  sdl_test::AddImage(o, {1, 1, 1, 1});
  auto* button = o->AddComponent<engine::Button>();
  auto* t = Place(scene.root(), "label", {0, 0, 400, 400})->AddComponent<engine::Text>();
  t->text = "bee";
  auto viewport = platform_sdl::Viewport::Fit(1280, 720);
  auto first = platform_sdl::BuildDrawList(scene, viewport);
  EXPECT_EQ(first, platform_sdl::BuildDrawList(scene, viewport));
  EXPECT_EQ(first.items.size(), 2u);
  button->hovered = true;
  EXPECT_NE(first, platform_sdl::BuildDrawList(scene, viewport));
  button->hovered = false;
  t->text = "abeille";
  EXPECT_NE(first, platform_sdl::BuildDrawList(scene, viewport));
  t->text = "bee";
  EXPECT_NE(first, platform_sdl::BuildDrawList(scene, platform_sdl::Viewport::Fit(1920, 1080)));
  // Text size follows the output: 48 canvas units at half scale are 24 pixels.
  EXPECT_EQ(first.items[1].pixelSize, 24);
}

TEST(DrawListTest, TheSceneOverlayIsDrawnLastOverTheWholeCanvasWhileShown) {
  engine::Scene scene("veiled");
  sdl_test::AddImage(Place(scene.root(), "picture", {0, 0, 400, 400}), {1, 1, 1, 1});
  auto viewport = platform_sdl::Viewport::Fit(1280, 720);
  EXPECT_EQ(platform_sdl::BuildDrawList(scene, viewport).items.size(), 1u) << "hidden until shown";
  sdl_test::AddImage(&scene.overlay(), {0.9f, 0.9f, 0.8f, 0.5f});
  scene.overlay().SetActive(true);
  auto list = platform_sdl::BuildDrawList(scene, viewport);
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[1].color.a, 0.5f);
  EXPECT_EQ(list.items[1].rect.w, 1280);
  EXPECT_EQ(list.items[1].rect.h, 720);
}

TEST(DrawListTest, ImagesOutsideTheCanvasOrTheirViewAreLeftOut) {
  engine::Scene scene("cull");
  sdl_test::AddImage(Place(scene.root(), "offscreen", {3000, 0, 200, 200}), {1, 1, 1, 1});
  auto* view = Place(scene.root(), "view", {0, 0, 400, 400});
  auto* content = Place(*view, "content", {0, 0, 400, 2000});
  view->AddComponent<engine::ScrollRect>()->content = content;
  sdl_test::AddImage(Place(*content, "hidden", {0, 1000, 400, 200}), {1, 1, 1, 1});
  sdl_test::AddImage(Place(*content, "shown", {0, 0, 400, 200}), {1, 1, 1, 1});
  auto list = platform_sdl::BuildDrawList(scene, platform_sdl::Viewport::Fit(1280, 720));
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[0].kind, platform_sdl::DrawKind::PushClip);
  EXPECT_EQ(list.items[1].kind, platform_sdl::DrawKind::Image);
  EXPECT_EQ(list.items[2].kind, platform_sdl::DrawKind::PopClip);
}

// A long list in a view 400 units high: the rows in view and those next to it, whose
// text could run into the view, are kept; rows far out of view are left out.
TEST(DrawListTest, LabelsWhoseTextCannotReachTheirViewAreLeftOut) {
  engine::Scene scene("labels");
  auto* view = Place(scene.root(), "view", {0, 0, 400, 400});
  auto* content = Place(*view, "content", {0, -3600, 400, 4000});
  view->AddComponent<engine::ScrollRect>()->content = content;
  for (int row = 0; row < 20; ++row) {
    auto* text = Place(*content, "row" + std::to_string(row), {0, 3900.f - 200 * row, 400, 100})
                     ->AddComponent<engine::Text>();
    text->text = "row " + std::to_string(row);
    text->fontSize = 60;
  }
  std::vector<std::string> drawn;
  for (const auto& item : platform_sdl::BuildDrawList(scene, platform_sdl::Viewport::Fit(2560, 1440)).items)
    if (item.kind == platform_sdl::DrawKind::Label) drawn.push_back(item.text);
  EXPECT_EQ(drawn, (std::vector<std::string>{"row 0", "row 1", "row 2"}));
}

TEST(ScreenshotTest, WritesAPngOfTheAskedSizeOrSaysWhyNot) {
  engine::Scene scene("shot");
  sdl_test::AddImage(Place(scene.root(), "full", {0, 0, 2560, 1440}), kRedColor);
  platform_sdl::OffscreenDisplay display;
  std::string file = (sdl_test::ScratchDir() / "shot.png").string();
  ASSERT_EQ(display.Screenshot(scene, file, 640, 480), "");
  SDL_Surface* png = IMG_Load(file.c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, 640);
  EXPECT_EQ(png->h, 480);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
  EXPECT_TRUE(sdl_test::PixelAt(argb, 320, 240).Near(kRed, 0));
  SDL_FreeSurface(argb);
  SDL_FreeSurface(png);
  EXPECT_NE(display.Screenshot(scene, file, 0, 480), "");
  EXPECT_NE(display.Screenshot(scene, file, 640, 100000), "");
  EXPECT_NE(display.Screenshot(scene, "/nonexistent-dir/shot.png", 640, 480), "");
}

// A JPEG whose left half is red and right half blue.
std::string WriteHalvesJpeg(const std::string& name, int width, int height) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Rect left{0, 0, width / 2, height}, right{width / 2, 0, width - width / 2, height};
  SDL_FillRect(s, &left, SDL_MapRGB(s->format, 255, 0, 0));
  SDL_FillRect(s, &right, SDL_MapRGB(s->format, 0, 0, 255));
  std::string file = (sdl_test::ScratchDir() / (name + ".jpg")).string();
  IMG_SaveJPG(s, file.c_str(), 95);
  SDL_FreeSurface(s);
  return file;
}

// A large JPEG is decoded at 1/2, 1/4 or 1/8 of its size, never below what it
// covers, again in full when it is asked for whole, and a PNG always in full.
TEST(ReducedPictureTest, JpegIsDecodedNoSmallerThanItIsDrawn) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(sdl, nullptr) << SDL_GetError();
  {
    platform_sdl::Renderer renderer(sdl);
    std::string jpeg = WriteHalvesJpeg("halves", 1024, 512);
    struct Case {
      SDL_Point covers;
      int width, height;
      bool reduced;
    } cases[] = {{{100, 50}, 128, 64, true}, {{129, 10}, 256, 128, true}, {{120, 60}, 256, 128, true},
                 {{300, 150}, 512, 256, true}, {{513, 1}, 1024, 512, false}, {{100, 50}, 1024, 512, false}};
    for (const Case& c : cases) {
      auto* picture = renderer.Picture(jpeg, c.covers);
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->width, c.width) << c.covers.x << " x " << c.covers.y;
      EXPECT_EQ(picture->height, c.height) << c.covers.x << " x " << c.covers.y;
      EXPECT_EQ(picture->reduced, c.reduced) << c.covers.x << " x " << c.covers.y;
    }
    platform_sdl::Renderer fresh(sdl);
    EXPECT_EQ(fresh.Picture(jpeg, {100, 50})->width, 128);
    EXPECT_EQ(fresh.Picture(jpeg)->width, 1024) << "asked for whole";
    auto png = sdl_test::WritePicture("wide-png", 1024, 512, [](int, int) { return kRed; });
    EXPECT_EQ(fresh.Picture(png.file, {100, 50})->width, 1024);
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(target);
}

TEST_F(RenderTest, ReducedJpegBackgroundShowsItsPicture) {
  std::string jpeg = WriteHalvesJpeg("background", 2560, 1440);
  sdl_test::AddImage(Place(scene_.root(), "background", {0, 0, 2560, 1440}), {1, 1, 1, 1}, {"background", jpeg});
  Render();
  EXPECT_TRUE(At(200, 700).Near(kRed, 8));
  EXPECT_TRUE(At(1200, 100).Near(kRed, 8));
  EXPECT_TRUE(At(1360, 1300).Near(kBlue, 8));
  EXPECT_TRUE(At(2400, 700).Near(kBlue, 8));
}

// The half-size copy beside a picture (JPEG or PNG) is decoded in its place
// whenever it is big enough (here green where the stored picture is red or blue).
TEST(ReducedPictureTest, HalfSizeCopyStandsInWhenItCovers) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(sdl, nullptr) << SDL_GetError();
  {
    std::string jpeg = WriteHalvesJpeg("copied", 1024, 512);
    SDL_Surface* green = SDL_CreateRGBSurfaceWithFormat(0, 512, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(green, nullptr, SDL_MapRGB(green->format, 0, 255, 0));
    IMG_SaveJPG(green, (sdl_test::ScratchDir() / "copied.half.jpg").c_str(), 95);
    SDL_FreeSurface(green);
    platform_sdl::Renderer renderer(sdl);
    auto* small = renderer.Picture(jpeg, {200, 100});
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width, 256);
    EXPECT_TRUE(small->reduced);
    EXPECT_TRUE(sdl_test::PixelAt(small->pixels.get(), 10, 10).Near(kGreen));
    auto* large = renderer.Picture(jpeg, {600, 300});
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->width, 1024);
    EXPECT_TRUE(sdl_test::PixelAt(large->pixels.get(), 10, 10).Near(kRed));

    auto png = sdl_test::WritePicture("copied-png", 200, 100, [](int, int) { return kRed; });
    sdl_test::WritePicture("copied-png.half", 100, 50, [](int, int) { return kGreen; });
    auto* half = renderer.Picture(png.file, {80, 40});
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->width, 100);
    EXPECT_TRUE(half->reduced);
    EXPECT_TRUE(sdl_test::PixelAt(half->pixels.get(), 10, 10).Near(kGreen));
    auto* whole = renderer.Picture(png.file, {150, 40});
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->width, 200);
    EXPECT_FALSE(whole->reduced);
    EXPECT_TRUE(sdl_test::PixelAt(whole->pixels.get(), 10, 10).Near(kRed));
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(target);
}

// A software renderer drawing into its own 1280 x 720 picture, with `workers` threads.
struct SoftwareTarget {
  explicit SoftwareTarget(int workers)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888)),
        sdl(SDL_CreateSoftwareRenderer(surface)),
        renderer(std::make_unique<platform_sdl::Renderer>(sdl, workers)) {}
  ~SoftwareTarget() {
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  // "" when both hold the same pixels, else the first row where they differ.
  std::string Differs(const SoftwareTarget& o) const {
    for (int y = 0; y < surface->h; ++y)
      if (std::memcmp(static_cast<Uint8*>(surface->pixels) + y * surface->pitch,
                      static_cast<Uint8*>(o.surface->pixels) + y * o.surface->pitch, surface->w * 4) != 0)
        return "the pictures differ from row " + std::to_string(y);
    return "";
  }
  SDL_Surface* surface;
  SDL_Renderer* sdl;
  std::unique_ptr<platform_sdl::Renderer> renderer;
};

// Everything the workers can make ahead, in one frame: a picture drawn small from
// its half-size copy then large (decoded again in the frame), 9-sliced pictures in
// two colours, a fill, a kept aspect, pictures in an open and a closed scroll view,
// one under a picture that hides the canvas, a missing file, more decoded bytes
// than the picture cache keeps, and labels (one of no glyphs). Drawn with and
// without workers, twice with a change between, the pictures are the same to the bit.
TEST(PreparedFrameTest, DrawsTheSameWithAndWithoutWorkers) {
  auto gradient = [](Uint8 blue) {
    return [blue](int x, int y) { return Rgba{Uint8(x * 7), Uint8(y * 5), blue, Uint8(255 - (x + y) % 200)}; };
  };
  auto twice = sdl_test::WritePicture("prepared-twice", 200, 100, gradient(0));
  sdl_test::WritePicture("prepared-twice.half", 100, 50, gradient(255));
  auto frame = FramePicture();
  std::vector<engine::Sprite> large;
  for (int i = 0; i < 3; ++i)
    large.push_back(sdl_test::WritePicture("prepared-large-" + std::to_string(i), 1024, 1024, gradient(Uint8(80 * i))));

  engine::Scene scene("prepared");
  sdl_test::AddImage(Place(scene.root(), "hidden", {100, 100, 300, 300}), {1, 1, 1, 1}, large[0]);
  std::string cover = WriteHalvesJpeg("prepared-cover", 2560, 1440);
  sdl_test::AddImage(Place(scene.root(), "cover", {0, 0, 2560, 1440}), {1, 1, 1, 1}, {"cover", cover});
  sdl_test::AddImage(Place(scene.root(), "small", {100, 100, 150, 80}), {1, 1, 1, 1}, twice);
  auto* large0 = sdl_test::AddImage(Place(scene.root(), "large", {300, 100, 900, 500}), {1, 0.5f, 0.5f, 1}, twice);
  sdl_test::AddImage(Place(scene.root(), "smallAgain", {1300, 100, 150, 80}), {0.2f, 1, 1, 0.8f}, twice);
  for (int i = 0; i < 2; ++i) {
    auto* sliced = sdl_test::AddImage(Place(scene.root(), "sliced" + std::to_string(i), {100 + 700.f * i, 700, 600, 300}),
                                      i ? kGreenColor : engine::Color{1, 1, 1, 1}, frame);
    sliced->type = engine::ImageType::Sliced;
    sliced->border = 16;
  }
  auto* pie = sdl_test::AddImage(Place(scene.root(), "pie", {1500, 700, 300, 300}), {1, 1, 1, 1}, frame);
  pie->type = engine::ImageType::Filled;
  pie->fillAmount = 0.6f;
  sdl_test::AddImage(Place(scene.root(), "aspect", {1900, 700, 600, 200}), {1, 1, 1, 1}, twice)->preserveAspect = true;
  sdl_test::AddImage(Place(scene.root(), "missing", {2000, 100, 200, 200}), kBlueColor,
                     {"missing", (sdl_test::ScratchDir() / "no-such-picture.png").string()});
  for (int i = 0; i < 3; ++i)
    sdl_test::AddImage(Place(scene.root(), "many" + std::to_string(i), {100 + 500.f * i, 1100, 400, 300}),
                       {1, 1, 1, 1}, large[i]);
  auto* open = Place(scene.root(), "open", {1700, 1100, 400, 300});
  open->AddComponent<engine::ScrollRect>();
  sdl_test::AddImage(Place(*open, "inside", {-100, -100, 600, 500}), kRedColor, large[1]);
  auto* closed = Place(scene.root(), "closed", {2200, 1100, 0, 300});
  closed->AddComponent<engine::ScrollRect>();
  sdl_test::AddImage(Place(*closed, "unseen", {0, 0, 300, 300}), {1, 1, 1, 1}, large[2]);
  for (int i = 0; i < 2; ++i) {
    auto* text = Place(scene.root(), "label" + std::to_string(i), {200 + 1000.f * i, 1300, 900, 120})->AddComponent<engine::Text>();
    text->text = "Prepared ahead " + std::to_string(i);
    text->fontSize = 80;
    text->color = i ? kRedColor : kGreenColor;
  }

  SoftwareTarget inline_(0), ahead(3);
  const auto viewport = platform_sdl::Viewport::Fit(1280, 720);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    platform_sdl::DrawList list = platform_sdl::BuildDrawList(scene, viewport);
    platform_sdl::DrawItem empty;  // a label of no glyphs
    empty.kind = platform_sdl::DrawKind::Label;
    empty.rect = {10, 10, 100, 40};
    empty.color = kRedColor;
    empty.pixelSize = 20;
    list.items.push_back(empty);
    inline_.renderer->Draw(list);
    ahead.renderer->Draw(list);
    SDL_RenderPresent(inline_.sdl);
    SDL_RenderPresent(ahead.sdl);
    EXPECT_EQ(ahead.Differs(inline_), "");
    EXPECT_TRUE(sdl_test::PixelAt(ahead.surface, 20, 20).Near(kRed, 8)) << "the cover is drawn";
    large0->color = {0.5f, 1, 0.5f, 1};  // new copies of a kept picture
    large0->gameObject()->rect.sizeDelta = {1000, 520};
  }
}

// A picture decoded ahead is kept by the first frame drawn once it is done, at the
// size asked for: drawn later, it needs its file no more.
TEST(PreparedFrameTest, PictureDecodedAheadIsKeptForTheSceneToCome) {
  std::string jpeg = WriteHalvesJpeg("ahead", 2560, 1440);
  SoftwareTarget target(2);
  platform_sdl::Renderer& renderer = *target.renderer;
  const auto viewport = platform_sdl::Viewport::Fit(1280, 720);
  renderer.DecodeAhead(jpeg, {1280, 720});
  engine::Scene waiting("waiting");
  sdl_test::AddImage(Place(waiting.root(), "plain", {0, 0, 2560, 1440}), kGreenColor);
  for (int frame = 0; frame < 400 && renderer.DecodingAhead(); ++frame) {
    renderer.DrawScene(waiting, viewport);
    SDL_Delay(5);
  }
  ASSERT_FALSE(renderer.DecodingAhead()) << "the picture is still being decoded after 2 s";
  std::filesystem::remove(jpeg);
  engine::Scene next("next");
  sdl_test::AddImage(Place(next.root(), "background", {0, 0, 2560, 1440}), {1, 1, 1, 1}, {"background", jpeg});
  renderer.DrawScene(next, viewport);
  SDL_RenderPresent(target.sdl);
  EXPECT_TRUE(sdl_test::PixelAt(target.surface, 100, 360).Near(kRed, 8));
  EXPECT_TRUE(sdl_test::PixelAt(target.surface, 1180, 360).Near(kBlue, 8));
  auto* kept = renderer.Picture(jpeg, {1280, 720});
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->width, 1280) << "decoded reduced, to the size asked for";
}

}  // namespace
