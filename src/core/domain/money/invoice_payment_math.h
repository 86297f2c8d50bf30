#pragma once

// Whether an invoice can take a payment, and why a payment must be refused.

#include "core/domain/enum_names.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <string_view>

namespace venquil {

// How an invoice payment is received: cash, card or bank transfer.
enum class FactuurBetaalwijze { contant, pin, bank };
template <> struct EnumNames<FactuurBetaalwijze> {
    static constexpr std::string_view typeName = "FactuurBetaalwijze";
    static constexpr std::array<std::string_view, 3> names{"contant", "pin", "bank"};
};

// False for "paid", "cancelled" and "draft"; every other status is open.
bool isAfboekbaar(const QString& status);

// The reason code why the payment must be refused, or none when it may be booked. A payment that exactly
// settles the open amount is allowed.
std::optional<QString> weigergrond(qint64 amountCents, qint64 paidCents, const QString& status,
                                   qint64 totalCents);

} // namespace venquil
