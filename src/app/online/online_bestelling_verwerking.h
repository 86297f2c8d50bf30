#pragma once

// Turns an accepted online order into the register's own work, each part at most once per order on this
// device: the counter ticket, the kitchen tickets and, when the customer prepaid online, a finalized
// "webshop" sale paid with the method "online". Marks in pos_local_kv record what was done, so the watcher,
// the online orders panel and a restart never do a part twice. The sales session controller delegates its
// online operations here. Runs on the event loop; database work goes to the register's worker.

#include "core/online/online_order_records.h"
#include "core/printing/order_ticket_service.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class Clock;
class IdSource;
class PosServiceModeStore;
class PosShellNumberSources;
struct CommandMetadata;
struct ExecuteLinkedRetourCommand;
struct LinkedRetourLineInput;
struct OnlineBoekPlan;
struct OnlineTerugboeking;
struct PosShellDependencies;
struct ProductCustomizationSelectionInput;
struct ProductEntry;
struct RetourClaimUitkomst;

// The return machinery the cancellation books back with (the register's, through the main register). An
// unset member takes the default in its comment.
struct OnlineRetourPoorten {
    // The claim of the returned quantities at the main register; none when nobody answered.
    std::function<QCoro::Task<std::optional<RetourClaimUitkomst>>(QString saleId,
                                                                  QList<LinkedRetourLineInput> lines,
                                                                  QString retourSaleId)>
        claimen; // none (no main register)
    // Drops a claim; never throws.
    std::function<QCoro::Task<void>(QString retourSaleId)> vrijgeven; // nothing
    // Books the return; the return sale id. Throws the state error of a refused command.
    std::function<QCoro::Task<QString>(ExecuteLinkedRetourCommand command)>
        boeken; // the return executor over the holder, numbered by `numberSources`
};

// Everything the booking reads at the moment it needs it; an unset member takes the default in its comment.
// Pointers must outlive the service.
struct OnlineBestellingVerwerkingOpties {
    std::function<QString()> tenantId;   // the holder's tenant id
    std::function<QString()> locationId; // the holder's location id
    // Resolved once per handling.
    std::function<QCoro::Task<OrderTicketPrintPolicy>()> orderTicketPolicy; // the holder's default policy
    std::function<bool()> cashManagementEnabled;                            // false
    // Where the receipt logos live (the documents folder).
    QString documentsFolder;
    // The receipt and order number sources of one command, made on the event loop when the command is
    // about to run. Unset: a register without main register (own counters).
    std::function<std::shared_ptr<PosShellNumberSources>()> numberSources;
    OnlineRetourPoorten retour;
};

// What the cancellation did in the kitchen.
enum class OnlineKeukenAnnulering {
    nietNodig, // no kitchen ticket went out here, or it was cancelled before
    gemeld,    // the cancellation ticket was created
    mislukt,   // it could not be created; the next handling tries again
};

// The operator sentence of a cancellation: the rules' sentence, and when the cancellation ticket could not
// be sent a closing sentence that asks the operator to tell the kitchen. None when there is nothing to tell.
std::optional<QString> onlineAnnuleringTekst(OnlineKeukenAnnulering keuken, const QString& label,
                                             const std::optional<QString>& refundStatus,
                                             const std::optional<OnlineTerugboeking>& terugboeking);

class OnlineBestellingVerwerking {
public:
    // Keys in pos_local_kv, followed by the online order id.
    static constexpr const char* kOrderKey = "online.order.";
    static constexpr const char* kBestelbonKey = "online.bestelbon.";
    static constexpr const char* kWerkbonKey = "online.werkbon.";
    static constexpr const char* kVerkoopKey = "online.verkoop.";
    static constexpr const char* kVerwerktKey = "online.verwerkt.";
    static constexpr const char* kAnnuleringKey = "online.annulering.";
    static constexpr const char* kRetourKey = "online.retour.";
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

    // Undoes, once, what the acceptance did here: a cancellation ticket to the kitchen when a work ticket
    // went out, a linked return of the booked sale. The operator text, or none when there was nothing to do
    // or the order is being handled now. Errors reading marks or sales reach the caller.
    QCoro::Task<std::optional<QString>> verwerkOnlineAnnulering(OnlineOrderDetail detail);
    // The kitchen half: marked before it is tried; a failure removes the mark again so the next handling
    // retries.
    QCoro::Task<OnlineKeukenAnnulering> meldOnlineAnnuleringAanKeuken(OnlineOrderDetail detail);
    // The booking half: none when there is nothing (more) to book back.
    QCoro::Task<std::optional<OnlineTerugboeking>> boekOnlineAnnuleringTerug(OnlineOrderDetail detail);

    // Loading an order into the active sale. Per id (in order) the product when it exists, is active and
    // is not deleted.
    QCoro::Task<std::vector<std::optional<ProductEntry>>> bruikbareArtikelen(QStringList productIds);
    // The options as choices of the customisation overlay: an option naming a usable product that may act
    // as an option carries that product, any other its own name only.
    QCoro::Task<QList<ProductCustomizationSelectionInput>>
    onlineOptiesAlsKeuzes(std::vector<OnlineOrderLineOption> opties);
    // Records where an order came from (channel, customer name, external id and source); nothing when the
    // order is missing or already says so.
    QCoro::Task<void> werkOrderHerkomstBij(QString orderId, QString salesChannel,
                                           std::optional<QString> customerName,
                                           std::optional<QString> externalOrderId,
                                           std::optional<QString> externalSource);

    // The online orders being handled now. The cancellation handling takes an order id with neemBezig
    // (false: already taken) and gives it back with geefVrij.
    bool bezigMet(const QString& onlineOrderId) const { return _bezig->contains(onlineOrderId); }
    bool neemBezig(const QString& onlineOrderId);
    void geefVrij(const QString& onlineOrderId) { _bezig->remove(onlineOrderId); }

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
    static void audit(AppDatabase& database, IdSource& ids, const Clock& clock, const QString& onlineOrderId,
                      const QString& type, const QString& detail);
    QCoro::Task<void> auditOnline(QString onlineOrderId, QString type, QString detail);
    QCoro::Task<OrderTicketPrintPolicy> orderTicketPolicy();
    QCoro::Task<QString> boekRetour(ExecuteLinkedRetourCommand command);
    QString tenantId() const;
    QString locationId() const;
    QDateTime now() const;

    PosShellDependencies& _deps;
    PosServiceModeStore& _serviceModes;
    OnlineBestellingVerwerkingOpties _opties;
    const Clock& _clock;
    IdSource& _ids;
    // Shared with the marks of the handlings under way (core/runtime/shared_mark.h).
    std::shared_ptr<QSet<QString>> _bezig = std::make_shared<QSet<QString>>();

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
