#pragma once

// The natural order of table names that the tables sheet, the floor plan and its editor sort by: runs of
// ASCII digits compare as numbers, everything else compares case-insensitively, so "Tafel 9" comes before
// "Tafel 10".

#include <QString>
#include <QStringList>

namespace venquil {

// Negative, zero or positive, like any comparator.
int vergelijkTafelNaamNatuurlijk(const QString& a, const QString& b);

namespace pos_table_ordering_detail {
// The alternating runs of ASCII digits ("0" to "9") and of other code points of the name (a surrogate pair
// is one code point); no parts for an empty name.
QStringList _splitsInDelen(const QString& name);
} // namespace pos_table_ordering_detail

} // namespace venquil
