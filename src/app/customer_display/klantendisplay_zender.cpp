/*
 * Sends the customer display its messages and chooses between the open receipt and the result of a
 * sale just completed. toon is the entry: a new receipt id means a completed sale; otherwise it
 * remembers total, method and change for that moment and builds an ordinary message through
 * stuurBasis. Both routes end in stuur, which skips a text equal to the last one accepted. With a
 * hold time above 0 the result stays until the timer runs out, which sends the last state, or
 * until new activity ends it. Allergen names are looked up asynchronously and cached per product.
 */
#include "app/customer_display/klantendisplay_zender.h"

#include "app/pos_shell/pos_shell_state.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/catalogue/allergen_catalog.h"
#include "core/repositories/catalogue/allergen_repository.h"

#include <QFutureWatcher>
#include <QPromise>

#include <algorithm>

namespace venquil {

// One shared instance, created at the first call. Its callbacks may be unset, so the sender tests
// each one before calling it.
KlantendisplayVerbinding& klantendisplayVerbinding() {
    static KlantendisplayVerbinding verbinding;
    return verbinding;
}

namespace {

constexpr std::chrono::seconds kMaximaleResultaatDuur{120};

// The Dutch names of the codes in catalogue order; codes outside the catalogue are dropped.
QStringList allergeenNamen(const QStringList& codes) {
    QStringList namen;
    for (const QString& code : AllergenCatalog::sortCodes(codes)) {
        const auto& catalogus = AllergenCatalog::all();
        const auto it = std::find_if(catalogus.begin(), catalogus.end(),
                                     [&](const AllergenDef& def) { return def.code == code; });
        // A code without a Dutch name is dropped too, so the joined text on the display gets no
        // empty item.
        if (it != catalogus.end() && !it->labelNl.isEmpty())
            namen.append(it->labelNl);
    }
    return namen;
}

} // namespace

KlantendisplayZender::KlantendisplayZender(AppDatabase& database, const KlantendisplayVerbinding& verbinding,
                                           QObject* parent)
    : QObject(parent), _database(database), _verbinding(verbinding) {
    _resultaatTimer.setSingleShot(true);
    connect(&_resultaatTimer, &QTimer::timeout, this, &KlantendisplayZender::resultaatVerlopen);
}

KlantendisplayZender::~KlantendisplayZender() = default;

// Limits the hold time to 0 up to 120 seconds: 300 becomes 120 and -5 becomes 0, which switches
// holding off. A timer already running keeps its old duration.
void KlantendisplayZender::setResultaatDuur(std::chrono::seconds duur) {
    _resultaatDuur = std::clamp(duur, std::chrono::seconds(0), kMaximaleResultaatDuur);
}

// Sends nothing itself; the next message from stuurBasis carries the new list.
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
    // An unknown method gets the same neutral text that toon uses when no method was remembered.
    return QStringLiteral("Betaald");
}

// Walks the receipt from the last line back and returns the first order line of kind "product"
// that has a product id, so a discount or deposit added later does not displace the article.
// Within one receipt line the ids are tried in their own order.
std::optional<PosOrderLineView>
KlantendisplayZender::laatsteHoofdartikel(const QList<PosReceiptLineView>& receiptLines,
                                          const QList<PosOrderLineView>& lines) {
    // The pointers refer into lines, which outlives this map; the result is returned as a copy. An
    // id that is not found gives null and is skipped.
    QHash<QString, const PosOrderLineView*> byId;
    for (const PosOrderLineView& line : lines)
        byId.insert(line.id, &line);
    for (auto receipt = receiptLines.crbegin(); receipt != receiptLines.crend(); ++receipt) {
        for (const QString& id : receipt->lineIds) {
            const PosOrderLineView* line = byId.value(id);
            if (line && line->lineType == QLatin1String("product") && line->productId)
                return *line;
        }
    }
    return std::nullopt;
}

// The first open attempt that is not cash and has an amount above 0 decides; later ones are not
// added to it.
std::optional<qint64> KlantendisplayZender::wachtOpPinVan(const PosShellState& state) {
    for (const PosPaymentAttemptView& attempt : state.checkoutAttempts()) {
        const bool wacht =
            attempt.status == QLatin1String("in_progress") || attempt.status == QLatin1String("created");
        if (wacht && attempt.method != QLatin1String("cash") && attempt.amountCents > 0)
            return attempt.amountCents;
    }
    return std::nullopt;
}

QFuture<void> KlantendisplayZender::toon(const PosShellState& state,
                                         const std::optional<QString>& bedrijfsnaam) {
    // Kept as a copy, because resultaatVerlopen needs it long after this call. It is also stored
    // for calls that send nothing during the hold, so the display then returns to the latest
    // state.
    _laatsteState = std::make_shared<const PosShellState>(state);
    _laatsteBedrijfsnaam = bedrijfsnaam;
    const std::optional<QString>& verkoopId = state.lastReceiptSaleId();
    // The amounts shown come from earlier calls, not from this state, so toon must have seen the
    // sale before it was completed. With a total of 1250 and 2000 paid in cash, the earlier call
    // remembers 1250, "Contant" and 750, and this branch shows them.
    if (verkoopId && verkoopId != _laatsteVerkoopId) {
        _laatsteVerkoopId = verkoopId;
        KlantendisplayBericht resultaat;
        resultaat.totaalCent = _onthoudenTotaalCents;
        resultaat.afgerekendTotaalCent = _onthoudenTotaalCents;
        resultaat.bedrijfsnaam = bedrijfsnaam;
        resultaat.afgerekendBetaalwijze =
            _onthoudenBetaalwijze.isEmpty() ? QStringLiteral("Betaald") : _onthoudenBetaalwijze;
        if (_onthoudenWisselgeldCents >= 1)
            resultaat.afgerekendWisselgeldCent = _onthoudenWisselgeldCents;
        resultaat.apparaatModel = vraagApparaatModel();
        stuur(resultaat);
        // Shown once: the next sale (a €0 sale, a refund) never shows this customer's amount or method.
        _onthoudenTotaalCents = 0;
        _onthoudenBetaalwijze.clear();
        _onthoudenWisselgeldCents = 0;
        startResultaatVasthouden();
        return QtFuture::makeReadyFuture();
    }
    // While a result is held, an empty sale without a card wait leaves it on screen. Receipt
    // lines, a total of at least 1 cent or a card wait end the hold early, so the next customer
    // sees their own sale.
    if (_resultaatVast) {
        const bool bezig = !state.receiptLines().isEmpty() || state.totalCents() >= 1;
        if (!bezig && !wachtOpPinVan(state)) {
            onthoudVoorAfrekenen(state);
            return QtFuture::makeReadyFuture();
        }
        stopResultaatVasthouden();
    }
    onthoudVoorAfrekenen(state);
    return stuurBasis(state, bedrijfsnaam);
}

void KlantendisplayZender::onthoudVoorAfrekenen(const PosShellState& state) {
    // Any non-zero total: a refund's negative total is this sale's amount too.
    if (state.totalCents() != 0)
        _onthoudenTotaalCents = state.totalCents();
    // The last completed attempt wins, so a payment in parts shows the method of its final part.
    for (const PosPaymentAttemptView& attempt : state.checkoutAttempts())
        if (attempt.status == QLatin1String("completed"))
            _onthoudenBetaalwijze = betaalwijzeNaam(attempt.method);
    // Recalculated at each call, unlike the total above: 2000 paid on 1250 gives 750, and a sum
    // still to be paid gives 0.
    const qint64 wisselgeld = state.checkoutPaidCents() - state.totalCents();
    _onthoudenWisselgeldCents = wisselgeld >= 1 ? wisselgeld : 0;
}

// Returns the last main article when it has a photo, with the allergens still empty for stuurBasis
// to fill in. productId is written only on success. Name and price come from the order line; only
// the photo comes from the product.
std::optional<KlantendisplayUitgelicht>
KlantendisplayZender::uitgelichtZonderAllergenen(const PosShellState& state, QString* productId) const {
    if (state.receiptLines().isEmpty())
        return std::nullopt;
    const std::optional<PosOrderLineView> line = laatsteHoofdartikel(state.receiptLines(), state.lines());
    if (!line || !line->productId)
        return std::nullopt;
    QString foto;
    for (const PosProductView& product : state.products()) {
        if (product.id == *line->productId) {
            // Trimmed, so an address of only spaces counts as no photo.
            foto = product.imageUrl.value_or(QString()).trimmed();
            break;
        }
    }
    // An article without a photo is never highlighted.
    if (foto.isEmpty())
        return std::nullopt;
    *productId = *line->productId;
    return KlantendisplayUitgelicht{line->name, line->unitPriceCents, foto, {}};
}

QFuture<void> KlantendisplayZender::stuurBasis(const PosShellState& state,
                                               const std::optional<QString>& bedrijfsnaam) {
    // Without a display no message is built and no allergens are looked up.
    if (!aanwezig())
        return QtFuture::makeReadyFuture();
    KlantendisplayBericht bericht = KlantendisplayBericht::vanState(state, bedrijfsnaam);
    QString productId;
    bericht.uitgelicht = uitgelichtZonderAllergenen(state, &productId);
    bericht.wachtOpPinCent = wachtOpPinVan(state);
    bericht.apparaatModel = vraagApparaatModel();
    bericht.reclameAfbeeldingen = _reclameAfbeeldingen;
    // Tests with contains and not for an empty list, because a product without allergens is cached
    // as well and needs no second lookup.
    if (!bericht.uitgelicht || _allergenen.contains(productId)) {
        if (bericht.uitgelicht)
            bericht.uitgelicht->allergenen = _allergenen.value(productId);
        stuur(bericht);
        return QtFuture::makeReadyFuture();
    }
    // Followed up through a watcher owned by the sender: once the sender is gone the answer is dropped and
    // the returned future ends cancelled.
    auto handled = std::make_shared<QPromise<void>>();
    handled->start();
    auto* watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, handled, bericht, productId]() mutable {
                // Deleted later, because the watcher is still emitting its signal here.
                watcher->deleteLater();
                try {
                    // result() rethrows an exception from the lookup; the catch below then lets
                    // the message go out without allergens.
                    const QStringList namen = allergeenNamen(watcher->future().result());
                    _allergenen.insert(productId, namen);
                    bericht.uitgelicht->allergenen = namen;
                } catch (const std::exception& error) {
                    // Nothing cached: the next message asks again.
                    vlog(QStringLiteral("[klantendisplay] allergenen laden mislukt: %1")
                             .arg(QString::fromUtf8(error.what())));
                }
                stuur(bericht);
                handled->finish();
            });
    // Set after connect, so that the finished signal cannot be missed. The task captures only the
    // product id and nothing of the sender.
    watcher->setFuture(_database.run([productId](AppDatabase& database) {
        return ProductAllergenRepository(database).loadCodesForProduct(productId);
    }));
    return handled->future();
}

// Asks the connection once and keeps the answer, also when it is no. The test is for an answer not
// yet known, not for false; without a callback the answer is no.
bool KlantendisplayZender::aanwezig() {
    if (!_aanwezig)
        _aanwezig = _verbinding.heeftKlantendisplay && _verbinding.heeftKlantendisplay();
    return *_aanwezig;
}

std::optional<QString> KlantendisplayZender::vraagApparaatModel() {
    // A separate flag is needed because no model is a valid answer too; testing _apparaatModel
    // alone would ask again each time.
    if (!_apparaatModelGevraagd) {
        _apparaatModelGevraagd = true;
        if (_verbinding.apparaatModel)
            _apparaatModel = _verbinding.apparaatModel();
    }
    return _apparaatModel;
}

void KlantendisplayZender::stuur(const KlantendisplayBericht& bericht) {
    // Tested here as well, since the result branch of toon does not pass through stuurBasis.
    if (!aanwezig())
        return;
    const QString tekst = bericht.toJson();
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

// Any earlier hold is dropped first, so a second sale in quick succession gets its full time. With
// duration 0 nothing is held and the next call of toon replaces the result.
void KlantendisplayZender::startResultaatVasthouden() {
    _resultaatTimer.stop();
    _resultaatVast = _resultaatDuur.count() > 0;
    if (_resultaatVast)
        _resultaatTimer.start(_resultaatDuur);
}

void KlantendisplayZender::stopResultaatVasthouden() {
    _resultaatVast = false;
    _resultaatTimer.stop();
}

// The hold ends before sending. Going straight to stuurBasis skips the check for a completed sale
// and leaves the remembered amounts alone.
void KlantendisplayZender::resultaatVerlopen() {
    _resultaatVast = false;
    if (_laatsteState)
        stuurBasis(*_laatsteState, _laatsteBedrijfsnaam);
}

// Ends the hold, so that the timer can no longer send the last state.
void KlantendisplayZender::dispose() {
    _resultaatTimer.stop();
    _resultaatVast = false;
}

} // namespace venquil
