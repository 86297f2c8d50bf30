#pragma once

// Text as a search compares it: letters without their accents and in one case, so "creme" finds
// "Crème brûlée" and "CAFE" finds "café".

#include <QString>

namespace venquil {

QString foldedForSearch(const QString& text);

} // namespace venquil
