// The entry to the picture scenes (see StartPremiumManager.h).
#include "learn/StartPremiumManager.h"

#include "core/GlobalsManager.h"
#include "engine/Display.h"
#include "engine/Math.h"
#include "learn/PictureScene.h"

void StartPremiumManager::OpenScreen() {
  engine::Display* display = engine::GetDisplay();
  // A group of zero or less means none was chosen yet, so group 1 stands in.
  const int group = GlobalsManager::premiumGroup > 0 ? GlobalsManager::premiumGroup : 1;
  // The first word of the group decides the background, and the loop ends there. Without a display
  // the loop runs through and decodes nothing.
  for (const auto& word : GlobalsManager::wordPremiumList) {
    if (!display || !word || word->categoryID != group) continue;
    // The picture scenes draw their background over the whole canvas.
    display->DecodeAhead(BackgroundPicture(word->imgBackground).file, engine::kCanvasWidth, engine::kCanvasHeight);
    return;
  }
}

// The id is stored before the scene loads. OpenScreen reads the same global, so playing a scene,
// like learning it, also decides which background is decoded next time.
void StartPremiumManager::LoadPremiumLearn(int categoryID) {
  GlobalsManager::premiumGroup = categoryID;
  LoadScene("learnPremium");
}

void StartPremiumManager::LoadPremiumPlay(int categoryID) {
  GlobalsManager::premiumGroup = categoryID;
  LoadScene("playPremium");
}

MOTMOT_REGISTER(StartPremiumManager) {
  Screen::Register<StartPremiumManager>("StartPremiumManager")
      .Handler("LoadPremiumLearn", &StartPremiumManager::LoadPremiumLearn)
      .Handler("LoadPremiumPlay", &StartPremiumManager::LoadPremiumPlay);
}
