#pragma once

// A location's invoice details (IBAN, account holder, Chamber of Commerce number, VAT number): their JSON
// form, kept per location by the presentation preferences store, and their lines on a receipt.

#include "core/json/qt_json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

struct Factuurgegevens {
    // Each field, when present, is trimmed and not empty.
    std::optional<QString> iban;
    std::optional<QString> tenaamstelling;
    std::optional<QString> kvk;
    std::optional<QString> btw;

    // None for an absent or blank text, text that is not a JSON object, and an object without any usable
    // field. Only non-blank text values are taken, trimmed.
    static std::optional<Factuurgegevens> uitJson(const std::optional<QString>& text);

    // The present fields under "iban", "tenaamstelling", "kvk" and "btw", in that order.
    Json toJson() const;

    // "KvK: …", "BTW: …", "IBAN: … (account holder)", each only when present; no account holder without IBAN.
    QStringList bonRegels() const;

    bool operator==(const Factuurgegevens&) const = default;
};

} // namespace venquil
