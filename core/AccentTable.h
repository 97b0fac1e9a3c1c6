// Letters without their accents from a table generated at build time from
// Unicode's canonical decompositions (tools/accent_table.py): the page's stand-in
// for ICU, whose data would weigh more than the whole game there.
#pragma once

// The first code point of `c`'s canonical decomposition; `c` itself when it has none.
char32_t BaseLetterFromTable(char32_t c);
