#pragma once

// The content of an article (an amount in grams, millilitres or pieces, for the price per kilo or litre on a
// shelf label) and the shelf-label flag: as read from master-data sync messages and as typed in the article
// dialog.

#include "core/domain/enum_names.h"
#include "core/json/qt_json.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <string_view>

namespace venquil {

// Stored content: both present, or both absent (no content).
struct ArtikelInhoud {
    std::optional<qint64> hoeveelheid; // in the base unit
    std::optional<QString> eenheid;    // "g", "ml" or "st"

    bool operator==(const ArtikelInhoud&) const = default;
};

// The shelf-label flag a sync message sets; an absent flag clears it.
struct SchaplabelWaarde {
    std::optional<bool> schaplabel;

    bool operator==(const SchaplabelWaarde&) const = default;
};

// The units offered for typing a content.
enum class InhoudInvoerEenheid { gram, kilogram, milliliter, centiliter, liter, stuks };
template <> struct EnumNames<InhoudInvoerEenheid> {
    static constexpr std::string_view typeName = "InhoudInvoerEenheid";
    static constexpr std::array<std::string_view, 6> names{"gram",       "kilogram", "milliliter",
                                                           "centiliter", "liter",    "stuks"};
};

// The symbol shown for the unit ("g", "kg", "ml", "cl", "l", "stuks").
QString inhoudEenheidLabel(InhoudInvoerEenheid eenheid);
// The base unit the unit is stored in: "g", "ml" or "st".
QString inhoudEenheidBasis(InhoudInvoerEenheid eenheid);
// How many base units one unit is.
qint64 inhoudEenheidFactor(InhoudInvoerEenheid eenheid);

// The unit and text the article dialog shows for stored content.
struct InhoudInvoerWeergave {
    InhoudInvoerEenheid eenheid = InhoudInvoerEenheid::gram;
    QString tekst;

    bool operator==(const InhoudInvoerWeergave&) const = default;
};

// Typed content read: an error text, or the amount in the base unit with that unit; all absent when nothing
// was typed.
struct InhoudInvoerUitkomst {
    std::optional<QString> fout;
    std::optional<qint64> hoeveelheid;
    std::optional<QString> eenheid;

    bool operator==(const InhoudInvoerUitkomst&) const = default;
};

// True when both are absent, or the amount is 1 to 1000000 and the unit "g", "ml" or "st".
bool isGeldigeArtikelInhoud(std::optional<qint64> hoeveelheid, const std::optional<QString>& eenheid);

// None when the message says nothing about content (or says something invalid); otherwise the new content,
// both fields absent to clear it.
std::optional<ArtikelInhoud> inhoudUitSyncBericht(const Json& message);

// None when the message says nothing about the shelf label; otherwise the new flag.
std::optional<SchaplabelWaarde> schaplabelUitSyncBericht(const Json& message);

InhoudInvoerWeergave inhoudVoorInvoer(std::optional<qint64> hoeveelheid,
                                      const std::optional<QString>& eenheid);

InhoudInvoerUitkomst leesInhoudInvoer(const QString& tekst, InhoudInvoerEenheid eenheid);

} // namespace venquil
