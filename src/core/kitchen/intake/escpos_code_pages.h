#pragma once

// The character tables an ESC/POS sender selects with ESC t n, each from its own table as the common
// printers' table numbers them: PC437 (0), Katakana (1), PC850 (2), PC860 (3), PC863 (4), PC865 (5), PC857
// (13), PC737 (14), ISO 8859-7 (15, € at 0xA4), WPC1252 (16), PC866 (17), PC852 (18), PC858 (19), PC720 (32),
// PC855 (34), PC861 (35), PC862 (36), PC869 (38), ISO 8859-2 (39), ISO 8859-15 (40), PC1125 (44) and the
// Windows pages WPC1250 to WPC1258 (45 to 52) and KZ-1048 (53).

namespace venquil {

bool escposKnownCodePage(int table);
// The character of `byte` in table `table`; ASCII below 0x80, U+FFFD where the table has no character,
// and Latin-1 for a table that is not known.
char16_t escposCodePageChar(int table, unsigned char byte);

} // namespace venquil
