#pragma once

// The rules and texts of the customer display screen (KlantendisplayView.qml): text scale, which content
// fills the screen, amounts, quantities and line-kind labels. The QML holds only the layout.

#include "core/use_cases/sales/tables/suspend_table_commands.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

// Amounts are written by euroTekst (core/use_cases/sales), the same as operator messages.

namespace klantendisplay {

// What fills the screen, first rule that applies.
enum class Inhoud {
    WachtOpPin,       // the card-payment wait
    BonMetUitgelicht, // wide: receipt left, highlighted article right
    BonMetReclame,    // wide: receipt left, advertising right
    Reclame,          // compact: the advertising alone
    UitgelichtBoven,  // compact: highlighted strip on top, receipt below
    Bon,              // the receipt alone
};

struct InhoudVraag {
    bool breed = false;
    bool wachtOpPin = false;
    bool uitgelicht = false;
    bool regels = false;
    bool resultaat = false;
    bool reclame = false;
};

// Wide: at least 700 logical pixels wide and 600 high.
bool isBreed(double breedte, double hoogte);
Inhoud kiesInhoud(const InhoudVraag& vraag);
QString inhoudNaam(Inhoud inhoud);

// 1.3 for the model "D3_PRO" / "D3 PRO" (trimmed); else 768 / height limited to 1.0 … 1.8; else 1.0.
double tekstSchaal(const std::optional<QString>& model, double hoogte);

// "2 x", "1.5 x", "0.5 x": a whole quantity without decimals, another in its shortest form with a point.
QString aantalTekst(double aantal);
// "Korting", "Statiegeld", … for the known non-product kinds; empty for "product" and anything else.
QString soortLabel(const QString& soort);
// euroTekst without its first "€ ": 1250 gives "12,50".
QString zonderTeken(qint64 cents);
// "Deel van € 12,50 totaal" when the total is above 0 and differs from the card amount; else empty.
QString deelVanTekst(qint64 bedragCent, qint64 totaalCent);
// "Bevat: Gluten, Melk"; empty without allergens.
QString bevatTekst(const QStringList& allergenen);
// Same length and equal texts at every position.
bool lijstGelijk(const QStringList& a, const QStringList& b);

} // namespace klantendisplay

} // namespace venquil
