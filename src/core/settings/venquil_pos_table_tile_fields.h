#pragma once

// Which info lines a table tile shows, their stored text form, and the routine that turns a table's data
// into those lines.

#include "core/domain/enum_names.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

namespace venquil {

enum class PosTableTileField { plaatsen, klantnaam, saldo, duur, laatsteActiviteit, rekening };
template <> struct EnumNames<PosTableTileField> {
    static constexpr std::string_view typeName = "PosTableTileField";
    static constexpr std::array<std::string_view, 6> names{"plaatsen", "klantnaam",         "saldo",
                                                           "duur",     "laatsteActiviteit", "rekening"};
};

// klantnaam, saldo, duur: the fields shown when no list is set.
std::vector<PosTableTileField> defaultPosTableTileFields();

// Data of one table tile, filled by the tables view.
struct TafelRegelGegevens {
    bool bezet = false;                           // the table has an open order
    qint64 plaatsen = 0;                          // seats
    std::optional<QString> klantnaam;             // customer name of the open order
    qint64 openstaandCents = 0;                   // still to pay, never below 0
    qint64 totaalCents = 0;                       // total of the open order
    bool deelsBetaald = false;                    // part of the order has been paid
    std::optional<QDateTime> geopendOp;           // when the table was opened
    std::optional<QDateTime> laatsteActiviteitOp; // last activity on the table
    bool rekeningGeprint = false;                 // the bill has been printed
    bool operator==(const TafelRegelGegevens&) const = default;
};

// One info line of a tile.
struct TafelRegel {
    QString tekst;
    bool operator==(const TafelRegel&) const = default;
};

// Absent: the default list. Blank: no fields. Otherwise the comma-separated names, each trimmed and matched
// exactly; unknown names and repeats are dropped, the order of first appearance is kept.
std::vector<PosTableTileField> parseTafelVelden(const std::optional<QString>& text);

// The names joined with "," in list order, no blanks; the empty list gives the empty text.
QString serialiseerTafelVelden(const std::vector<PosTableTileField>& fields);

// The tile's lines (at most 3) for the fields in order, evaluated at `now`; fields without a text give no
// line and fields after the third line are not evaluated.
std::vector<TafelRegel> kiesTafelRegels(const TafelRegelGegevens& gegevens,
                                        const std::vector<PosTableTileField>& fields, const QDateTime& now);

// "net" below a minute, "45m" below an hour, then "2u" or "1u 5m".
QString formatteerTafelDuur(std::chrono::milliseconds duration);

} // namespace venquil
