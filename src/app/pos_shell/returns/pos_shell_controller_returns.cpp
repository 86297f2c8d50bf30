// Return on receipt: finding the earlier sale on this register or any register of the location, the
// refund method, and booking the return with a claim at the main register.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/checkout/payment_failure_text.h"
#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/receipts/pos_shell_number_sources.h"
#include "app/pos_shell/returns/linked_retour_lookup.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/tables/receipt_correction_rules.h"
#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/sales/bonnummer.h"
#include "core/json/qt_json.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/fiscal/satelliet_id_vertaling.h"
#include "core/use_cases/returns/netwerk_bon.h"
#include "core/use_cases/returns/retour_op_hoofdkassa.h"
#include "core/use_cases/sales/returns/linked_retour_command.h"
#include "core/use_cases/sales/returns/linked_retour_helpers.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/payments/multisafepay_cloud_payment_provider.h"
#include "services/printing/cash_drawer_kick_service.h"
#include "services/printing/print_event_publisher.h"
#include "services/runtime/task_outcome.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace venquil {

namespace pos_shell_controller_returns_detail {

// Serves both as the filter on stored payment attempts and as the mark of a card refund. It has to
// equal the provider text that kiesTerugbetaalwijze returns.
constexpr const char* kReturnsMspProvider = "multisafepay";

void logReturns(const QString& line) {
    vlog(QStringLiteral("[PosShellController] retour op bon: ") + line);
}

// A result with just a message, no sale and no candidates, is how the lookup reports that there is
// nothing to return.
LinkedRetourLookupResult returnsMessage(const char* text) {
    LinkedRetourLookupResult result;
    result.message = QString::fromUtf8(text);
    return result;
}

template <typename T> QList<T> returnsList(const std::vector<T>& values) {
    return QList<T>(values.begin(), values.end());
}

// Access whose database or store is null counts as no main register here, and the callers then go
// on to the HTTP client.
bool usableReturnsHub(const std::optional<HubStoreAccess>& access) {
    return access && access->database && access->store;
}

// The text of a failed step: the state error's own text, else none.
std::optional<QString> stateErrorText(const TaskOutcome<QString>& outcome) {
    // Only a state error carries text meant for the operator. For other failures the caller logs
    // the error and shows a general text instead.
    if (!outcome.holds<PosShellStateError>())
        return std::nullopt;
    // Rethrowing is how the typed error is reached, and `text` is declared outside the try block
    // so that it outlives the handler.
    QString text;
    try {
        outcome.rethrow();
    } catch (const PosShellStateError& error) {
        text = error.message();
    }
    return text;
}

// The local sales that match the term under any of the pairs, each once.
std::vector<SaleEntry> matchingLocalSales(AppDatabase& database,
                                          const std::vector<std::pair<QString, QString>>& pairs,
                                          const BonnummerZoekterm& term) {
    // Matches are kept in the order of the pairs. `seen` spans all pairs, so a sale that two of
    // them return is offered once.
    SalesRepository sales(database);
    std::vector<SaleEntry> kept;
    QSet<QString> seen;
    for (const auto& [locationId, tenantId] : pairs)
        for (SaleEntry& sale : sales.listByReceiptNumber(tenantId, locationId, term.nummer)) {
            if (!isLinkedRetourTreffer(sale, term) || seen.contains(sale.id))
                continue;
            // The id is recorded before the sale is moved from, because the move may leave it
            // without its id.
            seen.insert(sale.id);
            kept.push_back(std::move(sale));
        }
    return kept;
}

// Carries everything one database job read back to the event loop. When `sale` is empty the other
// members are empty as well.
struct ReturnsLocalSale {
    std::optional<SaleEntry> sale;
    std::vector<SaleLineEntry> lines;
    std::vector<SalePaymentEntry> payments;
    QHash<QString, double> returned; // line key each earlier return named → quantity returned
};

// What the booking needs to know before it claims: the over-return message and a card refund of these
// lines that is not booked yet. A kept refund whose return sale exists was booked after all: it is dropped.
struct ReturnsPrecheck {
    std::optional<QString> melding;
    std::optional<LinkedRetourTerugstorting> terugstorting;
    // Another selection of the sale has a card refund not booked yet.
    bool andereTerugstorting = false;
};

// Looks first for a refund record of exactly these lines, then for one of other lines of the same
// sale, and finally checks the quantities. `soldLines` is set for a receipt of another register;
// for an own receipt it is empty.
ReturnsPrecheck returnsPrecheck(AppDatabase& database, const QString& saleId,
                                const std::vector<LinkedRetourLineInput>& lines,
                                const std::optional<std::vector<SaleLineEntry>>& soldLines,
                                const QString& sleutel) {
    ReturnsPrecheck check;
    SalesRepository sales(database);
    PosLocalKvRepository kv(database);
    if (const std::optional<QString> text = kv.getString(sleutel)) {
        check.terugstorting = LinkedRetourTerugstorting::fromText(*text);
        // The record outlives its booking when the program stops between the two, or when the
        // later clean-up fails. Left in place, it would make a new return of the same lines look
        // as if its money had already gone back.
        if (check.terugstorting && sales.findById(check.terugstorting->retourSaleId)) {
            kv.setString(sleutel, std::nullopt);
            check.terugstorting.reset();
        }
    }
    // Asked only without a usable record under the own key, since that record shares the prefix
    // and would count itself. A text under the own key that cannot be read is counted here too, so
    // the return is then refused rather than refunded again.
    if (!check.terugstorting) {
        const QString prefix = linkedRetourTerugstortingVoorvoegsel(saleId);
        // Compares the start of the key with substr instead of LIKE, because the prefix contains
        // an underscore, which LIKE would treat as a wildcard.
        check.andereTerugstorting = database.connection()
                                        .queryScalar<qint64>("SELECT COUNT(*) FROM pos_local_kv WHERE "
                                                             "substr(key, 1, ?) = ?",
                                                             static_cast<qint64>(prefix.size()), prefix)
                                        .value_or(0) > 0;
    }
    check.melding = retourBovenVerkochtMelding(saleId, lines, sales, soldLines);
    return check;
}

} // namespace pos_shell_controller_returns_detail

using namespace pos_shell_controller_returns_detail;

// ---- finding the sale ----

std::vector<std::pair<QString, QString>> PosShellController::_eigenBoekIdParen() const {
    // Each pair holds the location first and the tenant second, the reverse of the argument order
    // that listByReceiptNumber and the translation take. The register's own ids come first.
    std::vector<std::pair<QString, QString>> pairs{{_deps.locationId, _deps.tenantId}};
    // An extra register's sales since its join are booked under the business's ids. The root loads the
    // translation before any other database job, so it has loaded by the time a return is looked up.
    if (_deps.satelliteIds && _deps.satelliteIds->isLoaded()) {
        const TranslatedIds translated = _deps.satelliteIds->vertaal(_deps.tenantId, _deps.locationId);
        // Identical ids would only run the same query a second time.
        if (translated.tenantId != _deps.tenantId || translated.locationId != _deps.locationId)
            pairs.emplace_back(translated.locationId, translated.tenantId);
    }
    return pairs;
}

QString PosShellController::_netwerkKassaNaam(const Json& bon) const {
    return netwerkBonKassaLabel(NetwerkBon(bon, _clock));
}

QCoro::Task<std::optional<std::vector<Json>>>
PosShellController::_netwerkBonnenZoeken(qint64 nummer, std::optional<qint64> kassanummerArgument) {
    // No value and an empty list mean different things here. No value says the main register could
    // not be asked; an empty list says it was asked and knows no such receipt. The not-found text
    // of the lookup depends on that difference.
    const std::optional<qint64> kassanummer = kassanummerArgument;
    const std::optional<HubStoreAccess> hub =
        _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;
    // The main register answers from its own service. If that service is missing there is no
    // answer; the HTTP client is not tried as a second way.
    if (usableReturnsHub(hub)) {
        const std::optional<RetourOpHoofdkassaDiensten> diensten =
            _retourOpHoofdkassa ? _retourOpHoofdkassa() : std::nullopt;
        if (!diensten || !diensten->zoek)
            co_return std::nullopt;
        auto searching = diensten->zoek(nummer, kassanummer);
        // Not guarded here, and no member is used after this await; _zoekBonVoorLinkedRetour
        // guards the search as a whole.
        std::vector<Json> found = co_await searching;
        co_return found;
    }
    const std::shared_ptr<VenquilHubHttpClient> client =
        _readers.hubHttpClient ? _readers.hubHttpClient() : nullptr;
    if (!client)
        co_return std::nullopt;
    auto asking = client->retourBonnenZoeken(kassanummer, nummer);
    std::optional<std::vector<Json>> found = co_await asking;
    co_return found;
}

// Outer shell of the search: an exception from any step, local or network, ends as a log line and
// the general "try again" text instead of reaching the screen.
QCoro::Task<LinkedRetourLookupResult> PosShellController::lookupSaleForLinkedRetour(QString textArgument) {
    const QString text = textArgument;
    auto looking = asOutcome([&] { return _zoekBonVoorLinkedRetour(text); });
    TaskOutcome<LinkedRetourLookupResult> found = co_await guard(this, looking);
    if (!found) {
        logReturns(QStringLiteral("bon zoeken mislukt: ") + found.errorMessage());
        co_return returnsMessage(LinkedRetourTeksten::kFoutBijOphalen);
    }
    co_return std::move(found).value();
}

// Searches this register first and the location second, then merges both into one candidate list.
// Along the way it fills `_netwerkBonnen` and `_eigenBonnenTerug`, which loading a receipt reads
// afterwards; booking reads the first as well. Both methods therefore work on the outcome of the
// latest search.
QCoro::Task<LinkedRetourLookupResult> PosShellController::_zoekBonVoorLinkedRetour(QString textArgument) {
    const std::optional<BonnummerZoekterm> term = BonnummerZoekterm::lees(textArgument);
    if (!term)
        co_return returnsMessage(LinkedRetourTeksten::kTypHint);

    const std::vector<std::pair<QString, QString>> pairs = _eigenBoekIdParen();
    const BonnummerZoekterm zoekterm = *term;
    auto searchingLocally = _deps.database.run(
        [pairs, zoekterm](AppDatabase& d) { return matchingLocalSales(d, pairs, zoekterm); });
    const std::vector<SaleEntry> local = co_await guard(this, searchingLocally);

    auto searchingNetwork = _netwerkBonnenZoeken(zoekterm.nummer, zoekterm.kassanummer);
    const std::optional<std::vector<Json>> network = co_await guard(this, searchingNetwork);

    QSet<QString> localIds;
    for (const SaleEntry& sale : local)
        localIds.insert(sale.id);
    // Cleared only after both searches are done. No await lies between here and the end of the
    // refill, so other work on the event loop cannot find the maps half filled. When the main
    // register gave no answer they stay empty, and receipts of an earlier search do not linger.
    _netwerkBonnen.clear();
    _eigenBonnenTerug.clear();
    if (network)
        for (const Json& bon : *network) {
            const NetwerkBon receipt(bon, _clock);
            const QString saleId = receipt.saleId();
            // The sale id is the key of both maps and the id the operator's choice comes back
            // with, so a receipt without one cannot be offered.
            if (saleId.isEmpty())
                continue;
            // A receipt of this register: its own copy stands, with what other registers took back of it.
            if (localIds.contains(saleId))
                _eigenBonnenTerug.insert_or_assign(saleId, receipt.alTerug());
            else
                _netwerkBonnen.insert_or_assign(saleId, bon);
        }

    QList<LinkedRetourKandidaat> candidates;
    for (const SaleEntry& sale : local)
        candidates.append(LinkedRetourKandidaat{sale.id, bonnummerVan(sale),
                                                QString::fromUtf8(LinkedRetourTeksten::kDezeKassa),
                                                sale.createdAt, sale.totalCents});
    for (const auto& [saleId, bon] : _netwerkBonnen)
        candidates.append(netwerkKandidaat(bon, _netwerkKassaNaam(bon)));
    sorteerLinkedRetourKandidaten(candidates);

    // A single match is opened at once. With more, the result carries just the candidates, and the
    // chosen sale id returns through kiesBonVoorLinkedRetour.
    if (candidates.size() == 1) {
        auto loading = _laadBonVoorLinkedRetour(candidates.front().saleId);
        LinkedRetourLookupResult result = co_await loading;
        co_return result;
    }
    if (candidates.size() > 1) {
        LinkedRetourLookupResult result;
        result.candidates = candidates;
        co_return result;
    }
    // The longer text is for an extra register that got no answer: the receipt may exist on
    // another register. On the main register itself, on a register without one, or after an empty
    // answer, the plain not-found text applies.
    const bool usesMain = _readers.usesMainRegister && _readers.usesMainRegister();
    const bool isMain = _readers.hubStateStore && _readers.hubStateStore().has_value();
    co_return returnsMessage(!network && usesMain && !isMain
                                 ? LinkedRetourTeksten::kNietGevondenZonderHoofdkassa
                                 : LinkedRetourTeksten::kNietGevonden);
}

// Expects an id from the candidates of the latest search. A receipt of another register is found
// through the map that search filled; after a newer search without it, the id is looked up in the
// local database instead.
QCoro::Task<LinkedRetourLookupResult> PosShellController::kiesBonVoorLinkedRetour(QString saleIdArgument) {
    const QString saleId = saleIdArgument;
    auto loading = asOutcome([&] { return _laadBonVoorLinkedRetour(saleId); });
    TaskOutcome<LinkedRetourLookupResult> loaded = co_await guard(this, loading);
    if (!loaded) {
        logReturns(QStringLiteral("bon %1 laden mislukt: %2").arg(saleId, loaded.errorMessage()));
        co_return returnsMessage(LinkedRetourTeksten::kFoutBijOphalen);
    }
    co_return std::move(loaded).value();
}

// Builds the same result from one of two sources: the main register's copy for a receipt of
// another register, or this register's database for its own. The network map is tried first and
// needs no database job.
QCoro::Task<LinkedRetourLookupResult> PosShellController::_laadBonVoorLinkedRetour(QString saleIdArgument) {
    const QString saleId = saleIdArgument;
    LinkedRetourLookupResult result;
    // The same condition the refund itself meets: without the portal's API a card refund is refused.
    result.cardRefundAvailable = !_deps.emailConfig.baseUrl.trimmed().isEmpty();
    if (const auto it = _netwerkBonnen.find(saleId); it != _netwerkBonnen.end()) {
        const Json bon = it->second;
        const NetwerkBon receipt(bon, _clock);
        result.sale = receipt.alsVerkoop(_deps.locationId, _deps.tenantId);
        result.saleLines = returnsList(receipt.alsRegels());
        result.salePayments = returnsList(receipt.alsBetalingen());
        // For another register's receipt a card refund depends on the payment service's order id
        // being on the copy, because this path does not read local payment attempts.
        result.cardRefundPossible = receipt.mspOrderId().has_value();
        result.otherRegisterName = _netwerkKassaNaam(bon);
        for (const auto& [lineKey, quantity] : receipt.alTerug())
            result.returnedQuantities.insert(lineKey, quantity);
        co_return result;
    }

    const auto counted = _eigenBonnenTerug.find(saleId);
    // Copied before the database read is awaited: a new search may clear the map in the meantime,
    // which would leave the iterator dangling.
    const std::map<QString, double> elders =
        counted == _eigenBonnenTerug.end() ? std::map<QString, double>{} : counted->second;
    auto reading = _deps.database.run([saleId](AppDatabase& d) {
        ReturnsLocalSale found;
        SalesRepository sales(d);
        found.sale = sales.findById(saleId);
        if (found.sale) {
            found.lines = sales.listSaleLines(saleId);
            found.payments = sales.listSalePayments(saleId);
            // Earlier returns are added up under the line key they named. The absolute value makes
            // the sign of the stored quantity irrelevant: returns of -1 and -2 give 3. Quantities
            // that are not finite are skipped, as one of them would spoil the whole sum.
            for (const SaleLineEntry& line : eerdereRetourRegels(sales, saleId))
                if (std::isfinite(line.quantity))
                    found.returned[line.sourceOrderLineId] += std::abs(line.quantity);
        }
        return found;
    });
    const ReturnsLocalSale found = co_await guard(this, reading);
    if (!found.sale)
        co_return returnsMessage(LinkedRetourTeksten::kNietGevonden);
    // The status is tested before the type, so a return that is not finalized gets the "not
    // finalized" text.
    if (found.sale->status != QLatin1String("finalized"))
        co_return returnsMessage(LinkedRetourTeksten::kNietGefinaliseerd);
    if (found.sale->saleType == SaleType::linked_retour)
        co_return returnsMessage(LinkedRetourTeksten::kZelfRetour);

    const QList<SalePaymentEntry> payments = returnsList(found.payments);
    auto deciding = terugbetaalwijzeVoor(*found.sale, payments);
    const PosTerugbetaalwijze refund = co_await guard(this, deciding);
    result.sale = found.sale;
    result.saleLines = returnsList(found.lines);
    result.salePayments = payments;
    // Follows from the proposed refund method: true when a booked electronic payment and a
    // completed card attempt both exist.
    result.cardRefundPossible = refund.provider == QLatin1String(kReturnsMspProvider);
    // Joins the local count with what the main register reported during the search. Without an
    // entry from that search `elders` is empty and the local returns alone decide.
    result.returnedQuantities = eigenBonTerug(found.lines, found.returned, elders);
    co_return result;
}

QCoro::Task<PosTerugbetaalwijze>
PosShellController::terugbetaalwijzeVoor(SaleEntry saleArgument, QList<SalePaymentEntry> paymentsArgument) {
    const QString orderId = saleArgument.orderId;
    const std::vector<SalePaymentEntry> payments(paymentsArgument.begin(), paymentsArgument.end());
    auto deciding = _deps.database.run([orderId, payments](AppDatabase& d) {
        bool completedCard = false;
        // A failed read of the card attempts does not stop the return. It counts as no completed
        // attempt, so an electronic payment is then proposed as a refund by hand on the terminal.
        try {
            completedCard = !PaymentAttemptRepository(d)
                                 .findCompletedByOrderId(orderId, QString::fromLatin1(kReturnsMspProvider))
                                 .empty();
        } catch (const std::exception& error) {
            logReturns(QStringLiteral("pinbetalingen van order %1 niet gelezen: %2")
                           .arg(orderId, QString::fromUtf8(error.what())));
        }
        PaymentMethodRepository methods(d);
        return kiesTerugbetaalwijze(payments, completedCard, [&methods](const QString& methodId) {
            // These two ids count as electronic without a lookup, so they work even when the
            // method is not in the table. Other ids need a stored method whose behavior is
            // "electronic"; an unknown id is not electronic.
            if (methodId == QLatin1String("card") || methodId == QLatin1String("pin"))
                return true;
            const std::optional<PaymentMethodEntry> method = methods.findById(methodId);
            return method && method->behavior == QLatin1String("electronic");
        });
    });
    const PosTerugbetaalwijze refund = co_await deciding;
    co_return refund;
}

QCoro::Task<QString> PosShellController::betaalwijzenVan(QList<SalePaymentEntry> paymentsArgument) {
    const std::vector<SalePaymentEntry> payments(paymentsArgument.begin(), paymentsArgument.end());
    auto describing = _deps.database.run([payments](AppDatabase& d) {
        PaymentMethodRepository methods(d);
        // The namespace has to be written out: inside the class the plain name finds this member
        // function and hides the free one.
        return venquil::betaalwijzenVan(
            payments, [&methods](const QString& methodId) -> std::optional<QString> {
                const std::optional<PaymentMethodEntry> method = methods.findById(methodId);
                return method ? std::optional<QString>(method->name) : std::nullopt;
            });
    });
    const QString text = co_await describing;
    co_return text;
}

QString PosShellController::bonnummerVan(const SaleEntry& sale) const {
    return BonnummerVanVerkoop::bonnummer(sale).value_or(QString());
}

// ---- booking the return ----

QCoro::Task<std::optional<QString>> PosShellController::executeLinkedRetour(
    SaleEntry saleArgument, QString refundPaymentMethodIdArgument, QString refundProviderArgument,
    QList<LinkedRetourLineInput> linesArgument, std::optional<QString> reasonArgument) {
    // Returns no value when the return is booked, otherwise the text for the operator. The order
    // is check, claim, card refund, keep the refund record, book, report. A failure after the
    // claim but before a successful card refund releases the claim again; once money is back on
    // the card, the claim and the record stay so that a retry can finish the booking.
    const SaleEntry sale = saleArgument;
    const QList<LinkedRetourLineInput> lineList = linesArgument;
    const std::vector<LinkedRetourLineInput> lines(lineList.begin(), lineList.end());
    const std::optional<QString> reason = reasonArgument;
    if (lines.empty())
        co_return QString::fromUtf8(LinkedRetourTeksten::kSelecteerArtikel);

    // A receipt of another register: the main register's copy stands for the sold lines.
    std::optional<Json> netwerkBon;
    // Copied out of the map because several awaits follow, during which a new search may replace
    // its contents. A receipt that is absent here is treated as this register's own.
    if (const auto it = _netwerkBonnen.find(sale.id); it != _netwerkBonnen.end())
        netwerkBon = it->second;
    const bool andereKassa = netwerkBon.has_value();
    std::optional<std::vector<SaleLineEntry>> soldLines;
    if (netwerkBon)
        soldLines = NetwerkBon(*netwerkBon, _clock).alsRegels();

    // Depends on the sale and the selected lines alone, so a retry with the same selection finds
    // the record of the first attempt.
    const QString sleutel = linkedRetourTerugstortingSleutel(sale.id, lines);
    auto checking = _deps.database.run([saleId = sale.id, lines, soldLines, sleutel](AppDatabase& d) {
        return returnsPrecheck(d, saleId, lines, soldLines, sleutel);
    });
    const ReturnsPrecheck check = co_await guard(this, checking);
    if (check.melding)
        co_return check.melding;
    // Money of this receipt went back to the card without a booked return: another selection could pay
    // the same articles back twice.
    if (check.andereTerugstorting)
        co_return QString::fromUtf8(kLinkedRetourAndereTerugstorting);

    // A card refund made for these lines before and not booked yet is booked now, under its own return
    // sale id and on the card, whatever refund the operator chose this time: it is never made twice.
    const std::optional<LinkedRetourTerugstorting> eerder = check.terugstorting;
    // A retry takes over the earlier return sale id, so its claim and booking name the same return
    // as the first attempt. Otherwise a new id is drawn before the claim, which has to carry it.
    const QString retourSaleId = eerder ? eerder->retourSaleId : _newId();

    auto claiming = _retourClaimen(sale.id, lineList, retourSaleId);
    const std::optional<RetourClaimUitkomst> claim = co_await guard(this, claiming);
    // There are three outcomes: accepted, refused with a message, or no answer at all. This branch
    // handles the refusal; when the card was already refunded, the text tells the operator so.
    if (claim && !claim->ok()) {
        if (eerder)
            co_return *claim->melding +
                QStringLiteral(" Let op: het geld van deze retour is al teruggestort op de pas.");
        co_return claim->melding;
    }
    // Without an answer an own receipt can still be returned, so this register keeps working when
    // the main register is away. For a receipt of another register the claim is required, as
    // returns made elsewhere are not known here.
    if (!claim && andereKassa)
        co_return QString::fromUtf8(LinkedRetourTeksten::kHoofdkassaOnbereikbaar);

    const QString paymentMethodId = eerder ? eerder->paymentMethodId : refundPaymentMethodIdArgument;
    const QString provider = eerder ? QString::fromLatin1(kReturnsMspProvider) : refundProviderArgument;
    const bool kaart = provider == QLatin1String(kReturnsMspProvider);
    std::optional<LinkedRetourTerugstorting> terugstorting = eerder;

    // Skipped when an earlier attempt already refunded these lines. Each early exit inside the
    // block first releases the claim, so that the quantities do not stay reserved for a return
    // that will not happen.
    if (kaart && !terugstorting) {
        const QString baseUrl = _deps.emailConfig.baseUrl.trimmed();
        if (baseUrl.isEmpty()) {
            auto releasing = _retourVrijgeven(retourSaleId);
            co_await guard(this, releasing);
            co_return QString::fromUtf8(LinkedRetourTeksten::kGeenKassaApi);
        }
        // The sale's order id is the fallback. The payment service may know the payment under
        // another id, which comes from the main register's copy or from the first completed card
        // attempt.
        QString mspOrderId = sale.orderId;
        if (andereKassa) {
            mspOrderId = NetwerkBon(*netwerkBon, _clock).mspOrderId().value_or(sale.orderId);
        } else {
            auto reading = _deps.database.run([orderId = sale.orderId](AppDatabase& d) {
                return PaymentAttemptRepository(d).findCompletedByOrderId(
                    orderId, QString::fromLatin1(kReturnsMspProvider));
            });
            const std::vector<PaymentAttemptEntry> attempts = co_await guard(this, reading);
            // Checked again although the lookup proposed the method, because the provider arrives
            // here as an argument and need not match what is stored.
            if (attempts.empty()) {
                auto releasing = _retourVrijgeven(retourSaleId);
                co_await guard(this, releasing);
                co_return QString::fromUtf8(LinkedRetourTeksten::kGeenPinBetaling);
            }
            mspOrderId = posReadMspMerchantOrderId(attempts.front().externalReference).value_or(sale.orderId);
        }
        const qint64 amountCents = linkedRetourTerugTeBetalenCents(lines);
        const QString description = QStringLiteral("Retour bon ") +
                                    (sale.receiptNumber ? QString::number(*sale.receiptNumber) : QString());
        auto refunder = std::make_shared<MultisafepayCloudPaymentProvider>(
            _deps.database, PosDeviceIdentity{_deps.tenantId, _deps.locationId, _deps.deviceId}, baseUrl,
            *_deps.network);
        auto refunding = refunder->startRefund(amountCents, description, mspOrderId);
        const MspRefundResult refund = co_await guard(this, refunding);
        if (refund.errorCode) {
            auto releasing = _retourVrijgeven(retourSaleId);
            co_await guard(this, releasing);
            co_return pinTerugboekingMelding(*refund.errorCode, refund.errorDetail);
        }
        terugstorting = LinkedRetourTerugstorting{retourSaleId, paymentMethodId, amountCents, mspOrderId,
                                                  refund.refundTransactionId};
        // Kept before the booking, so that neither a refused booking nor a stop of the program loses it.
        auto keeping =
            asOutcome(_deps.database.run([sleutel, text = terugstorting->toText()](AppDatabase& d) {
                PosLocalKvRepository(d).setString(sleutel, text);
            }));
        const TaskOutcome<void> kept = co_await guard(this, keeping);
        // A failed write is logged and the booking goes on: the money is already back on the card,
        // so the return still has to be booked.
        if (!kept)
            logReturns(QStringLiteral("terugstorting van retour %1 niet bewaard: %2")
                           .arg(retourSaleId, kept.errorMessage()));
    }

    ExecuteLinkedRetourCommand command;
    command.metadata = _metadata();
    command.tipCents = 0;
    command.cashierDisplayName = _readers.actorDisplayName ? _readers.actorDisplayName() : QString();
    command.deviceLabel = _deps.deviceLabel;
    command.retourSaleId = retourSaleId;
    command.originSaleId = sale.id;
    command.originReceiptNumber = sale.receiptNumber.value_or(0);
    command.originReceiptSeries = sale.receiptSeries;
    command.originDeviceNumber = sale.deviceNumber;
    // The local search found no copy of this sale, so the command brings along the sale and its
    // sold lines. For an own receipt both stay unset.
    if (andereKassa) {
        command.originSale = sale;
        command.soldLines = soldLines;
    }
    if (!sale.orderId.isEmpty())
        command.orderId = sale.orderId;
    command.tenantId = _deps.tenantId;
    command.locationId = _deps.locationId;
    command.lines = lines;
    command.paymentMethodId = paymentMethodId;
    command.paymentProvider = provider;
    command.currencyCode = QStringLiteral("EUR");
    // Holds for a refund made just now and for one taken over from an earlier attempt, so the
    // booking names the actual card refund either way.
    if (kaart && terugstorting) {
        command.mspMerchantOrderId = terugstorting->mspOrderId;
        command.mspRefundTransactionId = terugstorting->refundTransactionId;
    }
    command.retourReason = reason;

    // Caught as an outcome because a failed booking still needs work: an audit event when the card
    // was refunded, or the release of the claim when it was not.
    auto booking = asOutcome(_runLinkedRetourCommand(std::move(command)));
    const TaskOutcome<QString> booked = co_await guard(this, booking);
    if (!booked) {
        const std::optional<QString> stateText = stateErrorText(booked);
        if (!stateText)
            logReturns(QStringLiteral("retour %1 niet geboekt: %2").arg(retourSaleId, booked.errorMessage()));
        const QString errorText = stateText.value_or(QString::fromUtf8(LinkedRetourTeksten::kOnverwacht));
        if (kaart && terugstorting) {
            // The money is back on the card: the claim stays, the refund is audited and kept for the retry.
            AuditEvent event;
            event.id = _newId();
            event.type = QStringLiteral("linked_retour.refund_unbooked");
            event.occurredAt = _now();
            event.actorId = _actorUserId();
            event.payload = Json{{"saleId", sale.id},
                                 {"retourSaleId", retourSaleId},
                                 {"amountCents", terugstorting->amountCents},
                                 {"mspOrderId", terugstorting->mspOrderId},
                                 {"paymentMethodId", paymentMethodId},
                                 {"error", stateText.value_or(booked.errorMessage())}};
            // Written as an explicit null when there is no id, so the key is present in each of
            // these events, unlike in the stored refund record.
            event.payload["refundTransactionId"] = terugstorting->refundTransactionId
                                                       ? Json(*terugstorting->refundTransactionId)
                                                       : Json(nullptr);
            auto auditing =
                asOutcome(_deps.database.run([event](AppDatabase& d) { AuditRepository(d).append(event); }));
            const TaskOutcome<void> audited = co_await guard(this, auditing);
            if (!audited)
                logReturns(QStringLiteral("niet geboekte terugstorting van retour %1 niet vastgelegd: %2")
                               .arg(retourSaleId, audited.errorMessage()));
            co_return linkedRetourNietGeboektMelding(errorText);
        }
        // Reached only when the refund does not go through the payment service, since a card
        // refund has its record set by now. Releasing the claim frees the quantities, and the next
        // attempt starts with a new return sale id.
        auto releasing = _retourVrijgeven(retourSaleId);
        co_await releasing;
        co_return errorText;
    }

    // Reported to the main register as a sale is, so every register's journal and the location's closeout
    // count it (a push over the LAN is not waited for).
    auto reporting = _meldRetourAanBijHoofdkassa(booked.value());
    co_await guard(this, reporting);
    // Removed only after the booking succeeded. If the removal fails, the next check of the same
    // lines finds the booked return sale and drops the record then.
    if (kaart) {
        auto forgetting = asOutcome(_deps.database.run(
            [sleutel](AppDatabase& d) { PosLocalKvRepository(d).setString(sleutel, std::nullopt); }));
        const TaskOutcome<void> forgotten = co_await guard(this, forgetting);
        if (!forgotten)
            logReturns(QStringLiteral("geboekte terugstorting van retour %1 niet opgeruimd: %2")
                           .arg(retourSaleId, forgotten.errorMessage()));
    }
    // A refund by hand on the terminal also comes through here; whether the drawer opens is
    // decided from the payment method.
    if (!kaart) {
        auto opening = _openLadeNaRetour(paymentMethodId);
        co_await guard(this, opening);
    }
    _setFeedback(QStringLiteral("Retour bon ") + bonnummerVan(sale) +
                     (kaart ? QStringLiteral(" verwerkt; teruggestort op de pas waarmee betaald is.")
                            : QStringLiteral(" verwerkt.")),
                 false);
    co_return std::nullopt;
}

QCoro::Task<void> PosShellController::_openLadeNaRetour(QString refundPaymentMethodIdArgument) {
    // The drawer rule works on payment attempts, so the refund is presented as one completed
    // attempt with just the method and status filled in.
    PosPaymentAttemptView refund;
    refund.paymentMethodId = refundPaymentMethodIdArgument;
    refund.status = QStringLiteral("completed");
    auto deciding = _betaalwijzeOpentLade({refund});
    const bool opens = co_await guard(this, deciding);
    if (!opens || !_deps.cashDrawerKick)
        co_return;
    // Not awaited, as after a sale: failures are logged, a withdrawn pulse is told to the operator.
    _kickDrawerAndReport();
}

QCoro::Task<std::optional<RetourClaimUitkomst>>
PosShellController::_retourClaimen(QString saleId, QList<LinkedRetourLineInput> linesArgument,
                                   QString retourSaleId) {
    // Asks the main register to reserve the quantities for this return. No value means that it
    // could not be asked or did not answer, which the caller treats differently from a refusal.
    const std::vector<LinkedRetourLineInput> lines(linesArgument.begin(), linesArgument.end());
    const Json request{{"originSaleId", saleId},
                       {"retourSaleId", retourSaleId},
                       {"deviceId", _deps.deviceId},
                       {"regels", linkedRetourClaimRegels(lines)}};
    const std::optional<HubStoreAccess> hub =
        _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;
    if (usableReturnsHub(hub)) {
        const std::optional<RetourOpHoofdkassaDiensten> diensten =
            _retourOpHoofdkassa ? _retourOpHoofdkassa() : std::nullopt;
        if (!diensten || !diensten->claim)
            co_return std::nullopt;
        auto claiming = asOutcome(diensten->claim(request));
        const TaskOutcome<Json> answer = co_await guard(this, claiming);
        // A claim that throws is logged and counts as no answer, so an own receipt can still be
        // returned.
        if (!answer) {
            logReturns(
                QStringLiteral("claim van retour %1 mislukt: %2").arg(retourSaleId, answer.errorMessage()));
            co_return std::nullopt;
        }
        co_return RetourClaimUitkomst::fromJson(answer.value());
    }
    const std::shared_ptr<VenquilHubHttpClient> client =
        _readers.hubHttpClient ? _readers.hubHttpClient() : nullptr;
    if (!client)
        co_return std::nullopt;
    auto asking = asOutcome(client->retourClaimen(request));
    const TaskOutcome<std::optional<Json>> answer = co_await guard(this, asking);
    // Two layers are tested: the call itself may have failed, or it may have finished without an
    // answer from the main register.
    if (!answer || !answer.value())
        co_return std::nullopt;
    co_return RetourClaimUitkomst::fromJson(*answer.value());
}

// Gives back a claim as far as possible. Nothing is reported to the caller, which returns its own
// text for the operator whether or not the release succeeded.
QCoro::Task<void> PosShellController::_retourVrijgeven(QString retourSaleIdArgument) {
    const QString retourSaleId = retourSaleIdArgument;
    const std::optional<HubStoreAccess> hub =
        _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;
    if (usableReturnsHub(hub)) {
        const std::optional<RetourOpHoofdkassaDiensten> diensten =
            _retourOpHoofdkassa ? _retourOpHoofdkassa() : std::nullopt;
        if (!diensten || !diensten->vrijgeven)
            co_return;
        auto releasing = asOutcome(diensten->vrijgeven(retourSaleId));
        const TaskOutcome<void> released = co_await guard(this, releasing);
        if (!released)
            logReturns(QStringLiteral("claim van retour %1 niet vrijgegeven: %2")
                           .arg(retourSaleId, released.errorMessage()));
        co_return;
    }
    const std::shared_ptr<VenquilHubHttpClient> client =
        _readers.hubHttpClient ? _readers.hubHttpClient() : nullptr;
    if (!client)
        co_return;
    // The outcome wrapper keeps a network error from replacing the message the caller is about to
    // return. The await needs no guard, as nothing follows it.
    auto releasing = asOutcome(client->retourVrijgeven(retourSaleId));
    co_await releasing;
}

QCoro::Task<QString> PosShellController::_runLinkedRetourCommand(ExecuteLinkedRetourCommand command) {
    // Made here on the event loop, because the sources hold the values of this moment. The job
    // captures the shared pointer, so they stay alive until the worker is done; the one object
    // fills two collaborator slots below.
    const std::shared_ptr<PosShellNumberSources> sources = _numberSources();
    const bool cashManagement = _readers.cashManagementEnabled && _readers.cashManagementEnabled();
    PosShellDependencies& deps = _deps;
    IdSource& ids = _ids;
    auto running = pos_shell_commands::runCommand(
        _deps, std::move(command), [&deps, &ids, sources, cashManagement](AppDatabase& d) {
            return ExecuteLinkedRetourCommandExecutor(
                d,
                LinkedRetourCollaborators{*deps.fiscalJournal, *sources, *sources, *deps.voorraadBoeking,
                                          &deps.printEvents, nullptr, cashManagement},
                ids);
        });
    // Awaited without a guard because no member is used afterwards; executeLinkedRetour guards the
    // whole run and turns an exception into an outcome.
    const QString retourSaleId = co_await running;
    co_return retourSaleId;
}

} // namespace venquil
