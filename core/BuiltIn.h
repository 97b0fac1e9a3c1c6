// The built-in lists that stored progress replaces: the catalogue's category and
// words and the mission table. Each call builds new record objects.
#pragma once
#include "core/GlobalsManager.h"

CategoryList BuiltInCategories();
// The 100 catalogue words, kept to those named in the taught language.
WordList BuiltInVocabulary();
MissionList BuiltInMissions();
// The built-in picture-scene objects, each with the progress that `stored` holds
// for its id; stored objects that are not built in (any more) follow, unchanged.
WordPremiumList BuiltInPictureScenes(const WordPremiumList& stored);
