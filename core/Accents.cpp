// Letters without their accents (see Accents.h): ICU's normalisation tables on the
// desktop, the table generated from the same Unicode data in the page.
#include "core/Accents.h"

#ifdef MOTMOT_ACCENTS_FROM_TABLE
#include "core/AccentTable.h"

char32_t WithoutAccents(char32_t c) { return BaseLetterFromTable(c); }
#else
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

// The canonical decomposition starts with the base letter and goes on with its
// combining marks, so its first code point is the letter without accents.
char32_t WithoutAccents(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  static const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (!nfd) return c;
  icu::UnicodeString decomposition;
  if (!nfd->getDecomposition(static_cast<UChar32>(c), decomposition) || decomposition.isEmpty()) return c;
  return static_cast<char32_t>(decomposition.char32At(0));
}
#endif
