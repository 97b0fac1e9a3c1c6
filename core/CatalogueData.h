// The built-in catalogue tables as UTF-8 TSV text (header line first); see core/data/README.md.
#pragma once

namespace catalogue_data {
extern const char* const kCatalogueTsv;
extern const char* const kPronunciationTsv;
extern const char* const kPictureScenesTsv;
}  // namespace catalogue_data
