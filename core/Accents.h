// Letters without their accents, for the spelling game's accent-tolerant typing:
// "é", "è", "ê" and "ë" are an "e" with an accent, "ç" a "c" with a cedilla. A letter
// of its own ("œ", "æ", "ß", "ø") has no plainer form and stays as it is.
#pragma once

// `c` with its accents taken off, by Unicode's canonical decomposition ("é" → "e");
// `c` itself when it has none.
char32_t WithoutAccents(char32_t c);
