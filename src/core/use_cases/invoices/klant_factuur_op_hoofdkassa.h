#pragma once

// On the main register: applies the customers, invoices and invoice payments that the other registers of
// the location report, lists the location's invoices for them and has an invoice mailed for them. The main
// register settles the customer record numbers; invoice ids and numbers stay as the issuing register made
// them.
//
// `verwerk` runs inside the receiver's register-database job and transaction and only queues what has to
// be announced afterwards (the customer to every register and the portal, the invoice and the payments to
// the portal). `nawerk` runs that queue on the event loop once the transaction committed; `verwerpNawerk`
// drops it after a failed transaction. The queue is shared between the database worker and the event loop
// and guarded by a mutex. Each follow-up entry knows how to check that its rows are stored: `verwerk` first
// drops the entries whose rows are not (their transaction failed) and keeps those that committed but have
// not run yet.

#include "core/domain/sales/customer_entry.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/invoices/klant_factuur_naar_hoofdkassa.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace QCoro {
template <typename T> class Task;
} // namespace QCoro

namespace venquil {

class AppDatabase;

using Json = nlohmann::ordered_json;

class KlantFactuurOpHoofdkassa {
public:
    // The follow-up actions the main register's runtime supplies; each starts its work without being
    // awaited. An unset action is skipped (mail: false).
    struct Nawerk {
        std::function<void(CustomerEntry)> klant;
        std::function<void(QString invoiceId, std::optional<QString> saleId)> factuur;
        std::function<void()> ontvangsten;
        std::function<QCoro::Task<bool>(QString invoiceId, bool herinnering)> mail;
    };

    // The getters give the main register's tenant and location; they are read for every call, on the
    // database worker, so they must be safe to call from there. The database must outlive the service.
    KlantFactuurOpHoofdkassa(AppDatabase& database, std::function<QString()> tenantId,
                             std::function<QString()> locationId, Nawerk nawerk,
                             const Clock& clock = SystemClock::instance(),
                             IdSource& ids = UuidIdSource::instance());

    KlantFactuurOpHoofdkassa(const KlantFactuurOpHoofdkassa&) = delete;
    KlantFactuurOpHoofdkassa& operator=(const KlantFactuurOpHoofdkassa&) = delete;

    // Inside the receiver's job and transaction. True when the event was applied or was known already,
    // false when it is refused (a required key missing or of the wrong type, an unknown event type). An
    // optional key of the wrong type throws std::invalid_argument, which fails the whole transaction.
    bool verwerk(const QString& deviceId, const QString& eventType, const Json& payload);
    // Event loop, after the commit: runs the queued follow-up actions in order and empties the queue. An
    // action that throws is logged and the next one runs.
    void nawerk();
    // Event loop, after a failed transaction: nothing queued so far runs. Entries whose rows did commit
    // after all come back with the next `verwerk`.
    void verwerpNawerk();

    // Inside a register job. The invoice list objects of the main register's location (or without one):
    // not deleted, of the customer when given (a blank id counts as none), with `alleenOpen` not paid,
    // cancelled or draft; newest invoice date first, at most `limiet`.
    std::vector<Json> facturen(const std::optional<QString>& customerId, bool alleenOpen = true,
                               int limiet = 200);
    // Inside a register job: whether the invoice is in the store.
    bool factuurBekend(const QString& invoiceId);
    // Event loop: false for an invoice that is not in the store (checked in a database job) or without a
    // mail action; else the mail action's answer. Defined with the main register's follow-up actions
    // (app/network/klant_factuur_nawerk.cpp), where the event loop's coroutine support is at hand.
    QCoro::Task<bool> mail(QString invoiceId, bool herinnering);

private:
    struct Pakket {
        std::vector<std::function<void()>> acties;
        // Inside a job: whether the rows the actions announce are stored.
        std::function<bool(AppDatabase&)> vastgelegd;
        // Set by verwerpNawerk: not run before `verwerk` has checked it.
        bool nagaan = false;
    };

    bool klant(const Json& map, Pakket& pakket);
    bool factuur(const Json& map, Pakket& pakket);
    bool ontvangst(const Json& map, const QString& deviceId, Pakket& pakket);
    qint64 vrijKlantnummer(qint64 voorgesteld, const QString& customerId, const QString& tenantId);
    void ruimMisluktNawerkOp();

    AppDatabase& _database;
    std::function<QString()> _tenantId;
    std::function<QString()> _locationId;
    Nawerk _nawerk;
    const Clock& _clock;
    IdSource& _ids;
    std::mutex _mutex;
    std::vector<Pakket> _wachtrij;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
