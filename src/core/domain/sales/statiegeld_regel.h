#pragma once

// Deposit lines and the lines that follow a parent line, and the cleaning of VAT summary rows.

#include "core/json/qt_json.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

// True exactly when the article type is "deposit".
bool isStatiegeldArtikelType(const std::optional<QString>& articleType);

// True exactly when the order or sale line type is "deposit".
bool isStatiegeldRegel(const QString& lineType);

// Whether a line follows its parent line: a "modifier" line always, a deposit line only when it has a parent
// line id, any other line never.
bool isVolgregel(const QString& lineType, const std::optional<QString>& parentLineId);

// The VAT summary rows ({"taxRateId", "baseCents", "taxCents"}) without the rows of unknown rate whose
// amounts are both 0, in the same order. An absent or null amount counts as 0, an absent or null rate id as
// unknown.
std::vector<Json> btwRegelsZonderLegeOnbekende(const std::vector<Json>& rows);

} // namespace venquil
