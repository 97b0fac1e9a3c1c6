// The picture and the recordings of a word, wherever they live: the built-in
// resources, or the asset package of the word's downloaded category.
#pragma once
#include <string>

#include "engine/Resources.h"

// The picture of word `wordID` (empty when there is none).
engine::Sprite WordPicture(int wordID);
// The recording of word `wordID` in `language` ("fr", "sp", ...) (silent when there is none).
engine::AudioClip WordRecording(const std::string& language, int wordID);
// The resource path of a built-in word recording: words/soundsfr/17.
std::string RecordingPath(const std::string& language, int wordID);
// The asset package that holds a category's media ("category" + id); "" for the built-in one.
std::string CategoryPackageName(int categoryID);
