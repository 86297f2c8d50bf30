#pragma once

// The character tables an ESC/POS sender selects with ESC t n: PC437 (0), PC850 (2), PC860 (3), PC863 (4),
// PC865 (5), WPC1252 (16), PC866 (17), PC852 (18) and PC858 (19).

namespace venquil {

bool escposKnownCodePage(int table);
// The character of `byte` in table `table`; ASCII below 0x80, U+FFFD where the table has no character,
// and Latin-1 for a table that is not known.
char16_t escposCodePageChar(int table, unsigned char byte);

} // namespace venquil
