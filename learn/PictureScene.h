// What the picture-scene screens share: the background picture of an object and
// the marker (or tap target) placed over it. The marker is a child of the picture
// area, anchored at its centre and sized Catalogue::kPictureSceneMarkerSize, in the
// frame where the background fills the 2560 x 1440 canvas; the object's position
// and scale then put it on the object as the background was composed.
#pragma once
#include "core/Records.h"
#include "engine/Object.h"
#include "engine/Resources.h"

// The background picture `imgBackground` (wordsPremium/background/<n>).
engine::Sprite BackgroundPicture(int imgBackground);
// Shows the background of `word` in `image`.
void ShowBackground(engine::GameObject* image, const WordPremium& word);
// Gives `marker` the anchored position and the scale of `word`.
void PlaceOnPicture(engine::GameObject* marker, const WordPremium& word);
