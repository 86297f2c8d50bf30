/*
 * Turns an accepted webshop order into a counter ticket, kitchen tickets and, when it is prepaid,
 * a finalized sale, and undoes the last two when the order is cancelled. The steps are coroutines
 * that do their database work in jobs and announce print documents after the job that stored them.
 * Progress is kept as marks in the local key-value store under a prefix plus the online order id,
 * so a repeated handling skips what is already done. An in-memory set of busy ids keeps the
 * accepting and the cancelling entry point from working on the same order at once. Failures mostly
 * become an audit event and a Dutch sentence for the cashier.
 */
#include "app/online/online_bestelling_verwerking.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/receipts/pos_shell_number_sources.h"
#include "app/pos_shell/service_mode_rules.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/domain/sales/bonnummer.h"
#include "core/domain/validation/product_role_validator.h"
#include "core/json/qt_json.h"
#include "core/online/online_booking_rules.h"
#include "core/online/online_order_ticket.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/runtime/shared_mark.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/printing/kds_forwarding_order_ticket_service.h"
#include "core/use_cases/printing/order_ticket_documents.h"
#include "core/use_cases/returns/retour_op_hoofdkassa.h"
#include "core/use_cases/sales/finalize/finalize_sale_command.h"
#include "core/use_cases/sales/orders/add_option_line_command.h"
#include "core/use_cases/sales/orders/add_product_to_order_command.h"
#include "core/use_cases/sales/orders/attached_line_commands.h"
#include "core/use_cases/sales/orders/create_order_command.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "core/use_cases/sales/parked/park_resume_cancel_commands.h"
#include "core/use_cases/sales/returns/linked_retour_command.h"
#include "core/use_cases/sales/returns/linked_retour_helpers.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "services/printing/print_event_publisher.h"
#include "services/runtime/task_outcome.h"

#include <QHash>

#include <cstdlib>
#include <map>
#include <utility>

namespace venquil {

namespace online_bestelling_verwerking_detail {

// The two halves around a reason, which is why a reason has to read as the middle of a sentence
// and carry no full stop of its own.
constexpr const char* kNietGeboektBegin = "Niet als verkoop geboekt: ";
constexpr const char* kNietGeboektEind = ". De omzet staat wel in de portal.";

// Wraps the reason in the fixed text. With "een eerdere poging is halverwege gestopt" the result
// is "Niet als verkoop geboekt: een eerdere poging is halverwege gestopt. De omzet staat wel in de
// portal."
QString nietGeboekt(const QString& reden) {
    return QString::fromLatin1(kNietGeboektBegin) + reden + QString::fromLatin1(kNietGeboektEind);
}

// Builds the key of one mark for one online order: the prefix says which step, the id says which
// order. Reading and writing a mark must use the same prefix, or a finished step runs again.
QString sleutel(const char* prefix, const QString& onlineOrderId) {
    return QString::fromLatin1(prefix) + onlineOrderId;
}

// A register without main register: it numbers its receipts itself.
class ZonderHoofdkassa final : public SatelliteWithHubSource, public HubReceiptSequenceSource {
public:
    bool isSatelliteWithHub() override { return false; }
    // No value here, whatever series is asked for, goes together with the false above: there is no
    // hub to take a sequence from.
    std::optional<qint64> hubReceiptSequence(const QString&) override { return std::nullopt; }
};

// One shared instance that lives until the program ends, so the executors built inside database
// jobs can hold a reference to it. It has no state, so sharing it between commands mixes nothing
// up.
ZonderHoofdkassa& zonderHoofdkassa() {
    static ZonderHoofdkassa instance;
    return instance;
}

// Both conditions count: a product that is still active but has a deletion time is treated as
// unknown.
bool isBruikbaarArtikel(const ProductEntry& product) {
    return product.isActive && !product.deletedAt;
}

// Turns an empty id into "no value", so that an empty string does not travel on as if it were the
// id of a tax rate or revenue group.
std::optional<QString> nietLeeg(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The local products the order names, as the booking needs them.
struct ProductKennis {
    QSet<QString> bekend; // exist, active, not deleted
    // Filled together with bekend and info, so the three hold the same ids. The whole entry is
    // kept because boekStappen later needs the role, name, tax rate and revenue group of option
    // products.
    std::map<QString, ProductEntry> producten;
    std::map<QString, OnlineArtikelInfo> info;
    // The subset of bekend whose product type is "deposit"; it is handed to the builder of the
    // kitchen ticket lines.
    QSet<QString> statiegeld;
    // Empty as well when there is a fee but no product matches, so a reader can't tell from this
    // field alone whether a fee was charged.
    std::optional<QString> bezorgArtikelId; // only with a delivery fee
};

// The first active, undeleted product whose trimmed lower-case name, or else SKU, is "bezorgkosten".
std::optional<QString> bezorgkostenArtikelId(AppDatabase& database, const QString& tenantId,
                                             const QString& locationId) {
    // Trimming and lower-casing make " Bezorgkosten " match, but the whole text has to match:
    // "Bezorgkosten avond" does not.
    const auto isBezorgkosten = [](const QString& text) {
        return text.trimmed().toLower() == QLatin1String("bezorgkosten");
    };
    // The oldest product comes first, so with several matches the same one is chosen on each call
    // as long as it stays usable. The high limit is there to have the whole catalogue searched
    // instead of a first page.
    for (const ProductEntry& product : ProductRepository(database).listActive(
             tenantId, locationId, 1'000'000, false, ProductListOrdering::createdAtAscending)) {
        if (!isBruikbaarArtikel(product))
            continue;
        if (isBezorgkosten(product.name) || (product.sku && isBezorgkosten(*product.sku)))
            return product.id;
    }
    return std::nullopt;
}

// Synchronous; call inside a database job.
ProductKennis leesProductKennis(AppDatabase& database, const OnlineOrderDetail& detail,
                                const QString& tenantId, const QString& locationId) {
    // Collects ids without duplicates, first those of the lines and then those of their options,
    // so a product that is ordered twice is looked up once. Line ids are trimmed here, and
    // boekStappen trims them in the same way before it adds the product.
    QStringList ids;
    for (const OnlineOrderLine& line : detail.lines) {
        const QString id = line.productId.trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    for (const QString& id : onlineOptieArtikelIds(detail.lines))
        if (!ids.contains(id))
            ids.append(id);

    ProductKennis kennis;
    ProductRepository products(database);
    for (const QString& id : ids) {
        const std::optional<ProductEntry> product = products.findById(id);
        // An unknown or unusable product is left out without an error. The booking plan receives
        // the set of known ids and can refuse on that ground, while the kitchen ticket can still
        // be made.
        if (!product || !isBruikbaarArtikel(*product))
            continue;
        kennis.bekend.insert(id);
        kennis.producten.emplace(id, *product);
        kennis.info.emplace(
            id, OnlineArtikelInfo{nietLeeg(product->revenueGroupId), nietLeeg(product->taxRateId)});
        if (product->productType == QLatin1String("deposit"))
            kennis.statiegeld.insert(id);
    }
    // The search walks through the product list, so it is skipped when the order has no fee of at
    // least one cent.
    if (detail.deliveryFeeCents >= 1)
        kennis.bezorgArtikelId = bezorgkostenArtikelId(database, tenantId, locationId);
    return kennis;
}

// Stores the counter ticket (document and journal row) of the order, with its mark when asked, in one
// transaction: a failing write leaves neither. The document id, or none without a receipt printer.
std::optional<QString> slaBestelbonOp(AppDatabase& database, ReceiptConfigRepository& receiptConfig,
                                      IdSource& ids, const OnlineOrderDetail& detail, const QString& tenantId,
                                      const QString& locationId, const QDateTime& nu, bool metMarkering) {
    return database.connection().transaction([&]() -> std::optional<QString> {
        // The mark is written before the printer is looked up, so an order handled without a
        // receipt printer is marked too and gets no counter ticket later, when a printer is added.
        // An exception further down rolls the mark back with the rest.
        if (metMarkering)
            PosLocalKvRepository(database).setString(
                sleutel(OnlineBestellingVerwerking::kBestelbonKey, detail.summary.id), jsonUtcTime(nu));
        const std::vector<PrintTargetEntry> targets =
            PrintTargetRepository(database).listByDocumentType(QStringLiteral("receipt"));
        if (targets.empty())
            return std::nullopt;
        const ReceiptConfig config = receiptConfig.loadForDocuments(locationId, tenantId);
        // The first header line of the receipt serves as the shop name; without header lines the
        // name stays empty.
        const QString shopName = config.headerLines.isEmpty() ? QString() : config.headerLines.first();
        const std::optional<QString> logo =
            config.hasHeaderLogo() ? config.headerLogoPath : std::optional<QString>();
        // The payload names the first receipt target, so with several receipt printers one ticket
        // is made and not one for each.
        const Json payload = onlineBestelbonPayload(detail, shopName, logo, targets.front().targetId);
        return enqueuePrintDocument(
            database, ids, {QStringLiteral("online_order_ticket"), detail.summary.id, jsonText(payload), nu});
    });
}

// Why a return failed, for the middle of a sentence: the Dutch text of the state error's message (or of
// any other error), without a closing full stop.
QString terugboekRedenVan(const std::exception_ptr& error, const QString& errorText) {
    QString reden;
    // Rethrowing is the way to get at the type behind an exception_ptr. A state error gives its
    // own message; other exceptions, and a null pointer, leave the reason empty so that the
    // general error text is used below.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const PosShellStateError& refused) {
        reden = posShellFriendlyErrorMessage(refused.message());
    } catch (...) {
    }
    if (reden.isEmpty())
        reden = posShellFriendlyErrorMessage(errorText);
    reden = reden.trimmed();
    // The reason ends up inside a longer sentence, so trailing full stops go one by one: "Geen
    // verbinding..." becomes "Geen verbinding".
    while (reden.endsWith(QLatin1Char('.')))
        reden.chop(1);
    return reden;
}

// Where the booking back starts from: the sale (or, for a correcting return, the sale it corrects) and its
// lines; none when the marked sale is not found.
struct TerugboekBron {
    SaleEntry sale;
    std::vector<SaleLineEntry> lines;
};

std::optional<TerugboekBron> leesTerugboekBron(AppDatabase& database, const QString& verkoopMark) {
    SalesRepository sales(database);
    // The mark holds one of two ids. boekStappen stores the sale id, but boekVerkoop stores the
    // local order id when it finds an order that was finalized without its mark. So the sale id is
    // tried first and the order id second.
    std::optional<SaleEntry> sale = sales.findById(verkoopMark);
    if (!sale)
        sale = sales.findByOrderId(verkoopMark);
    // When the lookup lands on a linked return, the original sale is the one to book back from. If
    // that original can't be found, the return itself remains the source.
    if (sale && sale->saleType == SaleType::linked_retour && sale->correctionOriginSaleId) {
        if (std::optional<SaleEntry> origin = sales.findById(*sale->correctionOriginSaleId))
            sale = std::move(origin);
    }
    if (!sale)
        return std::nullopt;
    return TerugboekBron{*sale, sales.listSaleLines(sale->id)};
}

} // namespace online_bestelling_verwerking_detail

// Adds the kitchen warning to the ordinary cancellation message. When the kitchen could not be
// told there is always a text, even if the ordinary message is empty: for label "W12" it then
// starts with "Bestelling W12 is geannuleerd." and the warning follows. In the other cases the
// ordinary message, or none, is passed on unchanged.
std::optional<QString> onlineAnnuleringTekst(OnlineKeukenAnnulering keuken, const QString& label,
                                             const std::optional<QString>& refundStatus,
                                             const std::optional<OnlineTerugboeking>& terugboeking) {
    const bool gemeld = keuken == OnlineKeukenAnnulering::gemeld;
    std::optional<QString> tekst = onlineAnnuleringMelding(gemeld, label, refundStatus, terugboeking);
    if (keuken != OnlineKeukenAnnulering::mislukt)
        return tekst;
    if (!tekst)
        tekst = QStringLiteral("Bestelling ") + label + QStringLiteral(" is geannuleerd.");
    return *tekst + QStringLiteral(" De annuleringsbon kon niet naar de keuken worden gestuurd: meld de "
                                   "annulering zelf aan de keuken.");
}

// What one handling reads up front and passes to both the kitchen ticket and the booking, so that
// both work from the same product data and the same print policy.
struct OnlineBestellingVerwerking::Context {
    online_bestelling_verwerking_detail::ProductKennis kennis;
    OrderTicketPrintPolicy policy;
};

// A null clock or id source falls back on the system clock and on UUIDs. The option callbacks may
// be left empty; each use below checks that before calling.
OnlineBestellingVerwerking::OnlineBestellingVerwerking(PosShellDependencies& deps,
                                                       PosServiceModeStore& serviceModes,
                                                       OnlineBestellingVerwerkingOpties opties,
                                                       const Clock* clock, IdSource* ids)
    : _deps(deps), _serviceModes(serviceModes), _opties(std::move(opties)),
      _clock(clock ? *clock : SystemClock::instance()), _ids(ids ? *ids : UuidIdSource::instance()) {}

OnlineBestellingVerwerking::~OnlineBestellingVerwerking() = default;

// Claims an order id in the same set the two entry points use. False means that a handling is
// already under way and nothing was added. The method doesn't remove the id itself, so whoever
// gets true also has to see to its release.
bool OnlineBestellingVerwerking::neemBezig(const QString& onlineOrderId) {
    if (_bezig->contains(onlineOrderId))
        return false;
    _bezig->insert(onlineOrderId);
    return true;
}

// Asked again on each call, so a callback may give another answer later. That is why the methods
// below read tenant and location into locals before they start a database job.
QString OnlineBestellingVerwerking::tenantId() const {
    return _opties.tenantId ? _opties.tenantId() : _deps.tenantId;
}

QString OnlineBestellingVerwerking::locationId() const {
    return _opties.locationId ? _opties.locationId() : _deps.locationId;
}

QDateTime OnlineBestellingVerwerking::now() const {
    return _clock.nowUtc();
}

// Metadata for one command, with the creation time replaced by the moment the handling started.
// The commands of one booking thus carry the same time, however long the steps in between take.
CommandMetadata OnlineBestellingVerwerking::metadata(const QDateTime& tijd) const {
    CommandMetadata metadata =
        CommandMetadata::fresh(_clock, _ids, _deps.deviceId, QString::fromLatin1(kActor));
    metadata.createdAt = tijd;
    return metadata;
}

// Appends one audit event from inside a database job. A failed append is caught and logged,
// because the record of a step must not make the step itself fail.
void OnlineBestellingVerwerking::audit(AppDatabase& database, IdSource& ids, const Clock& clock,
                                       const QString& onlineOrderId, const QString& type,
                                       const QString& detail) {
    AuditEvent event;
    event.id = ids.newId();
    event.type = type;
    event.occurredAt = clock.nowUtc();
    event.actorId = QString::fromLatin1(kActor);
    event.payload = Json{{"entityType", "online_order"}, {"entityId", onlineOrderId}, {"detail", detail}};
    const TaskOutcome<void> written = outcomeOf([&] { AuditRepository(database).append(event); });
    if (!written)
        vlog(QStringLiteral("online_order.audit_failed ") + type + QStringLiteral(" ") +
             written.errorMessage());
}

// The same from a coroutine, with a job of its own. audit already catches a failing append; the
// outcome here also covers a job that fails around it, so callers can await this on their error
// paths without losing the result they were about to report.
QCoro::Task<void> OnlineBestellingVerwerking::auditOnline(QString onlineOrderIdArgument, QString typeArgument,
                                                          QString detailArgument) {
    const QString onlineOrderId = onlineOrderIdArgument;
    const QString type = typeArgument;
    const QString detail = detailArgument;
    auto writing = asOutcome(
        _deps.database.run([&ids = _ids, &clock = _clock, onlineOrderId, type, detail](AppDatabase& d) {
            audit(d, ids, clock, onlineOrderId, type, detail);
        }));
    const TaskOutcome<void> written = co_await guard(_lifetime, writing);
    if (!written)
        vlog(QStringLiteral("online_order.audit_failed ") + type + QStringLiteral(" ") +
             written.errorMessage());
}

// Entry point for an accepted order: counter ticket, then kitchen ticket and sale, then the mark
// that closes the handling. Returns a text for the cashier, or nothing when there is nothing to
// tell, when the order was handled before or when it is being handled now. If an exception leaves
// this method the closing mark is not set; a next call then goes through the steps again, and the
// marks of the separate steps keep finished ones from being repeated.
QCoro::Task<std::optional<QString>>
OnlineBestellingVerwerking::verwerkOnlineBestellingEenmalig(OnlineOrderDetail detailArgument) {
    using namespace online_bestelling_verwerking_detail;
    const OnlineOrderDetail detail = detailArgument;
    const QString id = detail.summary.id;
    if (bezigMet(id))
        co_return std::nullopt;
    // There is no co_await between the check above and this line, so a second call on the same
    // thread can't slip in between. The mark lives in the coroutine frame and so spans the awaits
    // below, including an exit by exception.
    const SharedSetMark bezig(_bezig, id);

    auto lezen = _deps.database.run([id](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        return std::pair<bool, bool>(kv.getString(sleutel(kVerwerktKey, id)).has_value(),
                                     kv.getString(sleutel(kBestelbonKey, id)).has_value());
    });
    const std::pair<bool, bool> marks = co_await guard(_lifetime, lezen);
    if (marks.first)
        co_return std::nullopt;

    // The counter ticket has its own mark because the later steps can still throw: on the next
    // call the order is handled again but this ticket is not printed twice.
    if (!marks.second) {
        const QString tenant = tenantId();
        const QString location = locationId();
        const QDateTime nu = now();
        auto opslaan = asOutcome(
            _deps.database.run([&deps = _deps, &ids = _ids, detail, tenant, location, nu](AppDatabase& d) {
                return slaBestelbonOp(d, *deps.receiptConfig, ids, detail, tenant, location, nu, true);
            }));
        const TaskOutcome<std::optional<QString>> opgeslagen = co_await guard(_lifetime, opslaan);
        // A counter ticket that fails is audited and goes no further, so a problem with the
        // receipt settings does not hold up the kitchen or the sale. The transaction has then
        // taken back the mark as well.
        if (!opgeslagen) {
            auto auditing =
                auditOnline(id, QStringLiteral("online_order.counter_bon_failed"), opgeslagen.errorMessage());
            co_await guard(_lifetime, auditing);
        } else if (opgeslagen.value()) {
            // Announced after the job has finished, so the document is stored by the time a
            // listener goes looking for it. Without a receipt printer there is no document id and
            // nothing is announced.
            _deps.printEvents.emitPrintRequested(*opgeslagen.value());
        }
    }

    auto verwerken = verwerkGeaccepteerdeOnlineBestelling(detail);
    const std::optional<QString> tekst = co_await guard(_lifetime, verwerken);
    const QDateTime klaar = now();
    // Set last, and also when a text comes back: an order that was refused for booking counts as
    // handled, so the cashier gets the message once and not at each call.
    auto markeren = _deps.database.run([id, klaar](AppDatabase& d) {
        PosLocalKvRepository(d).setString(sleutel(kVerwerktKey, id), jsonUtcTime(klaar));
    });
    // Awaited without the guard used above: after this write only a local value is returned and no
    // member is touched.
    co_await markeren;
    co_return tekst;
}

// Makes and announces the counter ticket without looking at the marks or setting one, so each call
// produces a new ticket. Errors go to the caller; there is no audit here.
QCoro::Task<void> OnlineBestellingVerwerking::printOnlineOrderBonOnAccept(OnlineOrderDetail detailArgument) {
    using namespace online_bestelling_verwerking_detail;
    const OnlineOrderDetail detail = detailArgument;
    const QString tenant = tenantId();
    const QString location = locationId();
    const QDateTime nu = now();
    auto opslaan =
        _deps.database.run([&deps = _deps, &ids = _ids, detail, tenant, location, nu](AppDatabase& d) {
            return slaBestelbonOp(d, *deps.receiptConfig, ids, detail, tenant, location, nu, false);
        });
    const std::optional<QString> documentId = co_await guard(_lifetime, opslaan);
    if (documentId)
        _deps.printEvents.emitPrintRequested(*documentId);
}

// Makes the kitchen ticket and books the sale, each guarded by its own mark. It does not look at
// the busy set or the closing mark; verwerkOnlineBestellingEenmalig does that before calling it.
QCoro::Task<std::optional<QString>>
OnlineBestellingVerwerking::verwerkGeaccepteerdeOnlineBestelling(OnlineOrderDetail detailArgument) {
    using namespace online_bestelling_verwerking_detail;
    const OnlineOrderDetail detail = detailArgument;
    const QString id = detail.summary.id;
    const QString tenant = tenantId();
    const QString location = locationId();
    const QDateTime tijd = now();

    struct Stand {
        QString lokaalOrderId;
        bool werkbon = false;
        bool verkoop = false;
        ProductKennis kennis;
    };
    auto lezen = _deps.database.run([&ids = _ids, detail, id, tenant, location](AppDatabase& d) {
        Stand stand;
        PosLocalKvRepository kv(d);
        stand.lokaalOrderId = kv.getString(sleutel(kOrderKey, id)).value_or(QString());
        // The local order id is chosen once and stored before it is used. A later attempt then
        // finds the same id, which lets boekVerkoop see how far an earlier booking came and lets a
        // cancellation refer to the order on the kitchen ticket.
        if (stand.lokaalOrderId.isEmpty()) {
            stand.lokaalOrderId = ids.newId();
            kv.setString(sleutel(kOrderKey, id), stand.lokaalOrderId);
        }
        stand.werkbon = kv.getString(sleutel(kWerkbonKey, id)).has_value();
        stand.verkoop = kv.getString(sleutel(kVerkoopKey, id)).has_value();
        stand.kennis = leesProductKennis(d, detail, tenant, location);
        return stand;
    });
    const Stand stand = co_await guard(_lifetime, lezen);
    auto resolving = orderTicketPolicy();
    const OrderTicketPrintPolicy policy = co_await guard(_lifetime, resolving);
    const Context context{stand.kennis, policy};

    // A kitchen ticket that can't be made is audited, and the handling goes on to the booking:
    // whether the customer has paid doesn't depend on the kitchen printer.
    if (!stand.werkbon) {
        auto maken = asOutcome(maakWerkbon(detail, stand.lokaalOrderId, tijd, context));
        const TaskOutcome<void> gemaakt = co_await guard(_lifetime, maken);
        if (!gemaakt) {
            auto auditing =
                auditOnline(id, QStringLiteral("online_order.kitchen_failed"), gemaakt.errorMessage());
            co_await guard(_lifetime, auditing);
        }
    }

    // An order that still has to be paid is not booked here, and a stored sale mark means the
    // booking was done earlier. Both end without a text, even if the kitchen ticket failed just
    // before.
    if (!isOnlineVooruitbetaald(detail.summary) || stand.verkoop)
        co_return std::nullopt;
    auto boeken = boekVerkoop(detail, stand.lokaalOrderId, tijd, context);
    const std::optional<QString> tekst = co_await boeken;
    co_return tekst;
}

// Builds the kitchen order from the online order, stores its tickets and asks for them to be
// printed. It doesn't check the mark itself; the caller has to do so, and the caller also catches
// what is thrown.
QCoro::Task<void> OnlineBestellingVerwerking::maakWerkbon(OnlineOrderDetail detailArgument,
                                                          QString lokaalOrderIdArgument,
                                                          QDateTime tijdArgument, Context contextArgument) {
    using namespace online_bestelling_verwerking_detail;
    const OnlineOrderDetail detail = detailArgument;
    const QString lokaalOrderId = lokaalOrderIdArgument;
    const QDateTime tijd = tijdArgument;
    const Context context = contextArgument;

    auto [order, regels] = onlineWerkbonOrder(detail, locationId(), tijd, context.kennis.info, lokaalOrderId,
                                              context.kennis.statiegeld, tenantId());
    // Recorded under the local order id before the tickets are made. A fulfillment type without a
    // matching service mode leaves the stored mode as it was.
    if (const auto mode = bestelwijzeVanOnlineFulfillment(detail.summary.fulfillmentType))
        _serviceModes.setMode(lokaalOrderId, mode);

    OrderTicketRequest request;
    request.deviceLabel = _deps.deviceLabel;
    request.metadata = metadata(tijd);
    request.operatorDisplayName = QStringLiteral("Online");
    request.order = std::move(order);
    if (detail.summary.seqNo)
        request.orderNumber = QString::number(*detail.summary.seqNo);
    request.policy = context.policy;
    request.trigger = QStringLiteral("online_order");
    request.skipUntargetedLines = true;
    // The lines go along in the request because at this point boekStappen has not yet created the
    // order with its lines under this id.
    request.regelsOverride = std::move(regels);
    request.onlineKop = onlineWerkbonKop(detail);

    const QString id = detail.summary.id;
    auto maken = _deps.database.run([&deps = _deps, request, id, tijd](AppDatabase& d) {
        // Tickets and mark succeed or fail together. A mark without tickets would leave the
        // kitchen uninformed for good; tickets without a mark would come out a second time on a
        // next attempt.
        return d.connection().transaction([&] {
            const QStringList documenten = deps.orderTicketService->createOrderTickets(request);
            PosLocalKvRepository(d).setString(sleutel(kWerkbonKey, id), jsonUtcTime(tijd));
            return documenten;
        });
    });
    const QStringList documenten = co_await guard(_lifetime, maken);
    for (const QString& documentId : documenten)
        _deps.printEvents.emitPrintRequested(documentId);
}

// Decides whether the order can be booked, looks at what an earlier attempt left behind and runs
// the booking steps. Returns nothing when the sale is booked, and a "Niet als verkoop geboekt"
// text otherwise. Failures of the booking steps themselves are turned into such a text; an error
// in the lookup of the earlier attempt is thrown on.
QCoro::Task<std::optional<QString>> OnlineBestellingVerwerking::boekVerkoop(OnlineOrderDetail detailArgument,
                                                                            QString lokaalOrderIdArgument,
                                                                            QDateTime tijdArgument,
                                                                            Context contextArgument) {
    using namespace online_bestelling_verwerking_detail;
    const OnlineOrderDetail detail = detailArgument;
    QString lokaalOrderId = lokaalOrderIdArgument;
    const QDateTime tijd = tijdArgument;
    const Context context = contextArgument;
    const QString id = detail.summary.id;

    const std::optional<QString> bezorgArtikel =
        detail.deliveryFeeCents >= 1 ? context.kennis.bezorgArtikelId : std::nullopt;
    const OnlineBoekPlan plan = planOnlineBoeking(context.kennis.bekend, bezorgArtikel, detail);
    // The plan refuses before anything is written, so there is no order to cancel on this path.
    // The audit gets the reason code as it is, the cashier its Dutch wording.
    if (plan.reden) {
        auto auditing = auditOnline(id, QStringLiteral("online_order.not_booked"), *plan.reden);
        co_await guard(_lifetime, auditing);
        co_return nietGeboekt(onlineBoekRedenTekst(*plan.reden));
    }

    // An earlier attempt: a finalized order only needs its mark; a cancelled one (a booking that stopped
    // halfway and was undone) is booked afresh under a new local order id; an order left open is not touched.
    enum class Eerder { geen, afgerond, opnieuw, halfOpgebouwd };
    auto kijken = _deps.database.run([&ids = _ids, id, lokaalOrderId](AppDatabase& d) {
        const std::optional<OrderFoundationEntry> order =
            OrderFoundationRepository(d).findById(lokaalOrderId);
        if (!order)
            return std::pair<Eerder, QString>(Eerder::geen, lokaalOrderId);
        if (order->status == QLatin1String("finalized")) {
            // The sale was finalized but its mark is missing, for instance because the program
            // stopped between the two. Setting the mark here prevents a second booking. It holds
            // the order id instead of the sale id, and leesTerugboekBron accepts either.
            PosLocalKvRepository(d).setString(sleutel(kVerkoopKey, id), lokaalOrderId);
            return std::pair<Eerder, QString>(Eerder::afgerond, lokaalOrderId);
        }
        if (order->status == QLatin1String("cancelled")) {
            // The new id is stored under the order key at once, so if this attempt stops halfway
            // too, the next one looks at the new order and not at the cancelled one.
            const QString nieuw = ids.newId();
            PosLocalKvRepository(d).setString(sleutel(kOrderKey, id), nieuw);
            return std::pair<Eerder, QString>(Eerder::opnieuw, nieuw);
        }
        return std::pair<Eerder, QString>(Eerder::halfOpgebouwd, lokaalOrderId);
    });
    const std::pair<Eerder, QString> eerder = co_await guard(_lifetime, kijken);
    if (eerder.first == Eerder::afgerond)
        co_return std::nullopt;
    if (eerder.first == Eerder::halfOpgebouwd) {
        auto auditing =
            auditOnline(id, QStringLiteral("online_order.not_booked"), QStringLiteral("half_opgebouwd"));
        co_await guard(_lifetime, auditing);
        co_return nietGeboekt(QStringLiteral("een eerdere poging is halverwege gestopt"));
    }
    // Equal to the old id when there was no order yet, and the fresh one after a cancelled
    // attempt. The steps below have to use this value, since creating an order under the cancelled
    // id would clash with the existing row.
    lokaalOrderId = eerder.second;

    auto boeken = asOutcome(boekStappen(detail, lokaalOrderId, tijd, plan, context));
    const TaskOutcome<std::optional<QString>> geboekt = co_await guard(_lifetime, boeken);
    // boekStappen has three endings: no text means booked, a text means it stopped by itself
    // because the amount was off, and an error means that a step threw. Only the first leaves
    // without cleaning up.
    if (geboekt && !geboekt.value())
        co_return std::nullopt;

    std::optional<QString> tekst;
    if (!geboekt) {
        auto auditing =
            auditOnline(id, QStringLiteral("online_order.booking_failed"), geboekt.errorMessage());
        co_await guard(_lifetime, auditing);
        tekst = nietGeboekt(posShellFriendlyErrorMessage(geboekt.errorMessage()));
    } else {
        tekst = geboekt.value();
    }
    // Reached after a text as well as after an error, because in both cases an open order with
    // some lines may be left behind. If the failure came before the order was created, or after it
    // was closed, this does nothing.
    auto annuleren = annuleerHalfOpgebouwd(lokaalOrderId, tijd);
    co_await annuleren;
    co_return tekst;
}

// Rebuilds the online order as a local order and finalizes it as paid. Each command is a separate
// database job, so a throw or an early return leaves what was written before it; boekVerkoop
// cancels that. The order of the steps matters: the order comes before its lines, a product before
// its options and discount, and the total is checked before the payment.
QCoro::Task<std::optional<QString>> OnlineBestellingVerwerking::boekStappen(OnlineOrderDetail detailArgument,
                                                                            QString lokaalOrderIdArgument,
                                                                            QDateTime tijdArgument,
                                                                            OnlineBoekPlan planArgument,
                                                                            Context contextArgument) {
    using namespace online_bestelling_verwerking_detail;
    const OnlineOrderDetail detail = detailArgument;
    const QString lokaalOrderId = lokaalOrderIdArgument;
    const QDateTime tijd = tijdArgument;
    const OnlineBoekPlan plan = planArgument;
    const Context context = contextArgument;
    const QString id = detail.summary.id;

    CreateOrderCommand create;
    create.metadata = metadata(tijd);
    create.orderId = lokaalOrderId;
    create.tenantId = tenantId();
    create.locationId = locationId();
    create.orderType = QStringLiteral("direct_sale");
    create.salesChannel = QStringLiteral("webshop");
    create.requestedAt = detail.summary.promisedTime;
    create.deliveryAddress = detail.deliveryAddress;
    // These three fields tie the local order to the webshop order, so that it can be traced back
    // by the online id.
    create.isExternal = true;
    create.externalOrderId = id;
    create.externalSource = QStringLiteral("online");
    create.createdByUserId = QString::fromLatin1(kActor);
    create.ownerUserId = QString::fromLatin1(kActor);
    auto creating = pos_shell_commands::runCommand(_deps, std::move(create), [&ids = _ids](AppDatabase& d) {
        return CreateOrderCommandExecutor(d, ids);
    });
    co_await guard(_lifetime, creating);

    // The customer's name on the order (the order command takes none).
    const QString naam = detail.summary.customerName.trimmed();
    if (!naam.isEmpty()) {
        const QDateTime nu = now();
        auto herkomst = _deps.database.run([lokaalOrderId, naam, nu](AppDatabase& d) {
            OrderFoundationRepository orders(d);
            std::optional<OrderFoundationEntry> order = orders.findById(lokaalOrderId);
            // The job writes nothing when the order is gone or already carries this name, which
            // keeps the version from going up without a change.
            if (!order || order->customerName == std::optional<QString>(naam))
                return;
            order->customerName = naam;
            order->version += 1;
            order->updatedAt = nu;
            orders.update(*order);
        });
        co_await guard(_lifetime, herkomst);
    }

    // Adds one product line at the price the customer paid online, through the price override, so
    // that a later change in the catalogue does not alter the sale. The lambda refers to the order
    // id and time in this coroutine's frame, so it must not be kept beyond this method.
    const auto voegRegelToe = [this, &lokaalOrderId, &tijd](const QString& productId, const QString& name,
                                                            qint64 quantity, qint64 priceCents) {
        AddProductToOrderCommand command;
        command.metadata = metadata(tijd);
        command.lineId = _ids.newId();
        command.orderId = lokaalOrderId;
        command.productId = productId;
        command.name = name;
        command.quantity = static_cast<double>(quantity);
        command.salesChannel = SalesChannel::pos;
        command.overridePriceCents = priceCents;
        return pos_shell_commands::runCommand(_deps, std::move(command), [&ids = _ids](AppDatabase& d) {
            return AddProductToOrderCommandExecutor(d, ids);
        });
    };

    std::optional<QString> laatsteProductRegel;
    for (const OnlineOrderLine& line : plan.regels) {
        // A line with options that can be told apart is split into a base product and its options.
        // Two pizzas at a base of 800 with one option of 150 become a product line of 2 at 800 and
        // an option line of 2 at 150. Without a split the line goes in under its full name and
        // unit price, and no option lines follow.
        const std::optional<OnlineRegelSplitsing> split = splitsOnlineRegel(line);
        auto adding = voegRegelToe(line.productId.trimmed(), split ? split->basisNaam : line.name,
                                   line.quantity, split ? split->basisPrijsCents : line.unitPriceCents);
        const QString regelId = co_await guard(_lifetime, adding);
        // Remembered for the discount, which has to hang on a product line. The delivery line
        // added later leaves it alone.
        laatsteProductRegel = regelId;
        if (!split)
            continue;
        for (const OnlineOrderLineOption& optie : split->opties) {
            AddModifierToOrderCommand command;
            command.metadata = metadata(tijd);
            command.lineId = _ids.newId();
            command.orderId = lokaalOrderId;
            command.parentLineId = regelId;
            command.name = optie.name;
            // The option follows the quantity of its product, because its price counts for each
            // piece.
            command.quantity = static_cast<double>(line.quantity);
            command.priceDeltaCents = optie.priceCents;
            // The option's product only when it may act as an option; else the option's own name.
            if (optie.productId) {
                const auto product = context.kennis.producten.find(*optie.productId);
                // A linked product supplies the name, tax rate and revenue group, but not the
                // price: that stays what the order says. An option whose product is unknown or may
                // not act as a modifier is added by name and price alone.
                if (product != context.kennis.producten.end() &&
                    ProductRoleValidator::canActAsModifierProduct(product->second.productRole)) {
                    command.name = product->second.name;
                    command.modifierProductId = product->second.id;
                    command.taxRateId = nietLeeg(product->second.taxRateId);
                    command.revenueGroupId = nietLeeg(product->second.revenueGroupId);
                }
            }
            auto addingOption =
                pos_shell_commands::runCommand(_deps, std::move(command), [&ids = _ids](AppDatabase& d) {
                    return AddModifierToOrderCommandExecutor(d, ids);
                });
            co_await guard(_lifetime, addingOption);
        }
    }

    // The planned product stands in for the fee, as one piece at the full fee, under a fixed name
    // instead of the name in the catalogue.
    if (plan.bezorgArtikelId) {
        auto adding =
            voegRegelToe(*plan.bezorgArtikelId, QStringLiteral("Bezorgkosten"), 1, detail.deliveryFeeCents);
        co_await guard(_lifetime, adding);
    }

    // The discount is one amount for the whole order, attached to the last product line. Without a
    // product line there is nothing to attach it to; it is then left out, and the comparison of
    // the totals below judges the result.
    if (plan.kortingCents > 0 && laatsteProductRegel) {
        AddAttachedOrderLineCommand command;
        command.metadata = metadata(tijd);
        command.lineId = _ids.newId();
        command.orderId = lokaalOrderId;
        command.parentLineId = *laatsteProductRegel;
        command.kind = PosOrderAttachedLineKind::discountFromGrossCents;
        command.name = QStringLiteral("Korting");
        command.quantity = 1;
        command.discountGrossCents = plan.kortingCents;
        auto discounting =
            pos_shell_commands::runCommand(_deps, std::move(command), [&ids = _ids](AppDatabase& d) {
                return AddAttachedOrderLineCommandExecutor(d, ids);
            });
        co_await guard(_lifetime, discounting);
    }

    // Calculated from the stored lines and not from the online order, so that the check covers
    // what the commands really wrote, including rounding and the attached discount.
    auto totaliseren = _deps.database.run([lokaalOrderId](AppDatabase& d) {
        return OrderTotalsCalculator::instance()
            .calculate(OrderLineRepository(d).listByOrder(lokaalOrderId))
            .totalCents;
    });
    const qint64 totaal = co_await guard(_lifetime, totaliseren);
    // The last point where the booking can stop without a payment. If the lines add up to 2440 and
    // the plan expects 2450, the audit says "bon 2440, verwacht 2450" and the caller cancels the
    // order. No tolerance is allowed, not even one cent.
    if (totaal != plan.nettoCents) {
        auto auditing = auditOnline(id, QStringLiteral("online_order.amount_mismatch"),
                                    QStringLiteral("bon %1, verwacht %2").arg(totaal).arg(plan.nettoCents));
        co_await guard(_lifetime, auditing);
        co_return nietGeboekt(onlineBoekRedenTekst(QStringLiteral("bedrag_klopt_niet")));
    }

    FinalizeSaleCommand finalize;
    finalize.metadata = metadata(tijd);
    finalize.saleId = _ids.newId();
    finalize.orderId = lokaalOrderId;
    finalize.cashierUserId = QString::fromLatin1(kActor);
    finalize.cashierDisplayName = QStringLiteral("Online");
    finalize.deviceLabel = _deps.deviceLabel;
    // One online payment of goods and tip together. With a total of 2450 and a tip of 200 it is
    // 2650; the 200 above the order total is an overpayment, which the resolution "tip" below
    // books as a tip. Without a tip the payment equals the total, and tips are not allowed.
    finalize.payments = {FinalizeSalePaymentInput{QStringLiteral("online"), totaal + plan.fooiCents,
                                                  QStringLiteral("EUR"), QStringLiteral("online"),
                                                  QStringLiteral("online"), std::nullopt}};
    finalize.settlementIntent = QStringLiteral("immediate");
    finalize.lockDeviceId = _deps.deviceId;
    finalize.lockUserId = QString::fromLatin1(kActor);
    finalize.electronicOverpaymentResolution = QStringLiteral("tip");
    finalize.tipAllowed = plan.fooiCents > 0;
    finalize.cashbackAllowed = true;
    finalize.recordCashMovements = _opties.cashManagementEnabled && _opties.cashManagementEnabled();
    // Copied out before the command is moved away below, because the mark at the end needs it.
    const QString saleId = finalize.saleId;
    // The number sources are fetched once and captured as a shared pointer, so they stay alive
    // until the job that draws the receipt number has finished.
    const OrderTicketPrintPolicy policy = context.policy;
    const std::shared_ptr<PosShellNumberSources> sources =
        _opties.numberSources ? _opties.numberSources() : nullptr;
    auto finalizing = pos_shell_commands::runCommand(
        _deps, std::move(finalize),
        [&deps = _deps, &ids = _ids, documentsFolder = _opties.documentsFolder, policy,
         sources](AppDatabase& d) {
            // Without number sources the register counts as one without a main register, and the
            // executor gets the shared stand-alone instance twice, plus two null pointers from
            // sources.get().
            SatelliteWithHubSource& satellite =
                sources ? static_cast<SatelliteWithHubSource&>(*sources) : zonderHoofdkassa();
            HubReceiptSequenceSource& hub =
                sources ? static_cast<HubReceiptSequenceSource&>(*sources) : zonderHoofdkassa();
            VoorraadBoeking& voorraad = *deps.voorraadBoeking;
            return FinalizeSaleCommandExecutor(
                d, *deps.fiscalJournal, voorraad, deps.printEvents,
                FinalizeSaleNumberSources{satellite, hub, sources.get(), sources.get()},
                FinalizeSaleOrderTicketSettings{deps.orderTicketService.get(), policy,
                                                QStringLiteral("Online")},
                documentsFolder, ids);
        });
    co_await guard(_lifetime, finalizing);

    // The mark follows the finalization in a job of its own. If the program stops in between, the
    // next booking attempt finds the finalized order and sets the mark then.
    auto markeren = _deps.database.run([id, saleId](AppDatabase& d) {
        PosLocalKvRepository(d).setString(sleutel(kVerkoopKey, id), saleId);
    });
    co_await markeren;
    co_return std::nullopt;
}

// Cancels the local order of a booking that did not succeed, so that it does not linger among the
// open orders and a new attempt can start under another id.
QCoro::Task<void> OnlineBestellingVerwerking::annuleerHalfOpgebouwd(QString lokaalOrderIdArgument,
                                                                    QDateTime tijdArgument) {
    const QString lokaalOrderId = lokaalOrderIdArgument;
    const QDateTime tijd = tijdArgument;
    auto lezen = _deps.database.run([lokaalOrderId](AppDatabase& d) {
        const auto order = OrderFoundationRepository(d).findById(lokaalOrderId);
        return order && order->status == QLatin1String("open");
    });
    const bool open = co_await guard(_lifetime, lezen);
    // A missing order needs no cancelling, and one that is no longer open must not get it: if
    // finalizing worked and only the mark after it failed, there is a real sale behind this order.
    if (!open)
        co_return;
    CancelOrderCommand command{metadata(tijd), lokaalOrderId, _deps.deviceId, QString::fromLatin1(kActor)};
    auto cancelling = asOutcome(pos_shell_commands::runCommand(
        _deps, std::move(command), [&deps = _deps, &ids = _ids, &clock = _clock](AppDatabase& d) {
            return CancelOrderCommandExecutor(d, *deps.fiscalJournal, ids, clock);
        }));
    const TaskOutcome<QString> cancelled = co_await guard(_lifetime, cancelling);
    // A failed cancellation is logged and not thrown, so the caller can still return its text. The
    // order then stays open, and a later booking attempt reports that the earlier one stopped
    // halfway.
    if (!cancelled)
        vlog(QStringLiteral("online_order.cancel_failed order=") + lokaalOrderId + QStringLiteral(" ") +
             cancelled.errorMessage());
}

} // namespace venquil

namespace venquil {

// The policy from the callback, or the default of the dependencies when no callback was given. An
// error in the callback comes out at the co_await: for a new order it ends the handling, for a
// cancellation it counts as a kitchen message that was not sent.
QCoro::Task<OrderTicketPrintPolicy> OnlineBestellingVerwerking::orderTicketPolicy() {
    if (!_opties.orderTicketPolicy)
        co_return _deps.defaultOrderTicketPrintPolicy;
    auto resolving = _opties.orderTicketPolicy();
    const OrderTicketPrintPolicy policy = co_await resolving;
    co_return policy;
}

// Entry point for a cancelled order: first the kitchen, which may still be cooking, then the
// money, then one text about both. A failed kitchen message comes back as a value and not as an
// exception, so the booking back still takes place.
QCoro::Task<std::optional<QString>>
OnlineBestellingVerwerking::verwerkOnlineAnnulering(OnlineOrderDetail detailArgument) {
    using namespace online_bestelling_verwerking_detail;
    const OnlineOrderDetail detail = detailArgument;
    const QString id = detail.summary.id;
    if (bezigMet(id))
        co_return std::nullopt;
    // The same set as for accepting, so a cancellation that arrives while the order is still being
    // booked returns without a text and does nothing; it has to be offered again later.
    const SharedSetMark bezig(_bezig, id);

    auto melden = meldOnlineAnnuleringAanKeuken(detail);
    const OnlineKeukenAnnulering keuken = co_await guard(_lifetime, melden);
    auto terugboeken = boekOnlineAnnuleringTerug(detail);
    const std::optional<OnlineTerugboeking> terugboeking = co_await guard(_lifetime, terugboeken);
    co_return onlineAnnuleringTekst(keuken, onlineBonLabel(detail.summary), detail.summary.refundStatus,
                                    terugboeking);
}

// Sends cancellation tickets for an order that went to the kitchen earlier. The result is
// nietNodig when no kitchen ticket was made or the cancellation was already claimed, gemeld when
// the tickets are stored, and mislukt when they are not.
QCoro::Task<OnlineKeukenAnnulering>
OnlineBestellingVerwerking::meldOnlineAnnuleringAanKeuken(OnlineOrderDetail detailArgument) {
    using namespace online_bestelling_verwerking_detail;
    const OnlineOrderDetail detail = detailArgument;
    const QString id = detail.summary.id;
    const QString tenant = tenantId();
    const QString location = locationId();
    const QDateTime tijd = now();

    struct Stand {
        bool nodig = false;
        QString lokaalOrderId;
        ProductKennis kennis;
    };
    // The mark goes in before anything is tried, so a second handling meanwhile does nothing.
    auto lezen = _deps.database.run([detail, id, tenant, location, tijd](AppDatabase& d) {
        return d.connection().transaction([&] {
            Stand stand;
            PosLocalKvRepository kv(d);
            stand.lokaalOrderId = kv.getString(sleutel(kOrderKey, id)).value_or(QString());
            // Three conditions for skipping: no kitchen ticket was ever made, so there is nothing
            // to recall; the cancellation was already reported or is under way; or the local order
            // id is missing. Reading and claiming share one transaction, so two handlings can't
            // both find the mark absent.
            if (!kv.getString(sleutel(kWerkbonKey, id)) || kv.getString(sleutel(kAnnuleringKey, id)) ||
                stand.lokaalOrderId.isEmpty())
                return stand;
            kv.setString(sleutel(kAnnuleringKey, id), jsonUtcTime(tijd));
            stand.nodig = true;
            stand.kennis = leesProductKennis(d, detail, tenant, location);
            return stand;
        });
    });
    const Stand stand = co_await guard(_lifetime, lezen);
    if (!stand.nodig)
        co_return OnlineKeukenAnnulering::nietNodig;

    // Caught here, unlike in the handling of a new order, because the mark is already set: an
    // error that escaped would leave it behind, and the kitchen would not be told at the next
    // attempt.
    auto resolving = asOutcome(orderTicketPolicy());
    const TaskOutcome<OrderTicketPrintPolicy> policy = co_await guard(_lifetime, resolving);
    std::optional<QString> fout = policy ? std::nullopt : std::optional<QString>(policy.errorMessage());
    if (policy) {
        // Rebuilt from the online order with the same local order id as the original ticket, since
        // the kitchen ticket may exist without a stored order.
        auto [order, regels] = onlineWerkbonOrder(detail, location, tijd, stand.kennis.info,
                                                  stand.lokaalOrderId, stand.kennis.statiegeld, tenant);
        // The quantities to cancel, with main lines only. A dish ordered twice with one option
        // gives a single entry, the dish with 2; the option line has a parent and is not counted
        // by itself.
        QHash<QString, double> aantallen;
        for (const OrderLineEntry& regel : regels)
            if (!regel.parentOrderLineId)
                aantallen.insert(regel.id, regel.quantity);
        const std::vector<OrderLineEntry> annulering =
            OrderTicketPrintDocumentService::annuleringsRegels(regels, aantallen);
        const std::optional<QString> orderNumber =
            detail.summary.seqNo ? std::optional<QString>(QString::number(*detail.summary.seqNo))
                                 : std::nullopt;
        const CommandMetadata meta = metadata(tijd);
        const OrderTicketPrintPolicy gekozen = policy.value();
        const OrderFoundationEntry ticketOrder = order;
        const Json kop = onlineWerkbonKop(detail);
        auto maken = asOutcome(_deps.database.run(
            [&deps = _deps, meta, ticketOrder, orderNumber, gekozen, annulering, kop](AppDatabase& d) {
                // All tickets or none, so a retry does not send a kitchen its cancellation twice.
                return d.connection().transaction([&] {
                    return deps.orderTicketService->createAnnuleringTickets(
                        deps.deviceLabel, meta, QStringLiteral("Online"), ticketOrder, orderNumber, gekozen,
                        annulering, kop);
                });
            }));
        const TaskOutcome<QStringList> documenten = co_await guard(_lifetime, maken);
        if (documenten) {
            // The documents are committed at this point, so the print requests can go out. The
            // mark stays in place, which makes a repeated cancellation end in nietNodig.
            for (const QString& documentId : documenten.value())
                _deps.printEvents.emitPrintRequested(documentId);
            auto auditing = auditOnline(id, QStringLiteral("online_order.cancelled_to_kitchen"), QString());
            co_await auditing;
            co_return OnlineKeukenAnnulering::gemeld;
        }
        fout = documenten.errorMessage();
    }

    // Shared by both failures: no policy, or no tickets. The error text of the one that occurred
    // is in fout.
    auto auditing =
        auditOnline(id, QStringLiteral("online_order.cancel_kitchen_failed"), fout.value_or(QString()));
    co_await guard(_lifetime, auditing);
    // Not sent: the next handling tries again.
    auto vrijgeven = asOutcome(_deps.database.run([id](AppDatabase& d) {
        PosLocalKvRepository(d).setString(sleutel(kAnnuleringKey, id), std::nullopt);
    }));
    const TaskOutcome<void> vrijgegeven = co_await guard(_lifetime, vrijgeven);
    // If the mark can't be taken back, a next handling takes the kitchen as informed. The result
    // is still mislukt, so the cashier is asked to tell the kitchen in person.
    if (!vrijgegeven)
        vlog(QStringLiteral("online_order.cancel_mark_kept ") + id + QStringLiteral(" ") +
             vrijgegeven.errorMessage());
    co_return OnlineKeukenAnnulering::mislukt;
}

// Books the sale of a cancelled order back as a linked return. Returns nothing when no sale was
// marked, when the return mark is already there or when no lines are left to return; otherwise it
// reports geboekt, alGedaan or mislukt. The failure paths set no return mark, so a next handling
// tries again.
QCoro::Task<std::optional<OnlineTerugboeking>>
OnlineBestellingVerwerking::boekOnlineAnnuleringTerug(OnlineOrderDetail detailArgument) {
    using namespace online_bestelling_verwerking_detail;
    const OnlineOrderDetail detail = detailArgument;
    const QString id = detail.summary.id;

    struct Stand {
        bool nodig = false;
        std::optional<TerugboekBron> bron;
        std::vector<LinkedRetourLineInput> regels;
        std::optional<QString> bovenVerkocht;
    };
    auto lezen = _deps.database.run([id](AppDatabase& d) {
        Stand stand;
        PosLocalKvRepository kv(d);
        const QString verkoop = kv.getString(sleutel(kVerkoopKey, id)).value_or(QString());
        // Without a sale mark there is no turnover to undo, as with an order that is paid on
        // delivery. A return mark of whatever value ends the matter: it can be a sale id, "leeg"
        // or "al_teruggeboekt".
        if (verkoop.isEmpty() || kv.getString(sleutel(kRetourKey, id)))
            return stand;
        stand.nodig = true;
        stand.bron = leesTerugboekBron(d, verkoop);
        if (!stand.bron)
            return stand;
        stand.regels = onlineTegenboekingRegels(stand.bron->lines);
        if (stand.regels.empty()) {
            // A sale without lines to reverse is closed with its own mark value, so it is not
            // looked into again. The caller sees the empty list and ends without a message.
            kv.setString(sleutel(kRetourKey, id), QStringLiteral("leeg"));
            return stand;
        }
        SalesRepository sales(d);
        // Gives a message when the lines would return more than was sold, for example because the
        // cashier already made a return by hand. It is read in the same job as the lines, so both
        // describe the same state.
        stand.bovenVerkocht = retourBovenVerkochtMelding(stand.bron->sale.id, stand.regels, sales);
        return stand;
    });
    const Stand stand = co_await guard(_lifetime, lezen);
    if (!stand.nodig)
        co_return std::nullopt;
    if (!stand.bron) {
        auto auditing = auditOnline(id, QStringLiteral("online_order.refund_booking_failed"),
                                    QStringLiteral("verkoop_niet_gevonden"));
        co_await guard(_lifetime, auditing);
        OnlineTerugboeking mislukt;
        mislukt.soort = OnlineTerugboekingSoort::mislukt;
        mislukt.reden = QStringLiteral("de verkoop is niet gevonden");
        co_return mislukt;
    }
    if (stand.regels.empty())
        co_return std::nullopt;

    const SaleEntry sale = stand.bron->sale;
    const std::optional<QString> bonnummer = BonnummerVanVerkoop::bonnummer(sale);
    // Chosen before the claim because three steps have to name the same return: the claim, the
    // command that books it and the release after a failure.
    const QString retourSaleId = _ids.newId();
    std::optional<QString> alTerug = stand.bovenVerkocht;
    // A claim asks permission elsewhere and is skipped when the local check already refused or no
    // callback was given. An empty answer does not block the booking; an answer that is present
    // but not ok does, and its message is treated as "already booked back".
    if (!alTerug && _opties.retour.claimen) {
        const QList<LinkedRetourLineInput> claimRegels(stand.regels.begin(), stand.regels.end());
        auto claiming = _opties.retour.claimen(sale.id, claimRegels, retourSaleId);
        const std::optional<RetourClaimUitkomst> claim = co_await guard(_lifetime, claiming);
        if (claim && !claim->ok())
            alTerug = claim->melding;
    }
    if (alTerug) {
        // Marked as done although this handling booked nothing, because another return covers the
        // sale. The result carries the receipt number of the original sale, as there is no return
        // of its own to name.
        auto markeren = _deps.database.run([id](AppDatabase& d) {
            PosLocalKvRepository(d).setString(sleutel(kRetourKey, id), QStringLiteral("al_teruggeboekt"));
        });
        co_await guard(_lifetime, markeren);
        auto auditing = auditOnline(id, QStringLiteral("online_order.refund_already_booked"), *alTerug);
        co_await guard(_lifetime, auditing);
        OnlineTerugboeking gedaan;
        gedaan.soort = OnlineTerugboekingSoort::alGedaan;
        gedaan.bonnummer = bonnummer;
        co_return gedaan;
    }

    ExecuteLinkedRetourCommand command;
    command.metadata = metadata(now());
    // The tip goes back as well, since the online payment included it.
    command.tipCents = sale.tipCents;
    command.cashierDisplayName = QStringLiteral("Online");
    command.deviceLabel = _deps.deviceLabel;
    command.retourSaleId = retourSaleId;
    command.originSaleId = sale.id;
    // Zero takes the place of a missing receipt number. The link to the original sale runs through
    // its id above, not through this number.
    command.originReceiptNumber = sale.receiptNumber.value_or(0);
    command.originReceiptSeries = sale.receiptSeries;
    command.originDeviceNumber = sale.deviceNumber;
    command.orderId = sale.orderId;
    command.tenantId = sale.tenantId;
    command.locationId = sale.locationId;
    command.lines = stand.regels;
    command.paymentMethodId = QStringLiteral("online");
    command.paymentProvider = QStringLiteral("online");
    command.currencyCode = sale.currencyCode;
    command.retourReason = QStringLiteral("online_geannuleerd");
    // The payment references go along only when the portal reports the refund as done. In other
    // states the return is booked without them.
    if (detail.summary.refundStatus == std::optional<QString>(QStringLiteral("refunded"))) {
        command.mspMerchantOrderId = id;
        command.mspRefundTransactionId = detail.summary.refundReference;
    }
    // The amount for the message: the tip plus the gross value of each line. A tip of 200 with
    // lines of 1200 and 350 gives 1750. The absolute value keeps a tip that is stored as negative
    // from lowering the sum.
    qint64 bedrag = std::llabs(sale.tipCents);
    for (const LinkedRetourLineInput& regel : stand.regels)
        bedrag += linkedRetourBrutoCents(regel);

    auto boeken = asOutcome(boekRetour(std::move(command)));
    const TaskOutcome<QString> geboekt = co_await guard(_lifetime, boeken);
    if (!geboekt) {
        // Gives the claim back so that a later attempt is not refused by it. A failing release is
        // swallowed on purpose here: the booking error is what the cashier has to hear.
        if (_opties.retour.vrijgeven) {
            auto releasing = asOutcome(_opties.retour.vrijgeven(retourSaleId));
            co_await guard(_lifetime, releasing);
        }
        auto auditing =
            auditOnline(id, QStringLiteral("online_order.refund_booking_failed"), geboekt.errorMessage());
        co_await guard(_lifetime, auditing);
        OnlineTerugboeking mislukt;
        mislukt.soort = OnlineTerugboekingSoort::mislukt;
        mislukt.bonnummer = bonnummer;
        mislukt.reden = terugboekRedenVan(geboekt.error(), geboekt.errorMessage());
        co_return mislukt;
    }

    const QString retourId = geboekt.value();
    // The mark is set and the return read back in one job. The receipt number is taken from the
    // stored sale because boekRetour returns an id and nothing else; if the return can't be found
    // locally, the message goes without a number.
    auto afronden = _deps.database.run([id, retourId](AppDatabase& d) {
        PosLocalKvRepository(d).setString(sleutel(kRetourKey, id), retourId);
        return SalesRepository(d).findById(retourId);
    });
    const std::optional<SaleEntry> retour = co_await guard(_lifetime, afronden);
    OnlineTerugboeking terug;
    terug.soort = OnlineTerugboekingSoort::geboekt;
    terug.retourBonnummer = retour ? BonnummerVanVerkoop::bonnummer(*retour) : std::nullopt;
    terug.bedragCents = bedrag;
    co_return terug;
}

// Books the return and gives its sale id. A booking callback takes over the whole command; without
// one it is executed on the local database. Errors go to boekOnlineAnnuleringTerug, which catches
// them.
QCoro::Task<QString> OnlineBestellingVerwerking::boekRetour(ExecuteLinkedRetourCommand commandArgument) {
    using namespace online_bestelling_verwerking_detail;
    ExecuteLinkedRetourCommand command = commandArgument;
    if (_opties.retour.boeken) {
        auto booking = _opties.retour.boeken(std::move(command));
        const QString retourSaleId = co_await booking;
        co_return retourSaleId;
    }
    const std::shared_ptr<PosShellNumberSources> sources =
        _opties.numberSources ? _opties.numberSources() : nullptr;
    const bool cash = _opties.cashManagementEnabled && _opties.cashManagementEnabled();
    auto booking = pos_shell_commands::runCommand(
        _deps, std::move(command), [&deps = _deps, &ids = _ids, sources, cash](AppDatabase& d) {
            SatelliteWithHubSource& satellite =
                sources ? static_cast<SatelliteWithHubSource&>(*sources) : zonderHoofdkassa();
            HubReceiptSequenceSource& hub =
                sources ? static_cast<HubReceiptSequenceSource&>(*sources) : zonderHoofdkassa();
            VoorraadBoeking& voorraad = *deps.voorraadBoeking;
            return ExecuteLinkedRetourCommandExecutor(
                d,
                LinkedRetourCollaborators{*deps.fiscalJournal, hub, satellite, voorraad, &deps.printEvents,
                                          deps.cashDrawerLedger.get(), cash},
                ids);
        });
    const QString retourSaleId = co_await booking;
    co_return retourSaleId;
}

// Looks up products by id and gives one result for each id, in the same order, so the caller can
// match them by position. An empty, unknown or unusable id keeps its place as an empty value, and
// a duplicate id simply appears twice.
QCoro::Task<std::vector<std::optional<ProductEntry>>>
OnlineBestellingVerwerking::bruikbareArtikelen(QStringList productIdsArgument) {
    using namespace online_bestelling_verwerking_detail;
    const QStringList productIds = productIdsArgument;
    auto lezen = _deps.database.run([productIds](AppDatabase& d) {
        ProductRepository products(d);
        std::vector<std::optional<ProductEntry>> gevonden;
        for (const QString& id : productIds) {
            std::optional<ProductEntry> product =
                id.trimmed().isEmpty() ? std::nullopt : products.findById(id.trimmed());
            if (product && !isBruikbaarArtikel(*product))
                product.reset();
            gevonden.push_back(std::move(product));
        }
        return gevonden;
    });
    co_return co_await lezen;
}

// Translates the options of an online line into choices for a local order line, one for each
// option and in the same order. It applies the same rule as boekStappen: the price comes from the
// order, and a usable modifier product replaces the name and adds its tax rate and revenue group.
QCoro::Task<QList<ProductCustomizationSelectionInput>>
OnlineBestellingVerwerking::onlineOptiesAlsKeuzes(std::vector<OnlineOrderLineOption> optiesArgument) {
    using namespace online_bestelling_verwerking_detail;
    const std::vector<OnlineOrderLineOption> opties = optiesArgument;
    auto lezen = _deps.database.run([opties](AppDatabase& d) {
        ProductRepository products(d);
        QList<ProductCustomizationSelectionInput> keuzes;
        for (const OnlineOrderLineOption& optie : opties) {
            ProductCustomizationSelectionInput keuze;
            keuze.name = optie.name;
            keuze.priceDeltaCents = optie.priceCents;
            const std::optional<ProductEntry> product =
                optie.productId ? products.findById(*optie.productId) : std::nullopt;
            if (product && isBruikbaarArtikel(*product) &&
                ProductRoleValidator::canActAsModifierProduct(product->productRole)) {
                keuze.name = product->name;
                keuze.optionProductId = product->id;
                keuze.taxRateId = nietLeeg(product->taxRateId);
                keuze.revenueGroupId = nietLeeg(product->revenueGroupId);
            }
            keuzes.append(keuze);
        }
        return keuzes;
    });
    co_return co_await lezen;
}

// Puts the origin of an online order on an existing local order: sales channel, customer name and
// external reference. Missing arguments leave their field as it is, while the channel is always
// set. An unknown order id is ignored without an error.
QCoro::Task<void> OnlineBestellingVerwerking::werkOrderHerkomstBij(
    QString orderIdArgument, QString salesChannelArgument, std::optional<QString> customerNameArgument,
    std::optional<QString> externalOrderIdArgument, std::optional<QString> externalSourceArgument) {
    const QString orderId = orderIdArgument;
    const QString salesChannel = salesChannelArgument;
    const std::optional<QString> externalOrderId = externalOrderIdArgument;
    const std::optional<QString> externalSource = externalSourceArgument;
    std::optional<QString> naam = customerNameArgument;
    // A name of spaces only counts as no name, so it can't overwrite a name that is already on the
    // order.
    if (naam) {
        naam = naam->trimmed();
        if (naam->isEmpty())
            naam.reset();
    }
    const QDateTime nu = now();
    auto schrijven = _deps.database.run(
        [orderId, salesChannel, naam, externalOrderId, externalSource, nu](AppDatabase& d) {
            OrderFoundationRepository orders(d);
            std::optional<OrderFoundationEntry> order = orders.findById(orderId);
            if (!order)
                return;
            // Compares before writing, so that a repeated call with the same data does not raise
            // the version or the change time. An argument that was not given counts as equal.
            const bool zelfdeKanaal = order->salesChannel == salesChannel;
            const bool zelfdeExtern = !externalOrderId || order->externalOrderId == externalOrderId;
            const bool zelfdeNaam = !naam || order->customerName == naam;
            if (zelfdeKanaal && zelfdeExtern && zelfdeNaam)
                return;
            order->salesChannel = salesChannel;
            if (naam)
                order->customerName = naam;
            if (externalOrderId) {
                // The order becomes external only together with an external id; a source alone
                // does not make it so.
                order->isExternal = true;
                order->externalOrderId = externalOrderId;
            }
            if (externalSource)
                order->externalSource = externalSource;
            order->version += 1;
            order->updatedAt = nu;
            orders.update(*order);
        });
    co_await schrijven;
}

} // namespace venquil
