/*
 * Decides what the customer display shows and how its texts read. KlantendisplayAppState calls
 * these functions from its property getters with values from the current message and the screen
 * size, and passes the results to the QML. They keep no state between calls, so their order does
 * not matter.
 */
#include "app/customer_display/klantendisplay_view.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace venquil {

namespace klantendisplay {

// Both limits are inclusive and both must hold: 700 by 600 is wide, 1024 by 599 is not.
bool isBreed(double breedte, double hoogte) {
    return breedte >= 700 && hoogte >= 600;
}

Inhoud kiesInhoud(const InhoudVraag& vraag) {
    if (vraag.wachtOpPin)
        return Inhoud::WachtOpPin;
    if (vraag.breed) {
        if (vraag.uitgelicht)
            return Inhoud::BonMetUitgelicht;
        return vraag.reclame ? Inhoud::BonMetReclame : Inhoud::Bon;
    }
    // On a compact screen advertising takes all the room, so it gives way to a highlighted
    // article, receipt lines and a payment result. A wide screen shows it beside the receipt and
    // needs no such test.
    if (!vraag.uitgelicht && !vraag.regels && !vraag.resultaat && vraag.reclame)
        return Inhoud::Reclame;
    return vraag.uitgelicht ? Inhoud::UitgelichtBoven : Inhoud::Bon;
}

QString inhoudNaam(Inhoud inhoud) {
    switch (inhoud) {
    case Inhoud::WachtOpPin:
        return QStringLiteral("wachtOpPin");
    case Inhoud::BonMetUitgelicht:
        return QStringLiteral("bonMetUitgelicht");
    case Inhoud::BonMetReclame:
        return QStringLiteral("bonMetReclame");
    case Inhoud::Reclame:
        return QStringLiteral("reclame");
    case Inhoud::UitgelichtBoven:
        return QStringLiteral("uitgelichtBoven");
    case Inhoud::Bon:
        break;
    }
    return QStringLiteral("bon");
}

double tekstSchaal(const std::optional<QString>& model, double hoogte) {
    const QString naam = model.value_or(QString()).trimmed();
    if (naam == QLatin1String("D3_PRO") || naam == QLatin1String("D3 PRO"))
        return 1.3;
    // Height 480 gives 1.6; 400 gives 1.92, cut to 1.8; 1080 gives 0.71, raised to 1.0. The test
    // also avoids dividing by a height not yet known.
    if (hoogte > 0)
        return std::clamp(768.0 / hoogte, 1.0, 1.8);
    return 1.0;
}

QString aantalTekst(double aantal) {
    // The finiteness test and the bound keep the cast to qint64 within range.
    if (std::isfinite(aantal) && aantal == std::trunc(aantal) && std::fabs(aantal) < 1e15)
        return QString::number(static_cast<qint64>(aantal)) + QStringLiteral(" x");
    return QString::number(aantal, 'g', QLocale::FloatingPointShortest) + QStringLiteral(" x");
}

QString soortLabel(const QString& soort) {
    static const std::pair<const char*, const char*> labels[] = {
        {"discount", "Korting"},      {"deposit", "Statiegeld"},           {"gift_card", "Kadobon"},
        {"own_use", "Eigen gebruik"}, {"representation", "Representatie"}, {"waste", "Derving"},
        {"correction", "Correctie"}};
    for (const auto& [code, label] : labels)
        if (soort == QLatin1String(code))
            return QString::fromUtf8(label);
    return {};
}

QString zonderTeken(qint64 cents) {
    QString text = euroTekst(cents);
    const qsizetype at = text.indexOf(QStringLiteral("€ "));
    if (at >= 0)
        text.remove(at, 2);
    return text;
}

QString deelVanTekst(qint64 bedragCent, qint64 totaalCent) {
    // A card amount of 500 on a total of 1250 gives the text; 1250 on 1250 is a full payment and
    // gives none.
    if (totaalCent <= 0 || totaalCent == bedragCent)
        return {};
    return QStringLiteral("Deel van € ") + zonderTeken(totaalCent) + QStringLiteral(" totaal");
}

QString bevatTekst(const QStringList& allergenen) {
    return allergenen.isEmpty() ? QString()
                                : QStringLiteral("Bevat: ") + allergenen.join(QStringLiteral(", "));
}

bool lijstGelijk(const QStringList& a, const QStringList& b) {
    return a == b;
}

} // namespace klantendisplay

} // namespace venquil
