/*
 * Turns each sales state given to toon into one JSON text for the customer display. A sale id that
 * differs from the last one seen produces a payment result, built from amounts remembered during
 * earlier calls; other calls produce the ordinary bill message. Both go through stuur, which drops
 * a text equal to the last accepted one. While a result is held, an empty bill is only remembered,
 * and either the single-shot timer or a new bill ends the hold.
 */
#include "app/sales/klantendisplay_zender.h"

#include "app/pos_shell/pos_shell_state.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/qt_json.h"

#include <nlohmann/json.hpp>

namespace venquil {

// The static is built on the first call and every caller gets the same object. A sender keeps a
// reference to it, so functions filled in later are still seen, except that aanwezig keeps its
// first answer.
KlantendisplayVerbinding& klantendisplayVerbinding() {
    static KlantendisplayVerbinding verbinding;
    return verbinding;
}

KlantendisplayZender::KlantendisplayZender(AppDatabase& database, const KlantendisplayVerbinding& verbinding,
                                           QObject* parent)
    : QObject(parent), _database(database), _verbinding(verbinding) {
    _resultaatTimer.setSingleShot(true);
    connect(&_resultaatTimer, &QTimer::timeout, this, [this] {
        _resultaatVast = false;
        // toon stores the state during a hold as well, so this sends the current bill and not the
        // one from the moment of payment.
        stuurBasis();
    });
}

KlantendisplayZender::~KlantendisplayZender() = default;

void KlantendisplayZender::setResultaatDuur(std::chrono::seconds duur) {
    _resultaatDuur = duur.count() < 0 ? std::chrono::seconds(0) : duur;
}

void KlantendisplayZender::setReclameAfbeeldingen(QStringList paden) {
    _reclameAfbeeldingen = std::move(paden);
}

QString KlantendisplayZender::betaalwijzeNaam(const QString& method) {
    if (method == QLatin1String("cash"))
        return QStringLiteral("Contant");
    if (method == QLatin1String("card"))
        return QStringLiteral("Pin");
    if (method == QLatin1String("voucher"))
        return QStringLiteral("Bon");
    if (method == QLatin1String("account"))
        return QStringLiteral("Op rekening");
    return QStringLiteral("Betaald");
}

// The ordered JSON type keeps keys in insertion order, so equal states give equal texts, which the
// comparison in stuur relies on.
Json KlantendisplayZender::basisBericht(const PosShellState& state,
                                        const std::optional<QString>& bedrijfsnaam,
                                        const QStringList& reclameAfbeeldingen) {
    Json regels = Json::array();
    for (const PosReceiptLineView& line : state.receiptLines()) {
        Json regel = Json::object();
        regel["naam"] = line.name;
        regel["aantal"] = line.quantity;
        regel["totaalCent"] = line.totalCents;
        if (line.lineType != QLatin1String("product"))
            regel["soort"] = line.lineType;
        if (!line.children.isEmpty()) {
            Json onder = Json::array();
            for (const PosOrderLineView& child : line.children) {
                Json sub = Json::object();
                sub["tekst"] = child.name;
                // Only an exact 0 is left out; a negative amount such as -50 is sent.
                if (child.totalCents != 0)
                    sub["bedragCent"] = child.totalCents;
                onder.push_back(std::move(sub));
            }
            regel["onder"] = std::move(onder);
        }
        regels.push_back(std::move(regel));
    }
    Json bericht = Json::object();
    bericht["regels"] = std::move(regels);
    bericht["totaalCent"] = state.totalCents();
    if (bedrijfsnaam)
        bericht["bedrijfsnaam"] = *bedrijfsnaam;
    if (!reclameAfbeeldingen.isEmpty()) {
        Json paden = Json::array();
        for (const QString& pad : reclameAfbeeldingen)
            paden.push_back(pad);
        bericht["reclameAfbeeldingen"] = std::move(paden);
    }
    return bericht;
}

void KlantendisplayZender::toon(const PosShellState& state, const std::optional<QString>& bedrijfsnaam) {
    _laatsteState = std::make_shared<const PosShellState>(state);
    _laatsteBedrijfsnaam = bedrijfsnaam;
    const std::optional<QString>& verkoopId = state.lastReceiptSaleId();
    // Only an id that differs from the last one starts a result; later states that still carry the
    // same id take the ordinary path below.
    if (verkoopId && verkoopId != _laatsteVerkoopId) {
        _laatsteVerkoopId = verkoopId;
        Json resultaat = Json::object();
        resultaat["regels"] = Json::array();
        // The amounts come from earlier calls, because this state may already have been emptied.
        // That is why onthoudVoorAfrekenen does not run on this path.
        resultaat["totaalCent"] = _onthoudenTotaalCents;
        if (bedrijfsnaam)
            resultaat["bedrijfsnaam"] = *bedrijfsnaam;
        resultaat["afgerekendTotaalCent"] = _onthoudenTotaalCents;
        resultaat["afgerekendBetaalwijze"] =
            _onthoudenBetaalwijze.isEmpty() ? QStringLiteral("Betaald") : _onthoudenBetaalwijze;
        if (_onthoudenWisselgeldCents >= 1)
            resultaat["afgerekendWisselgeldCent"] = _onthoudenWisselgeldCents;
        stuur(resultaat);
        // With a result time of 0 no new timer starts, so one still running for an earlier result
        // has to stop here.
        _resultaatTimer.stop();
        _resultaatVast = _resultaatDuur.count() > 0;
        if (_resultaatVast)
            _resultaatTimer.start(_resultaatDuur);
        return;
    }
    if (_resultaatVast) {
        const bool bezig = !state.receiptLines().isEmpty() || state.totalCents() >= 1;
        if (!bezig) {
            onthoudVoorAfrekenen(state);
            return;
        }
        stopResultaatVasthouden();
    }
    onthoudVoorAfrekenen(state);
    stuurBasis();
}

void KlantendisplayZender::onthoudVoorAfrekenen(const PosShellState& state) {
    // A total of 0 does not overwrite the remembered one, so clearing the bill keeps the amount
    // for the result.
    if (state.totalCents() > 0)
        _onthoudenTotaalCents = state.totalCents();
    for (const PosPaymentAttemptView& attempt : state.checkoutAttempts())
        if (attempt.status == QLatin1String("completed"))
            _onthoudenBetaalwijze = betaalwijzeNaam(attempt.method);
    // 2000 paid on a total of 1750 gives 250 change; 1000 paid on 1750 gives -750, which is stored
    // as 0.
    const qint64 wisselgeld = state.checkoutPaidCents() - state.totalCents();
    _onthoudenWisselgeldCents = wisselgeld >= 1 ? wisselgeld : 0;
}

void KlantendisplayZender::stuurBasis() {
    if (!_laatsteState)
        return;
    stuur(basisBericht(*_laatsteState, _laatsteBedrijfsnaam, _reclameAfbeeldingen));
}

bool KlantendisplayZender::aanwezig() {
    // The first answer is kept for the sender's lifetime, a negative one included.
    if (!_aanwezig)
        _aanwezig = _verbinding.heeftKlantendisplay && _verbinding.heeftKlantendisplay();
    return *_aanwezig;
}

void KlantendisplayZender::stuur(const Json& bericht) {
    if (!aanwezig())
        return;
    const QString tekst = QString::fromStdString(bericht.dump());
    if (tekst == _laatstVerzonden)
        return;
    _laatstVerzonden = tekst;
    const bool aangenomen = _verbinding.toon && _verbinding.toon(tekst);
    if (!aangenomen) {
        // The same message goes out again next time.
        _laatstVerzonden.reset();
        vlog(QStringLiteral("[klantendisplay] doorgeven mislukt: het kanaal nam het bericht niet aan"));
    }
}

void KlantendisplayZender::stopResultaatVasthouden() {
    _resultaatVast = false;
    _resultaatTimer.stop();
}

// Drops a pending return to the ordinary bill without sending anything.
void KlantendisplayZender::dispose() {
    _resultaatTimer.stop();
    _resultaatVast = false;
}

} // namespace venquil
