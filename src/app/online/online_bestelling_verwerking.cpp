#include "app/online/online_bestelling_verwerking.h"

#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/pos_shell_dependencies.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/service_mode_rules.h"
#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/product_entry.h"
#include "core/domain/validation/product_role_validator.h"
#include "core/json/qt_json.h"
#include "core/online/online_booking_rules.h"
#include "core/online/online_order_ticket.h"
#include "core/repositories/local_receipt_config_repository.h"
#include "core/repositories/order_line_repository.h"
#include "core/repositories/order_repository.h"
#include "core/repositories/pos_local_kv_repository.h"
#include "core/repositories/print_document_enqueue.h"
#include "core/repositories/print_target_repository.h"
#include "core/repositories/product_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/printing/kds_forwarding_order_ticket_service.h"
#include "core/use_cases/sales/add_option_line_command.h"
#include "core/use_cases/sales/add_product_to_order_command.h"
#include "core/use_cases/sales/attached_line_commands.h"
#include "core/use_cases/sales/create_order_command.h"
#include "core/use_cases/sales/finalize_sale_command.h"
#include "core/use_cases/sales/order_totals_calculator.h"
#include "core/use_cases/sales/park_resume_cancel_commands.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "services/printing/print_event_publisher.h"
#include "services/runtime/task_outcome.h"

#include <map>
#include <utility>

namespace venquil {

namespace online_bestelling_verwerking_detail {

constexpr const char* kNietGeboektBegin = "Niet als verkoop geboekt: ";
constexpr const char* kNietGeboektEind = ". De omzet staat wel in de portal.";

QString nietGeboekt(const QString& reden) {
    return QString::fromLatin1(kNietGeboektBegin) + reden + QString::fromLatin1(kNietGeboektEind);
}

QString sleutel(const char* prefix, const QString& onlineOrderId) {
    return QString::fromLatin1(prefix) + onlineOrderId;
}

// Takes the order out of the in-process set on every way out of a handling.
class BezigVrijgave {
public:
    BezigVrijgave(QSet<QString>& set, QString id) : _set(set), _id(std::move(id)) {}
    ~BezigVrijgave() { _set.remove(_id); }
    BezigVrijgave(const BezigVrijgave&) = delete;
    BezigVrijgave& operator=(const BezigVrijgave&) = delete;

private:
    QSet<QString>& _set;
    QString _id;
};

// A register without main register: it numbers its receipts itself.
class ZonderHoofdkassa final : public SatelliteWithHubSource, public HubReceiptSequenceSource {
public:
    bool isSatelliteWithHub() override { return false; }
    std::optional<qint64> hubReceiptSequence(const QString&) override { return std::nullopt; }
};

ZonderHoofdkassa& zonderHoofdkassa() {
    static ZonderHoofdkassa instance;
    return instance;
}

GeenVoorraadBoeking& geenVoorraadBoeking() {
    static GeenVoorraadBoeking instance;
    return instance;
}

bool isBruikbaarArtikel(const ProductEntry& product) {
    return product.isActive && !product.deletedAt;
}

std::optional<QString> nietLeeg(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The local products the order names, as the booking needs them.
struct ProductKennis {
    QSet<QString> bekend; // exist, active, not deleted
    std::map<QString, ProductEntry> producten;
    std::map<QString, OnlineArtikelInfo> info;
    QSet<QString> statiegeld;
    std::optional<QString> bezorgArtikelId; // only with a delivery fee
};

// The first active, undeleted product whose trimmed lower-case name, or else SKU, is "bezorgkosten".
std::optional<QString> bezorgkostenArtikelId(AppDatabase& database, const QString& tenantId,
                                             const QString& locationId) {
    const auto isBezorgkosten = [](const QString& text) {
        return text.trimmed().toLower() == QLatin1String("bezorgkosten");
    };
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
        if (!product || !isBruikbaarArtikel(*product))
            continue;
        kennis.bekend.insert(id);
        kennis.producten.emplace(id, *product);
        kennis.info.emplace(
            id, OnlineArtikelInfo{nietLeeg(product->revenueGroupId), nietLeeg(product->taxRateId)});
        if (product->productType == QLatin1String("deposit"))
            kennis.statiegeld.insert(id);
    }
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
        if (metMarkering)
            PosLocalKvRepository(database).setString(
                sleutel(OnlineBestellingVerwerking::kBestelbonKey, detail.summary.id), jsonUtcTime(nu));
        const std::vector<PrintTargetEntry> targets =
            PrintTargetRepository(database).listByDocumentType(QStringLiteral("receipt"));
        if (targets.empty())
            return std::nullopt;
        const ReceiptConfig config = receiptConfig.load(locationId, tenantId);
        const QString shopName = config.headerLines.isEmpty() ? QString() : config.headerLines.first();
        const std::optional<QString> logo =
            config.hasHeaderLogo() ? config.headerLogoPath : std::optional<QString>();
        const Json payload = onlineBestelbonPayload(detail, shopName, logo, targets.front().targetId);
        return enqueuePrintDocument(
            database, ids, {QStringLiteral("online_order_ticket"), detail.summary.id, jsonText(payload), nu});
    });
}

} // namespace online_bestelling_verwerking_detail

struct OnlineBestellingVerwerking::Context {
    online_bestelling_verwerking_detail::ProductKennis kennis;
    OrderTicketPrintPolicy policy;
};

OnlineBestellingVerwerking::OnlineBestellingVerwerking(PosShellDependencies& deps,
                                                       PosServiceModeStore& serviceModes,
                                                       OnlineBestellingVerwerkingOpties opties,
                                                       const Clock* clock, IdSource* ids)
    : _deps(deps), _serviceModes(serviceModes), _opties(std::move(opties)),
      _clock(clock ? *clock : SystemClock::instance()), _ids(ids ? *ids : UuidIdSource::instance()) {}

OnlineBestellingVerwerking::~OnlineBestellingVerwerking() = default;

bool OnlineBestellingVerwerking::neemBezig(const QString& onlineOrderId) {
    if (_bezig.contains(onlineOrderId))
        return false;
    _bezig.insert(onlineOrderId);
    return true;
}

QString OnlineBestellingVerwerking::tenantId() const {
    return _opties.tenantId ? _opties.tenantId() : _deps.tenantId;
}

QString OnlineBestellingVerwerking::locationId() const {
    return _opties.locationId ? _opties.locationId() : _deps.locationId;
}

QDateTime OnlineBestellingVerwerking::now() const {
    return _clock.nowUtc();
}

CommandMetadata OnlineBestellingVerwerking::metadata(const QDateTime& tijd) const {
    CommandMetadata metadata =
        CommandMetadata::fresh(_clock, _ids, _deps.deviceId, QString::fromLatin1(kActor));
    metadata.createdAt = tijd;
    return metadata;
}

void OnlineBestellingVerwerking::audit(AppDatabase& database, const QString& onlineOrderId,
                                       const QString& type, const QString& detail) const {
    AuditEvent event;
    event.id = _ids.newId();
    event.type = type;
    event.occurredAt = now();
    event.actorId = QString::fromLatin1(kActor);
    event.payload = Json{{"entityType", "online_order"}, {"entityId", onlineOrderId}, {"detail", detail}};
    const TaskOutcome<void> written = outcomeOf([&] { AuditRepository(database).append(event); });
    if (!written)
        vlog(QStringLiteral("online_order.audit_failed ") + type + QStringLiteral(" ") +
             written.errorMessage());
}

QCoro::Task<void> OnlineBestellingVerwerking::auditOnline(QString onlineOrderIdArgument, QString typeArgument,
                                                          QString detailArgument) {
    const QString onlineOrderId = onlineOrderIdArgument;
    const QString type = typeArgument;
    const QString detail = detailArgument;
    auto writing = asOutcome(_deps.database.run(
        [this, onlineOrderId, type, detail](AppDatabase& d) { audit(d, onlineOrderId, type, detail); }));
    const TaskOutcome<void> written = co_await writing;
    if (!written)
        vlog(QStringLiteral("online_order.audit_failed ") + type + QStringLiteral(" ") +
             written.errorMessage());
}

QCoro::Task<std::optional<QString>>
OnlineBestellingVerwerking::verwerkOnlineBestellingEenmalig(OnlineOrderDetail detailArgument) {
    using namespace online_bestelling_verwerking_detail;
    const OnlineOrderDetail detail = detailArgument;
    const QString id = detail.summary.id;
    if (!neemBezig(id))
        co_return std::nullopt;
    const BezigVrijgave vrijgave(_bezig, id);

    auto lezen = _deps.database.run([id](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        return std::pair<bool, bool>(kv.getString(sleutel(kVerwerktKey, id)).has_value(),
                                     kv.getString(sleutel(kBestelbonKey, id)).has_value());
    });
    const std::pair<bool, bool> marks = co_await lezen;
    if (marks.first)
        co_return std::nullopt;

    if (!marks.second) {
        const QString tenant = tenantId();
        const QString location = locationId();
        const QDateTime nu = now();
        auto opslaan = asOutcome(_deps.database.run([this, detail, tenant, location, nu](AppDatabase& d) {
            return slaBestelbonOp(d, *_deps.receiptConfig, _ids, detail, tenant, location, nu, true);
        }));
        const TaskOutcome<std::optional<QString>> opgeslagen = co_await opslaan;
        if (!opgeslagen) {
            auto auditing =
                auditOnline(id, QStringLiteral("online_order.counter_bon_failed"), opgeslagen.errorMessage());
            co_await auditing;
        } else if (opgeslagen.value()) {
            _deps.printEvents.emitPrintRequested(*opgeslagen.value());
        }
    }

    auto verwerken = verwerkGeaccepteerdeOnlineBestelling(detail);
    const std::optional<QString> tekst = co_await verwerken;
    const QDateTime klaar = now();
    auto markeren = _deps.database.run([id, klaar](AppDatabase& d) {
        PosLocalKvRepository(d).setString(sleutel(kVerwerktKey, id), jsonUtcTime(klaar));
    });
    co_await markeren;
    co_return tekst;
}

QCoro::Task<void> OnlineBestellingVerwerking::printOnlineOrderBonOnAccept(OnlineOrderDetail detailArgument) {
    using namespace online_bestelling_verwerking_detail;
    const OnlineOrderDetail detail = detailArgument;
    const QString tenant = tenantId();
    const QString location = locationId();
    const QDateTime nu = now();
    auto opslaan = _deps.database.run([this, detail, tenant, location, nu](AppDatabase& d) {
        return slaBestelbonOp(d, *_deps.receiptConfig, _ids, detail, tenant, location, nu, false);
    });
    const std::optional<QString> documentId = co_await opslaan;
    if (documentId)
        _deps.printEvents.emitPrintRequested(*documentId);
}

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
    auto lezen = _deps.database.run([this, detail, id, tenant, location](AppDatabase& d) {
        Stand stand;
        PosLocalKvRepository kv(d);
        stand.lokaalOrderId = kv.getString(sleutel(kOrderKey, id)).value_or(QString());
        if (stand.lokaalOrderId.isEmpty()) {
            stand.lokaalOrderId = _ids.newId();
            kv.setString(sleutel(kOrderKey, id), stand.lokaalOrderId);
        }
        stand.werkbon = kv.getString(sleutel(kWerkbonKey, id)).has_value();
        stand.verkoop = kv.getString(sleutel(kVerkoopKey, id)).has_value();
        stand.kennis = leesProductKennis(d, detail, tenant, location);
        return stand;
    });
    const Stand stand = co_await lezen;
    const Context context{stand.kennis, _opties.orderTicketPolicy ? _opties.orderTicketPolicy()
                                                                  : _deps.defaultOrderTicketPrintPolicy};

    if (!stand.werkbon) {
        auto maken = asOutcome(maakWerkbon(detail, stand.lokaalOrderId, tijd, context));
        const TaskOutcome<void> gemaakt = co_await maken;
        if (!gemaakt) {
            auto auditing =
                auditOnline(id, QStringLiteral("online_order.kitchen_failed"), gemaakt.errorMessage());
            co_await auditing;
        }
    }

    if (!isOnlineVooruitbetaald(detail.summary) || stand.verkoop)
        co_return std::nullopt;
    auto boeken = boekVerkoop(detail, stand.lokaalOrderId, tijd, context);
    const std::optional<QString> tekst = co_await boeken;
    co_return tekst;
}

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
    request.regelsOverride = std::move(regels);
    request.onlineKop = onlineWerkbonKop(detail);

    const QString id = detail.summary.id;
    auto maken = _deps.database.run([this, request, id, tijd](AppDatabase& d) {
        return d.connection().transaction([&] {
            const QStringList documenten = _deps.orderTicketService->createOrderTickets(request);
            PosLocalKvRepository(d).setString(sleutel(kWerkbonKey, id), jsonUtcTime(tijd));
            return documenten;
        });
    });
    const QStringList documenten = co_await maken;
    for (const QString& documentId : documenten)
        _deps.printEvents.emitPrintRequested(documentId);
}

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
    if (plan.reden) {
        auto auditing = auditOnline(id, QStringLiteral("online_order.not_booked"), *plan.reden);
        co_await auditing;
        co_return nietGeboekt(onlineBoekRedenTekst(*plan.reden));
    }

    // An earlier attempt: a finalized order only needs its mark; a cancelled one (a booking that stopped
    // halfway and was undone) is booked afresh under a new local order id; an order left open is not touched.
    enum class Eerder { geen, afgerond, opnieuw, halfOpgebouwd };
    auto kijken = _deps.database.run([this, id, lokaalOrderId](AppDatabase& d) {
        const std::optional<OrderFoundationEntry> order =
            OrderFoundationRepository(d).findById(lokaalOrderId);
        if (!order)
            return std::pair<Eerder, QString>(Eerder::geen, lokaalOrderId);
        if (order->status == QLatin1String("finalized")) {
            PosLocalKvRepository(d).setString(sleutel(kVerkoopKey, id), lokaalOrderId);
            return std::pair<Eerder, QString>(Eerder::afgerond, lokaalOrderId);
        }
        if (order->status == QLatin1String("cancelled")) {
            const QString nieuw = _ids.newId();
            PosLocalKvRepository(d).setString(sleutel(kOrderKey, id), nieuw);
            return std::pair<Eerder, QString>(Eerder::opnieuw, nieuw);
        }
        return std::pair<Eerder, QString>(Eerder::halfOpgebouwd, lokaalOrderId);
    });
    const std::pair<Eerder, QString> eerder = co_await kijken;
    if (eerder.first == Eerder::afgerond)
        co_return std::nullopt;
    if (eerder.first == Eerder::halfOpgebouwd) {
        auto auditing =
            auditOnline(id, QStringLiteral("online_order.not_booked"), QStringLiteral("half_opgebouwd"));
        co_await auditing;
        co_return nietGeboekt(QStringLiteral("een eerdere poging is halverwege gestopt"));
    }
    lokaalOrderId = eerder.second;

    auto boeken = asOutcome(boekStappen(detail, lokaalOrderId, tijd, plan, context));
    const TaskOutcome<std::optional<QString>> geboekt = co_await boeken;
    if (geboekt && !geboekt.value())
        co_return std::nullopt;

    std::optional<QString> tekst;
    if (!geboekt) {
        auto auditing =
            auditOnline(id, QStringLiteral("online_order.booking_failed"), geboekt.errorMessage());
        co_await auditing;
        tekst = nietGeboekt(posShellFriendlyErrorMessage(geboekt.errorMessage()));
    } else {
        tekst = geboekt.value();
    }
    auto annuleren = annuleerHalfOpgebouwd(lokaalOrderId, tijd);
    co_await annuleren;
    co_return tekst;
}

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
    create.isExternal = true;
    create.externalOrderId = id;
    create.externalSource = QStringLiteral("online");
    create.createdByUserId = QString::fromLatin1(kActor);
    create.ownerUserId = QString::fromLatin1(kActor);
    auto creating = pos_shell_commands::runCommand(
        _deps, std::move(create), [this](AppDatabase& d) { return CreateOrderCommandExecutor(d, _ids); });
    co_await creating;

    // The customer's name on the order (the order command takes none).
    const QString naam = detail.summary.customerName.trimmed();
    if (!naam.isEmpty()) {
        const QDateTime nu = now();
        auto herkomst = _deps.database.run([lokaalOrderId, naam, nu](AppDatabase& d) {
            OrderFoundationRepository orders(d);
            std::optional<OrderFoundationEntry> order = orders.findById(lokaalOrderId);
            if (!order || order->customerName == std::optional<QString>(naam))
                return;
            order->customerName = naam;
            order->version += 1;
            order->updatedAt = nu;
            orders.update(*order);
        });
        co_await herkomst;
    }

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
        return pos_shell_commands::runCommand(_deps, std::move(command), [this](AppDatabase& d) {
            return AddProductToOrderCommandExecutor(d, _ids);
        });
    };

    std::optional<QString> laatsteProductRegel;
    for (const OnlineOrderLine& line : plan.regels) {
        const std::optional<OnlineRegelSplitsing> split = splitsOnlineRegel(line);
        auto adding = voegRegelToe(line.productId.trimmed(), split ? split->basisNaam : line.name,
                                   line.quantity, split ? split->basisPrijsCents : line.unitPriceCents);
        const QString regelId = co_await adding;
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
            command.quantity = static_cast<double>(line.quantity);
            command.priceDeltaCents = optie.priceCents;
            // The option's product only when it may act as an option; else the option's own name.
            if (optie.productId) {
                const auto product = context.kennis.producten.find(*optie.productId);
                if (product != context.kennis.producten.end() &&
                    ProductRoleValidator::canActAsModifierProduct(product->second.productRole)) {
                    command.name = product->second.name;
                    command.modifierProductId = product->second.id;
                    command.taxRateId = nietLeeg(product->second.taxRateId);
                    command.revenueGroupId = nietLeeg(product->second.revenueGroupId);
                }
            }
            auto addingOption =
                pos_shell_commands::runCommand(_deps, std::move(command), [this](AppDatabase& d) {
                    return AddModifierToOrderCommandExecutor(d, _ids);
                });
            co_await addingOption;
        }
    }

    if (plan.bezorgArtikelId) {
        auto adding =
            voegRegelToe(*plan.bezorgArtikelId, QStringLiteral("Bezorgkosten"), 1, detail.deliveryFeeCents);
        co_await adding;
    }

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
        auto discounting = pos_shell_commands::runCommand(_deps, std::move(command), [this](AppDatabase& d) {
            return AddAttachedOrderLineCommandExecutor(d, _ids);
        });
        co_await discounting;
    }

    auto totaliseren = _deps.database.run([lokaalOrderId](AppDatabase& d) {
        return OrderTotalsCalculator::instance()
            .calculate(OrderLineRepository(d).listByOrder(lokaalOrderId))
            .totalCents;
    });
    const qint64 totaal = co_await totaliseren;
    if (totaal != plan.nettoCents) {
        auto auditing = auditOnline(id, QStringLiteral("online_order.amount_mismatch"),
                                    QStringLiteral("bon %1, verwacht %2").arg(totaal).arg(plan.nettoCents));
        co_await auditing;
        co_return nietGeboekt(onlineBoekRedenTekst(QStringLiteral("bedrag_klopt_niet")));
    }

    FinalizeSaleCommand finalize;
    finalize.metadata = metadata(tijd);
    finalize.saleId = _ids.newId();
    finalize.orderId = lokaalOrderId;
    finalize.cashierUserId = QString::fromLatin1(kActor);
    finalize.cashierDisplayName = QStringLiteral("Online");
    finalize.deviceLabel = _deps.deviceLabel;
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
    const QString saleId = finalize.saleId;
    const OrderTicketPrintPolicy policy = context.policy;
    auto finalizing =
        pos_shell_commands::runCommand(_deps, std::move(finalize), [this, policy](AppDatabase& d) {
            SatelliteWithHubSource& satellite =
                _opties.isSatelliteWithHub ? *_opties.isSatelliteWithHub : zonderHoofdkassa();
            HubReceiptSequenceSource& hub =
                _opties.hubReceiptSequence ? *_opties.hubReceiptSequence : zonderHoofdkassa();
            VoorraadBoeking& voorraad = _opties.voorraad ? *_opties.voorraad : geenVoorraadBoeking();
            return FinalizeSaleCommandExecutor(
                d, *_deps.fiscalJournal, voorraad, _deps.printEvents,
                FinalizeSaleNumberSources{satellite, hub, _opties.hubOrderSequence,
                                          _opties.lokaalOrderSequence},
                FinalizeSaleOrderTicketSettings{_deps.orderTicketService.get(), policy,
                                                QStringLiteral("Online")},
                _opties.documentsFolder, _ids);
        });
    co_await finalizing;

    auto markeren = _deps.database.run([id, saleId](AppDatabase& d) {
        PosLocalKvRepository(d).setString(sleutel(kVerkoopKey, id), saleId);
    });
    co_await markeren;
    co_return std::nullopt;
}

QCoro::Task<void> OnlineBestellingVerwerking::annuleerHalfOpgebouwd(QString lokaalOrderIdArgument,
                                                                    QDateTime tijdArgument) {
    const QString lokaalOrderId = lokaalOrderIdArgument;
    const QDateTime tijd = tijdArgument;
    auto lezen = _deps.database.run([lokaalOrderId](AppDatabase& d) {
        const auto order = OrderFoundationRepository(d).findById(lokaalOrderId);
        return order && order->status == QLatin1String("open");
    });
    const bool open = co_await lezen;
    if (!open)
        co_return;
    CancelOrderCommand command{metadata(tijd), lokaalOrderId, _deps.deviceId, QString::fromLatin1(kActor)};
    auto cancelling =
        asOutcome(pos_shell_commands::runCommand(_deps, std::move(command), [this](AppDatabase& d) {
            return CancelOrderCommandExecutor(d, *_deps.fiscalJournal, _ids, _clock);
        }));
    const TaskOutcome<QString> cancelled = co_await cancelling;
    if (!cancelled)
        vlog(QStringLiteral("online_order.cancel_failed order=") + lokaalOrderId + QStringLiteral(" ") +
             cancelled.errorMessage());
}

} // namespace venquil
