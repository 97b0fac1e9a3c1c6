// The built-in lists that stored progress replaces: the catalogue's category and
// words and the mission table. Each call builds new record objects.
#pragma once
#include "core/GlobalsManager.h"

CategoryList BuiltInCategories();
// The 100 catalogue words, kept to those named in the taught language.
WordList BuiltInVocabulary();
MissionList BuiltInMissions();
