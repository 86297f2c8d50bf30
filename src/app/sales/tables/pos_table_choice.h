#pragma once

// The rules of the page's small choosers: the bill dialog's tiles and width, the target-table list, whether
// an order gets the pager question, and the split-bill sheet's lines, quantities and modes.

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"
#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/tables/pos_tables_sheet.h"
#include "core/settings/venquil_settings_sources.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace venquil {

struct SplitLineSelection;

// ---- Bill dialog ----

// One tile of the bill dialog.
struct PosRekeningTegel {
    QString key; // "rekening-kies-" and the bill number, or "rekening-kies-nieuw"
    QString label;
    bool bezet = false; // drawn as occupied (a bill) or as free (the new-bill tile)
    std::optional<QString> klantnaam;
    QStringList regels;
    qint64 answer = 0; // the bill number, 0 for a new bill

    bool operator==(const PosRekeningTegel&) const = default;
};

// The highest bill number + 1 (1 for no bills).
qint64 posVolgendRekeningNummer(const QList<PosTafelRekening>& bills);
// One tile per bill in list order, then the new-bill tile. `label` gives a bill tile's label; empty: the
// table name, "-" and the bill number.
QList<PosRekeningTegel> posRekeningTegels(const QString& tableName, const QList<PosTafelRekening>& bills,
                                          const std::function<QString(const PosTafelRekening&)>& label = {});
// The content width for `billCount` bills: c × 150 + (c − 1) × 10 with c = billCount + 1 held to 1 … 4, at
// most the screen width − 128.
double posRekeningInhoudBreedte(int billCount, double screenWidth);
// A bill tile's colours: those of an occupied or free table.
using PosRekeningTegelKleuren = PosTafelKleuren;
PosRekeningTegelKleuren posRekeningTegelKleuren(bool bezet);

// ---- Target table ----

// One row of the target-table sheet.
struct PosDoelTafelRij {
    QString tableId;
    QString titel;
    QString ondertitel; // "Bezet · € 12,50" or "Vrij"

    bool operator==(const PosDoelTafelRij&) const = default;
};
// The tables in their given order without the active one and without those held by another register.
QList<PosDoelTafelRij> posDoelTafels(const QList<PosTableView>& tables,
                                     const std::optional<QString>& activeTableId);

// ---- Pager question ----

// Whether the buzzer mode asks for this order: never when off, only for a non-table order with
// "directSalesOnly", always with "everyOrder".
bool posPagerModusVraagt(VenquilBuzzerMode mode, bool tableOrder);
// With role keys set, whether the order's printer roles (none: the lookup failed) reach one of them; a
// failed lookup asks anyway. Without role keys every order asks.
bool posPagerRollenVragen(const QStringList& roleKeys, const std::optional<QSet<QString>>& orderRoles);

// ---- Split-bill sheet ----

// One bill line of the split sheet.
struct PosSplitRegel {
    QString key; // the bill line's key
    QString label;
    QString aantalTekst; // the line's quantity as the bill shows it
    // How far the chooser goes: the line's whole quantity; a weighed (fractional) line can only go whole,
    // as 1.
    int maximum = 0;
    bool heel = true; // false for a fractional line, whose 1 means the whole line

    bool operator==(const PosSplitRegel&) const = default;
};
QList<PosSplitRegel> posSplitRegels(const QList<PosReceiptLineView>& receiptLines);

// One mode button: "nieuwe_rekening" ("Nieuwe rekening", a table order only), "afrekenen" ("Afrekenen"),
// "verhuizen" ("Verhuizen").
struct PosSplitModus {
    QString mode;
    QString label;
    QString key; // "split-mode-" and the mode
    bool operator==(const PosSplitModus&) const = default;
};
QList<PosSplitModus> posSplitModi(bool tableOrder);

// The chosen counts (bill line key → count) as selections on order lines: each bill line's count is taken
// from its order lines in order, each at most its own quantity; a fractional line goes whole.
QList<SplitLineSelection> posSplitSelecties(const QList<PosReceiptLineView>& receiptLines,
                                            const QList<PosOrderLineView>& orderLines,
                                            const QHash<QString, int>& counts);

} // namespace venquil
