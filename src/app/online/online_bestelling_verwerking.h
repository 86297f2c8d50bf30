#pragma once

// Turns an accepted online order into the register's own work, each part at most once per order on this
// device: the counter ticket, the kitchen tickets and, when the customer prepaid online, a finalized
// "webshop" sale paid with the method "online". Marks in pos_local_kv record what was done, so the watcher,
// the online orders panel and a restart never do a part twice. The sales session controller delegates its
// online operations here. Runs on the event loop; database work goes to the register's worker.

#include "core/online/online_order_records.h"
#include "core/printing/order_ticket_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace venquil {

class AppDatabase;
class Clock;
class HubOrderSequenceSource;
class HubReceiptSequenceSource;
class IdSource;
class LokaalOrderSequenceSource;
class PosServiceModeStore;
class SatelliteWithHubSource;
class VoorraadBoeking;
struct CommandMetadata;
struct OnlineBoekPlan;
struct PosShellDependencies;

// Everything the booking reads at the moment it needs it; an unset member takes the default in its comment.
// Pointers must outlive the service.
struct OnlineBestellingVerwerkingOpties {
    std::function<QString()> tenantId;                         // the holder's tenant id
    std::function<QString()> locationId;                       // the holder's location id
    std::function<OrderTicketPrintPolicy()> orderTicketPolicy; // the holder's default policy
    std::function<bool()> cashManagementEnabled;               // false
    // Where the receipt logos live (the documents folder).
    QString documentsFolder;
    // The numbering of the booked sale; null: a register without main register (own counters).
    SatelliteWithHubSource* isSatelliteWithHub = nullptr;
    HubReceiptSequenceSource* hubReceiptSequence = nullptr;
    HubOrderSequenceSource* hubOrderSequence = nullptr;
    LokaalOrderSequenceSource* lokaalOrderSequence = nullptr;
    // The stock booking of the sale; null: none.
    VoorraadBoeking* voorraad = nullptr;
};

class OnlineBestellingVerwerking {
public:
    // Keys in pos_local_kv, followed by the online order id.
    static constexpr const char* kOrderKey = "online.order.";
    static constexpr const char* kBestelbonKey = "online.bestelbon.";
    static constexpr const char* kWerkbonKey = "online.werkbon.";
    static constexpr const char* kVerkoopKey = "online.verkoop.";
    static constexpr const char* kVerwerktKey = "online.verwerkt.";
    // The actor of everything booked for an online order.
    static constexpr const char* kActor = "online";

    // `clock` and `ids` must outlive the service (null: the system clock and UUIDs).
    OnlineBestellingVerwerking(PosShellDependencies& deps, PosServiceModeStore& serviceModes,
                               OnlineBestellingVerwerkingOpties opties = {}, const Clock* clock = nullptr,
                               IdSource* ids = nullptr);
    ~OnlineBestellingVerwerking();
    OnlineBestellingVerwerking(const OnlineBestellingVerwerking&) = delete;
    OnlineBestellingVerwerking& operator=(const OnlineBestellingVerwerking&) = delete;

    // The whole handling of an accepted order, at most once: the counter ticket (when not marked), then
    // verwerkGeaccepteerdeOnlineBestelling, then the "handled" mark. None at once while the order is being
    // handled, and when it was handled before. Errors outside the guarded steps reach the caller (the
    // order is then handled again later).
    QCoro::Task<std::optional<QString>> verwerkOnlineBestellingEenmalig(OnlineOrderDetail detail);
    // Stores and prints the counter ticket only (again), without a mark. Nothing without a receipt printer.
    // Errors reach the caller.
    QCoro::Task<void> printOnlineOrderBonOnAccept(OnlineOrderDetail detail);
    // The kitchen tickets (when not marked) and, for an order paid online in advance, the sale (when not
    // marked). Gives the operator text of a booking that was refused or failed, else none.
    QCoro::Task<std::optional<QString>> verwerkGeaccepteerdeOnlineBestelling(OnlineOrderDetail detail);

    // The online orders being handled now. The cancellation handling takes an order id with neemBezig
    // (false: already taken) and gives it back with geefVrij.
    bool bezigMet(const QString& onlineOrderId) const { return _bezig.contains(onlineOrderId); }
    bool neemBezig(const QString& onlineOrderId);
    void geefVrij(const QString& onlineOrderId) { _bezig.remove(onlineOrderId); }

private:
    struct Context;
    QCoro::Task<void> maakWerkbon(OnlineOrderDetail detail, QString lokaalOrderId, QDateTime tijd,
                                  Context context);
    QCoro::Task<std::optional<QString>> boekVerkoop(OnlineOrderDetail detail, QString lokaalOrderId,
                                                    QDateTime tijd, Context context);
    // The booking commands; none when the sale was finalized, the operator text when the total of the
    // booked lines differs from the plan. A failing command throws.
    QCoro::Task<std::optional<QString>> boekStappen(OnlineOrderDetail detail, QString lokaalOrderId,
                                                    QDateTime tijd, OnlineBoekPlan plan, Context context);
    // Cancels the local order of a booking that stopped halfway, so it does not stay open.
    QCoro::Task<void> annuleerHalfOpgebouwd(QString lokaalOrderId, QDateTime tijd);
    // Actor "online", this device, the given time.
    CommandMetadata metadata(const QDateTime& tijd) const;
    // Synchronous; call inside a database job. A failure to write is logged and ignored.
    void audit(AppDatabase& database, const QString& onlineOrderId, const QString& type,
               const QString& detail) const;
    QCoro::Task<void> auditOnline(QString onlineOrderId, QString type, QString detail);
    QString tenantId() const;
    QString locationId() const;
    QDateTime now() const;

    PosShellDependencies& _deps;
    PosServiceModeStore& _serviceModes;
    OnlineBestellingVerwerkingOpties _opties;
    const Clock& _clock;
    IdSource& _ids;
    QSet<QString> _bezig;
};

} // namespace venquil
