#pragma once

// The register's background poller of online orders. One pass (`ronde`) reads the queue of active orders
// once: it accepts new orders automatically where this register may and the shop asks for it, hands the
// orders this register accepted and did not finish yet to the booking operation, hands the cancelled
// orders this register processed and did not undo yet to the cancellation operation, and counts the new
// orders still waiting for acceptance. Runs on the event loop; a pass is never re-entered.

#include "core/online/online_order_records.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class OnlineOrdersService;

class OnlineWachter {
public:
    // Processing and cancelling get this many attempts per order for the life of the watcher.
    static constexpr int kMaxPogingen = 3;

    struct Deps {
        OnlineOrdersService* service = nullptr; // not owned
        QString deviceId;
        // True on the main register and on a register on its own; an extra register never accepts itself.
        bool magZelfAccepteren = false;
        // Whether the key exists in the device's key-value table.
        std::function<QCoro::Task<bool>(QString key)> markerBestaat;
        // Asked once per pass, before anything is accepted automatically; unset counts as no.
        std::function<QCoro::Task<bool>()> automatischAccepteren;
        // Receives every operator notice; may be unset.
        std::function<void(QString)> melding;
        // The handling of an accepted order and of a cancelled one; each gives an operator text or none.
        std::function<QCoro::Task<std::optional<QString>>(OnlineOrderDetail)> verwerk;
        std::function<QCoro::Task<std::optional<QString>>(OnlineOrderDetail)> annuleer;
    };

    explicit OnlineWachter(Deps deps);

    // The number of new orders still waiting for acceptance; none while a pass runs or when the queue could
    // not be read. Errors outside the guarded steps reach the caller, with the pass ended.
    QCoro::Task<std::optional<int>> ronde();

    bool isBezig() const { return *_bezig; }

private:
    // Processes one accepted order: its detail, the booking operation and the notice; errors are swallowed.
    QCoro::Task<void> afmaken(QString orderId, bool automatisch);
    // Counts one attempt under `key`; true while at most kMaxPogingen were made.
    bool magNogEens(const QString& key);
    void meld(const QString& tekst) const;

    Deps _deps;
    QHash<QString, int> _pogingen;
    // Shared with the mark of a running pass (core/runtime/shared_mark.h).
    std::shared_ptr<bool> _bezig = std::make_shared<bool>(false);

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

// The notice after an automatic accept: "Online bestelling A12 automatisch geaccepteerd (klaar 18:45)."
// followed by " " and the booking's message when there is one.
QString onlineAutomatischGeaccepteerdMelding(const OnlineOrderSummary& order,
                                             const std::optional<QString>& boekingMelding);

} // namespace venquil
