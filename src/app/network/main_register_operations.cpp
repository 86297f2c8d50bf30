/*
 * Answers requests from the other registers with this register's own services and its own
 * database. `make` builds one shared set of services over the borrowed dependencies, `install`
 * points the hub server's hooks at it, and `syncOperations` offers the same set to the receiver of
 * sync events. Each hook is a thin lambda that starts a coroutine holding the set by shared
 * pointer, so the services stay alive while a request is suspended. Changes to returns and gift
 * cards run as jobs on the register database, while searches and reports use the read-only link.
 * That link is filled in by `install`, so a hook that reads depends on it having run first.
 */
#include "app/network/main_register_operations.h"

#include "app/network/klant_factuur_nawerk.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/gift_cards/kadobon_op_hoofdkassa.h"
#include "core/use_cases/invoices/klant_factuur_op_hoofdkassa.h"
#include "core/use_cases/reports/locatie_overzicht_op_hoofdkassa.h"
#include "core/use_cases/returns/retour_op_hoofdkassa.h"
#include "core/use_cases/stock/voorraad_van_satelliet.h"
#include "services/customer_api/customer_api_client.h"
#include "services/hub/hub_register_database.h"
#include "services/hub/hub_route_context.h"
#include "services/online/online_bestellingen_op_hoofdkassa.h"

#include <nlohmann/json.hpp>

#include <QCoroFuture>

namespace venquil {

struct MainRegisterOperations::Services {
    // Borrowed from the dependencies and not owned, so it has to outlive this set and every job
    // still running on it.
    AppDatabase* database = nullptr;
    // The server's link to the register database: its read-only connections, for what only reads.
    std::shared_ptr<HubRegisterDatabase> reads;
    // Both ids are handed out by functions that return a copy, so a job can carry its own supplier
    // to another thread without holding the set.
    std::function<QString()> tenantId;
    std::function<QString()> locationId;
    IdSource* ids = nullptr;
    // May be empty; the location report is then computed with an empty list of known registers.
    std::function<QCoro::Task<std::vector<LokaalBekendApparaat>>(QDateTime at)> bekendeApparaten;
    const Clock* clock = nullptr;
    // Shared with a running receipt search on the registers' own reader.
    std::shared_ptr<RetourOpHoofdkassa> retour;
    // One for the lookup and redeem routes, one inside the receiver of issue events.
    std::unique_ptr<KadobonOpHoofdkassa> kadobon;
    std::unique_ptr<KadobonOpHoofdkassa> kadobonUitgifte;
    // Stays null when the dependencies carry no product availability; `syncOperations` checks this
    // before offering the stock callback.
    std::unique_ptr<VoorraadVanSatelliet> voorraad;
    // One instance serves the mail hook and the three invoice callbacks of the sync receiver. The
    // invoice list does not use it and builds a temporary service on a reader instead.
    std::unique_ptr<KlantFactuurOpHoofdkassa> klantFactuur;
    std::unique_ptr<OnlineBestellingenOpHoofdkassa> online;
};

namespace main_register_operations_detail {

using Shared = std::shared_ptr<MainRegisterOperations>;

// A receipt search reads 180 days of receipts: on the registers' own reader, beside the master-data builds;
// the claims held come from the shared service (under its lock), which the job keeps alive until it ended.
QCoro::Task<std::vector<Json>> zoekBonnen(Shared set, qint64 nummer, std::optional<qint64> kassanummer) {
    // The job takes its own shared pointer to the return service, so a search still running on the
    // reader does not depend on this coroutine or the set for its lifetime.
    auto searching = set->services().reads->readForRegister(
        [retour = set->services().retour, nummer, kassanummer](AppDatabase& reader) {
            return retour->zoekIn(reader, nummer, kassanummer);
        });
    std::vector<Json> found = co_await searching;
    co_return found;
}

// The claim is made in a job on the register database, and its outcome is turned into JSON inside
// that job. The job ignores its database argument because the service was built over that same
// database.
QCoro::Task<Json> claimRetour(Shared set, Json request) {
    RetourOpHoofdkassa* retour = set->services().retour.get();
    auto claiming = set->services().database->run(
        [retour, request](AppDatabase&) { return retour->claim(request).toJson(); });
    Json outcome = co_await claiming;
    co_return outcome;
}

QCoro::Task<void> geefRetourVrij(Shared set, QString retourSaleId) {
    // A plain pointer is enough while this coroutine waits: `set` lives in the coroutine frame and
    // keeps the service alive until the job has finished.
    RetourOpHoofdkassa* retour = set->services().retour.get();
    auto releasing = set->services().database->run(
        [retour, retourSaleId](AppDatabase&) { retour->vrijgeven(retourSaleId); });
    co_await releasing;
}

// A gift card's state, read on a reader by a service of its own over the reader's connection.
QCoro::Task<Json> zoekKadobon(Shared set, QString code) {
    // This reference stays valid across the await because `set` is a by-value parameter and so
    // part of the coroutine frame.
    const MainRegisterOperations::Services& services = set->services();
    auto looking =
        services.reads->lookUp([code, tenantId = services.tenantId, locationId = services.locationId,
                                clock = services.clock, ids = services.ids](AppDatabase& reader) {
            return KadobonOpHoofdkassa(reader, tenantId, locationId, *clock, *ids).zoekOp(code);
        });
    Json answer = co_await looking;
    co_return answer;
}

// Redeeming changes the card, so it goes through the register database's own job queue and the
// long-lived service, unlike the lookup, which builds a temporary one on a reader. `sleutel` and
// `saleId` are passed on unchanged.
QCoro::Task<Json> wisselKadobonIn(Shared set, QString code, qint64 requestedCents, QString saleId,
                                  QString sleutel) {
    KadobonOpHoofdkassa* kadobon = set->services().kadobon.get();
    auto redeeming =
        set->services().database->run([kadobon, code, requestedCents, saleId, sleutel](AppDatabase&) {
            return kadobon->wisselIn(code, requestedCents, saleId, sleutel);
        });
    Json answer = co_await redeeming;
    co_return answer;
}

// No database job is started here; the online service's own task is awaited and its answer
// returned as it is, with `body` left unset when the request had none.
QCoro::Task<HubHookAnswer> geefOnlineDoor(Shared set, QString methode, QString pad,
                                          std::optional<Json> body) {
    auto relaying = set->services().online->doorgeven(std::move(methode), std::move(pad), std::move(body));
    HubHookAnswer answer = co_await relaying;
    co_return answer;
}

QCoro::Task<std::vector<Json>> lijstFacturen(Shared set, std::optional<QString> customerId, bool alleenOpen,
                                             int limiet) {
    const MainRegisterOperations::Services& services = set->services();
    auto listing = services.reads->lookUp([customerId, alleenOpen, limiet, tenantId = services.tenantId,
                                           locationId = services.locationId, clock = services.clock,
                                           ids = services.ids](AppDatabase& reader) {
        // The empty fourth argument is where `make` passes the follow-up work: this temporary
        // service only lists, so it gets none. The customer filter and the limit are passed on as
        // received.
        return KlantFactuurOpHoofdkassa(reader, tenantId, locationId, {}, *clock, *ids)
            .facturen(customerId, alleenOpen, limiet);
    });
    std::vector<Json> invoices = co_await listing;
    co_return invoices;
}

// Runs on the shared invoice service rather than a reader copy, because that is the instance
// `make` equipped with the follow-up dependencies. The result is whatever `mail` reports.
QCoro::Task<bool> mailFactuur(Shared set, QString invoiceId, bool herinnering) {
    auto mailing = set->services().klantFactuur->mail(std::move(invoiceId), herinnering);
    const bool sent = co_await mailing;
    co_return sent;
}

// Works in two steps: first the known registers are gathered, then the report is computed on a
// reader with a copy of that list, so the job itself never has to wait for another task.
QCoro::Task<Json> berekenOverzicht(Shared set, QDateTime from, QDateTime to) {
    MainRegisterOperations::Services& services = set->services();
    std::vector<LokaalBekendApparaat> known;
    if (services.bekendeApparaten) {
        // The registers are asked for as of now, not as of the report period: a report over last
        // week still gets the list that holds at the moment of the request.
        auto gathering = services.bekendeApparaten(services.clock->nowUtc());
        known = co_await gathering;
    }
    auto computing = services.reads->readForRegister([from, to, known, tenantId = services.tenantId,
                                                      locationId = services.locationId,
                                                      clock = services.clock](AppDatabase& reader) {
        return LocatieOverzichtOpHoofdkassa(reader, tenantId, locationId, *clock).bereken(from, to, known);
    });
    Json answer = co_await computing;
    co_return answer;
}

} // namespace main_register_operations_detail

using namespace main_register_operations_detail;

// Defined here because `Services` is a complete type only in this file, which the owning pointer
// needs in order to delete it.
MainRegisterOperations::~MainRegisterOperations() = default;

// Builds everything except the read-only link, which stays null until `install`. The database, the
// product availability, the dependencies object and any clock or id source given in the options
// are kept by reference or pointer, so they must outlive the returned set.
std::shared_ptr<MainRegisterOperations> MainRegisterOperations::make(PosShellDependencies& dependencies,
                                                                     MainRegisterOperationsOptions options) {
    std::shared_ptr<MainRegisterOperations> set(new MainRegisterOperations());
    set->_services = std::make_unique<Services>();
    Services& services = *set->_services;
    AppDatabase& database = dependencies.database;
    const Clock& clock = options.clock ? *options.clock : SystemClock::instance();
    IdSource& ids = options.ids ? *options.ids : UuidIdSource::instance();
    // Tenant and location are copied once, at this point. A later change in the dependencies is
    // not seen by this set; it takes a new `make` to pick it up.
    const auto tenantId = [tenant = dependencies.tenantId] { return tenant; };
    const auto locationId = [location = dependencies.locationId] { return location; };
    services.database = &database;
    services.bekendeApparaten = std::move(options.bekendeApparaten);
    services.clock = &clock;
    services.tenantId = tenantId;
    services.locationId = locationId;
    services.ids = &ids;
    // Search, claim and release share this one object, since a claim made through one hook has to
    // be visible to the others.
    services.retour = std::make_shared<RetourOpHoofdkassa>(database, clock);
    services.kadobon = std::make_unique<KadobonOpHoofdkassa>(database, tenantId, locationId, clock, ids);
    services.kadobonUitgifte =
        std::make_unique<KadobonOpHoofdkassa>(database, tenantId, locationId, clock, ids);
    if (dependencies.productAvailability)
        services.voorraad =
            std::make_unique<VoorraadVanSatelliet>(database, *dependencies.productAvailability, clock);
    services.klantFactuur = std::make_unique<KlantFactuurOpHoofdkassa>(
        database, tenantId, locationId, klantFactuurNawerk(dependencies, std::move(options.distribution)),
        clock, ids);
    // Unlike the tenant and location, the API client is looked up through this pointer each time
    // the online service asks for it, so a client set or replaced after `make` is the one used.
    PosShellDependencies* deps = &dependencies;
    services.online = std::make_unique<OnlineBestellingenOpHoofdkassa>(
        [deps] { return deps->customerApi.get(); }, locationId, clock);
    return set;
}

// Fills nine hooks, each holding a share of the set, so the set lives at least as long as they do.
// Hooks added here must also be reset in `clear`.
void MainRegisterOperations::install(const std::shared_ptr<MainRegisterOperations>& operations,
                                     HubRouteContext& context) {
    const Shared set = operations;
    // Set before the hooks, because the receipt search, card lookup, invoice list and report go
    // through this link without checking it. The link belongs to the set, so installing into
    // another context moves hooks installed earlier to the new link as well.
    set->services().reads = context.registerDatabaseLink();
    HubServerHooks& hooks = context.hooks();
    hooks.retourBonnenZoeker = [set](qint64 nummer, std::optional<qint64> kassanummer) {
        return zoekBonnen(set, nummer, kassanummer);
    };
    // The lambda is not itself a coroutine: it passes the set and the request by value into one,
    // whose frame then owns them. Captures of a coroutine lambda would instead be tied to the
    // lambda's life, and replacing the hook during a request would end them.
    hooks.retourClaimer = [set](Json request) { return claimRetour(set, std::move(request)); };
    hooks.retourVrijgever = [set](QString retourSaleId) {
        return geefRetourVrij(set, std::move(retourSaleId));
    };
    hooks.kadobonOpzoeker = [set](QString code) { return zoekKadobon(set, std::move(code)); };
    hooks.kadobonInwisselaar = [set](QString code, qint64 requestedCents, QString saleId, QString sleutel) {
        return wisselKadobonIn(set, std::move(code), requestedCents, std::move(saleId), std::move(sleutel));
    };
    hooks.onlineDoorgever = [set](QString methode, QString pad, std::optional<Json> body) {
        return geefOnlineDoor(set, std::move(methode), std::move(pad), std::move(body));
    };
    hooks.facturenLijst = [set](std::optional<QString> customerId, bool alleenOpen, int limiet) {
        return lijstFacturen(set, std::move(customerId), alleenOpen, limiet);
    };
    hooks.factuurMailer = [set](QString invoiceId, bool herinnering) {
        return mailFactuur(set, std::move(invoiceId), herinnering);
    };
    hooks.locatieOverzicht = [set](QDateTime from, QDateTime to) {
        return berekenOverzicht(set, std::move(from), std::move(to));
    };
}

// Resetting the hooks drops their shares of the set. A request already under way holds its own
// share and can still finish, and hooks other than the nine from `install` are left alone.
void MainRegisterOperations::clear(HubServerHooks& hooks) {
    hooks.retourBonnenZoeker = nullptr;
    hooks.retourClaimer = nullptr;
    hooks.retourVrijgever = nullptr;
    hooks.kadobonOpzoeker = nullptr;
    hooks.kadobonInwisselaar = nullptr;
    hooks.onlineDoorgever = nullptr;
    hooks.facturenLijst = nullptr;
    hooks.factuurMailer = nullptr;
    hooks.locatieOverzicht = nullptr;
}

// These callbacks are plain calls that run on the thread of whoever calls them; unlike the hooks,
// they queue no database job. They do not use the read-only link, so they work without `install`.
SatelliteSyncOperations
MainRegisterOperations::syncOperations(const std::shared_ptr<MainRegisterOperations>& operations) {
    const Shared set = operations;
    SatelliteSyncOperations sync;
    // Without a stock service the callback is left unset, so the `voorraad` pointer inside the
    // lambda is never null.
    if (set->services().voorraad)
        sync.applyStock = [set](const QString& eventType, const QString& locationId, const Json& payload,
                                const QString& idempotencyKey, const QString& tenantId) {
            return set->services().voorraad->verwerk(eventType, locationId, payload, idempotencyKey,
                                                     tenantId);
        };
    // Uses the second gift card service, kept apart from the one that the redeem hook uses in its
    // database jobs.
    sync.takeOverGiftCardIssue = [set](const Json& payload, const QString& locationId,
                                       const QString& tenantId) {
        return set->services().kadobonUitgifte->neemUitgifteOver(payload, locationId, tenantId);
    };
    sync.applyCustomerInvoice = [set](const QString& deviceId, const QString& eventType,
                                      const Json& payload) {
        return set->services().klantFactuur->verwerk(deviceId, eventType, payload);
    };
    // `nawerk` and `verwerpNawerk` take no arguments, so what they act on must be held by the
    // service itself. They therefore have to reach the same instance that `verwerk` was called on.
    sync.customerInvoiceFollowUp = [set] { set->services().klantFactuur->nawerk(); };
    sync.customerInvoiceDiscard = [set] { set->services().klantFactuur->verwerpNawerk(); };
    return sync;
}

} // namespace venquil
