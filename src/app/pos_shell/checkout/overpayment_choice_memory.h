#pragma once

// What the operator chose for the excess of a sale's last payment, kept beside the order from the moment
// that payment starts until the sale is final, so a sale that a crash left paid but unfinished can be
// finished at the next start as it was meant.

#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

struct RememberedOverpaymentChoice {
    std::optional<QString> cash;       // "change" or "tip"
    std::optional<QString> electronic; // "cashback" or "tip"

    bool operator==(const RememberedOverpaymentChoice&) const = default;
};

// Inside a database job.
void rememberOverpaymentChoice(AppDatabase& database, const QString& orderId,
                               const RememberedOverpaymentChoice& choice);
// None when nothing was kept for the order (or what was kept cannot be read).
std::optional<RememberedOverpaymentChoice> rememberedOverpaymentChoice(AppDatabase& database,
                                                                       const QString& orderId);
void forgetOverpaymentChoice(AppDatabase& database, const QString& orderId);

} // namespace venquil
