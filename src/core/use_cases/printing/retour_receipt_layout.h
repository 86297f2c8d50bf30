#pragma once

// The text of a return receipt (a return booked on an earlier sale): always 40 characters wide, the lines
// printed one by one as stored, the refund method and, for a MultiSafepay refund, its references. Pure: no
// I/O, no clock, no state.

#include "core/json/qt_json.h"

#include <QString>
#include <QStringList>

namespace venquil {

// Every return receipt is this wide; the payload's format is not read.
inline constexpr int kRetourReceiptWidth = 40;

// The elements in print order; the first three are the title block (rule, title, rule). The fallback
// reference id stands in for a payload without "saleId".
QStringList buildRetourReceiptThermalTextLines(const Json& payload, const QString& fallbackReferenceId);

} // namespace venquil
