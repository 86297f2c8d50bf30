#pragma once

// Rules around correcting a paid receipt: why a table receipt cannot be brought back, how its payment
// methods read as one text, and the label of a paid table receipt.

#include "core/domain/sale_entries.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class SalesRepository;

// Why the table receipt cannot be recalled, or none. A table sale is blocked by the over-return message for
// returning all its returnable article lines with a product (with their money-carrying children) against the
// returns already booked in `sales`; any other sale by "Bon <number> is geen tafelbon. ...". Inside a job.
std::optional<QString> corrigeerBonBlokkade(const std::vector<SaleLineEntry>& lines, const SaleEntry& sale,
                                            SalesRepository& sales);

// The name of a payment method by id; none when there is no such method.
using PaymentMethodNameLookup = std::function<std::optional<QString>(const QString& paymentMethodId)>;

// The booked ("recorded" or "completed") payments' method names, each once in first-seen order, joined by
// " + "; without a method name "Contant" for "cash", "Pin" for "card", else the id; "—" when none.
QString betaalwijzenVan(const std::vector<SalePaymentEntry>& payments, const PaymentMethodNameLookup& nameOf);

// The table's trimmed name, "Tafel" when missing or blank, followed by "-" and the bill number above 1.
QString afgerekendeTafelLabel(const std::optional<QString>& tableName, std::optional<qint64> billNumber);

} // namespace venquil
