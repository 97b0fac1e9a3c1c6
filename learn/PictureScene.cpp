// Backgrounds and markers of the picture scenes (see PictureScene.h).
#include "learn/PictureScene.h"

#include <string>

#include "core/GlobalsManager.h"

// Loads a scene's background by its number and copies an object's stored position and scale onto a
// marker, so that picture and marker agree when both come from the same word.
engine::Sprite BackgroundPicture(int imgBackground) {
  return engine::Resources::LoadSprite(GlobalsManager::resourcePremiumPath + "/background/" +
                                       std::to_string(imgBackground));
}

void ShowBackground(engine::GameObject* image, const WordPremium& word) {
  image->GetComponent<engine::Image>()->sprite = BackgroundPicture(word.imgBackground);
}

void PlaceOnPicture(engine::GameObject* marker, const WordPremium& word) {
  marker->rect.anchoredPosition = word.position;
  marker->rect.localScale = word.scale;
}
