#pragma once

// Receipt numbers as shown and as searched. The series "kassa" is the register's own offline series; its
// numbers are shown with the number of the device that numbered them ("3-120").

#include "core/domain/sales/sale_entries.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace venquil {

// True exactly when the series is "kassa".
bool isKassaReeks(const std::optional<QString>& receiptSeries);

// The receipt number as shown, or none for a sale that has no number yet.
std::optional<QString> bonnummerWeergave(std::optional<qint64> deviceNumber,
                                         std::optional<qint64> receiptNumber,
                                         const std::optional<QString>& receiptSeries);

class BonnummerVanVerkoop {
public:
    // bonnummerWeergave of the sale's device number, receipt number and series.
    static std::optional<QString> bonnummer(const SaleEntry& sale);
};

// A typed receipt-number search: "120", or "3-120" with the device number first.
struct BonnummerZoekterm {
    qint64 nummer = 0;                 // 1 or more
    std::optional<qint64> kassanummer; // 1 or more when given

    // Spaces are ignored; a device number has 1 to 3 digits, a receipt number 1 to 9; neither may be 0.
    static std::optional<BonnummerZoekterm> lees(const QString& text);

    // "3-120", or "120" without device number.
    QString toString() const;

    bool operator==(const BonnummerZoekterm&) const = default;
};

} // namespace venquil
