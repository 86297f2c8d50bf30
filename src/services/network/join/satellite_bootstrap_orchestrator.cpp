/*
 * Takes a satellite register from a paired hub connection to runtimeReady by driving the join
 * notifier through its states. It fetches the location context, adopts the hub's print routing,
 * replaces the local master data, and then checks minimum rows and parity before it reports
 * success. Database work is handed to the database's run() as jobs that carry their own copies or
 * pointers, while the coroutine moves the join state between awaits. Each gate that fails sets a
 * failure state with a bootstrap.* code, puts the same code in the result and returns early. Print
 * routing, printer targets and hydration are helpers whose failure does not stop the run.
 */
#include "services/network/join/satellite_bootstrap_orchestrator.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/masterdata/parity/masterdata_parity_diagnostics.h"
#include "core/network/join/satellite_join_state.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/runtime/clock.h"
#include "core/use_cases/printing/printer_setup_command.h"
#include "services/masterdata/masterdata_reconnect_resync_service.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/task_outcome.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace venquil {

namespace satellite_bootstrap_detail {

const QString kJoinChannel = QStringLiteral("join");

void joinLog(const QString& line) {
    PilotDiag::log(kJoinChannel, line);
}

// "[connect, location]"
QString stepListText(const QStringList& steps) {
    // An empty list gives "[]", so a log line still shows that nothing was recorded.
    return QLatin1Char('[') + steps.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The hub's address without user info, for the log.
QString shownBaseUrl(const QString& baseUrl) {
    QUrl url(baseUrl);
    // Without user info the text is returned exactly as configured, not as QUrl would rewrite it.
    if (!url.isValid() || url.userInfo().isEmpty())
        return baseUrl;
    // The user info holds both name and password, so clearing it removes the two together; host,
    // port and path stay.
    url.setUserInfo(QString());
    return url.toString();
}

// A text of the print routing map; none when absent or null, an error for another JSON type.
std::optional<QString> routingText(const Json& map, const char* key) {
    // Absent and null count the same, while a number or object throws. With "printerRoutingMode":
    // 5 the error reads "printRouting.printerRoutingMode is no text", so it names the key at
    // fault.
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::runtime_error(std::string("printRouting.") + key + " is no text");
    return it->get<QString>();
}

// A text that says something; blank counts as not given.
std::optional<QString> givenText(const std::optional<QString>& text) {
    // Trimming only decides whether there is text; the value itself is passed on with its spaces.
    // "   " gives none, but " a " stays " a ".
    return text && !text->trimmed().isEmpty() ? text : std::nullopt;
}

// A print routing row as a new register has it.
PrintRoutingSettingEntry defaultRoutingSettings() {
    // Used only when the settings table yields no row yet. Fields not set here keep the defaults
    // of the entry type, and the caller fills in updatedAt before it stores the row.
    PrintRoutingSettingEntry entry;
    entry.id = PrintRoutingSettingsRepository::kDefaultId();
    entry.kpTopMarginLines = 0;
    entry.orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
    entry.orderTicketHighlightStyle = QStringLiteral("geen");
    entry.werkbonToonPrijzen = false;
    return entry;
}

// Presence flags rather than totals: each field is 0 or 1, because the queries behind them stop at
// the first active row.
struct MinimumCounts {
    qint64 products = 0;
    qint64 users = 0;
};

MinimumCounts countActiveRows(AppDatabase& database) {
    auto& connection = database.connection();
    MinimumCounts counts;
    // The query selects the constant 1 and yields no row when nothing matches, which value_or
    // turns into 0. A table with 250 active products therefore gives 1, and one with only inactive
    // products gives 0.
    counts.products =
        connection.queryScalar<qint64>("SELECT 1 FROM products WHERE is_active = 1 LIMIT 1").value_or(0);
    counts.users =
        connection.queryScalar<qint64>("SELECT 1 FROM local_users WHERE is_active = 1 LIMIT 1").value_or(0);
    return counts;
}

} // namespace satellite_bootstrap_detail

SatelliteBootstrapOrchestrator::SatelliteBootstrapOrchestrator(SatelliteBootstrapInputs inputs)
    : _inputs(std::move(inputs)) {
    // These four are dereferenced later without a check, so a missing one has to stop
    // construction. The hydrator and the parity diagnostics may be absent; run() tests for them
    // itself.
    if (!_inputs.database || !_inputs.resyncService || !_inputs.joinNotifier ||
        !_inputs.locationContextHolder)
        throw std::invalid_argument("SatelliteBootstrapOrchestrator: database, resync service, join notifier "
                                    "and location context holder are required");
    // After this the clock is never null, which the print routing jobs rely on when they take the
    // bare pointer.
    if (!_inputs.clock)
        _inputs.clock = &SystemClock::instance();
}

// The steps depend on their order: the tenant check precedes every local write, and both data
// gates come after the replacement. Each early return has already moved the join state and set
// failureCode; success becomes true only at the very end. The caller must keep the client usable
// until the coroutine has finished, since it is taken by reference and used again after the first
// await.
QCoro::Task<SatelliteBootstrapResult> SatelliteBootstrapOrchestrator::run(VenquilHubHttpClient& client) {
    namespace d = satellite_bootstrap_detail;
    using S = SatelliteJoinState;
    SatelliteJoinNotifier& join = *_inputs.joinNotifier;
    const QString baseUrl = d::shownBaseUrl(client.baseUrl());

    // The three-argument form of arg() fills all markers in one pass. A percent sequence inside
    // the address, such as %20, is therefore not taken for another marker, as could happen with
    // chained calls.
    d::joinLog(QStringLiteral("run() start: enteringFrom=%1 localTenantId=%2 baseUrl=%3")
                   .arg(satelliteJoinStateName(join.snapshot().state), _inputs.localTenantId, baseUrl));

    // 1. Into the bootstrap.
    const S entering = join.snapshot().state;
    // A run can start from any state, for instance as a retry after degraded. That case goes
    // through paired first, then bootstrapPending and bootstrapSyncing; a run that starts in one
    // of the three listed states skips the extra step.
    if (entering != S::paired && entering != S::bootstrapPending && entering != S::bootstrapSyncing)
        join.transitionTo(S::paired, QStringLiteral("Verbonden met hoofdkassa"));
    join.transitionTo(S::bootstrapPending, QStringLiteral("Voorbereiden van koppeling"));
    join.transitionTo(S::bootstrapSyncing, QStringLiteral("Verbinden met hoofdkassa"));

    SatelliteBootstrapResult result;

    // 2. The location context.
    auto fetchingContext = client.fetchLocationContext();
    const std::optional<HubLocationContext> fetched = co_await guard(_lifetime, fetchingContext);
    if (!fetched) {
        d::joinLog(QStringLiteral("FAIL fetchLocationContext returned null "
                                  "(failureCode=bootstrap.context_unreachable) baseUrl=%1 — zie [4D-net] log "
                                  "voor HTTP detail")
                       .arg(baseUrl));
        // Only this failure ends in emergencyMode, as there was no answer from the main register
        // to work with. The later gates end in degraded.
        join.transitionTo(S::emergencyMode, QStringLiteral("Hoofdkassa is niet bereikbaar"),
                          QStringLiteral("bootstrap.context_unreachable"));
        result.failureCode = QStringLiteral("bootstrap.context_unreachable");
        co_return result;
    }
    const HubLocationContext context = *fetched;
    // Set before the tenant check, so on a mismatch the caller can still see which location
    // answered.
    result.locationContext = context;

    // 3. The same tenant, unless this register has none yet.
    if (!context.tenantId.isEmpty() && !_inputs.localTenantId.isEmpty() &&
        context.tenantId != _inputs.localTenantId) {
        // Reached only when both ids are known and differ; an empty id on either side lets the run
        // continue. Nothing has been written to the local database at this point.
        join.transitionTo(S::degraded, QStringLiteral("Andere locatie dan deze kassa"),
                          QStringLiteral("bootstrap.tenant_mismatch"));
        result.failureCode = QStringLiteral("bootstrap.tenant_mismatch");
        co_return result;
    }
    // Published only once the tenant check has passed, so the context of another tenant never
    // replaces the one in the shared holder.
    _inputs.locationContextHolder->context = context;

    // 4. The main register's print routing choices; never fails the run.
    auto adopting = adoptPrintRouting(context);
    co_await guard(_lifetime, adopting);

    // 5. Fetching. Entering bootstrapSyncing again restarts the recorded steps.
    join.transitionTo(S::bootstrapSyncing, QStringLiteral("Gegevens worden opgehaald"));
    join.recordBootstrapStep(QString::fromLatin1(SatelliteJoinSteps::kConnect));
    join.recordBootstrapStep(QString::fromLatin1(SatelliteJoinSteps::kLocation));
    d::joinLog(QStringLiteral("steps after connect+location: ") +
               d::stepListText(join.snapshot().completedBootstrapSteps));

    // 6. All master data first; only then, in one transaction, the wipe (when asked) and the new data. A
    // failed fetch leaves the old data as it was.
    const std::optional<QString> tenantId =
        context.tenantId.isEmpty() ? std::nullopt : std::optional<QString>(context.tenantId);
    // asOutcome turns an exception into a failed outcome, so the code below can set the degraded
    // state and a failure code instead of letting the exception leave run(). A missing tenant id
    // is passed as none, not as an empty text.
    auto replacing = asOutcome(
        _inputs.resyncService->replaceFromHub(client, tenantId, kResyncPageSize, _inputs.wipeBeforeSync));
    TaskOutcome<MasterdataJoinReplaceResult> replaced = co_await guard(_lifetime, replacing);
    if (!replaced) {
        d::joinLog(QStringLiteral("FAIL resync threw: %1 (failureCode=bootstrap.resync_failed)")
                       .arg(replaced.errorMessage()));
        join.transitionTo(S::degraded, QStringLiteral("Synchronisatie onderbroken — opnieuw proberen"),
                          QStringLiteral("bootstrap.resync_failed"));
        result.failureCode = QStringLiteral("bootstrap.resync_failed");
        co_return result;
    }
    const MasterdataJoinReplaceResult replacement = replaced.value();
    if (_inputs.wipeBeforeSync) {
        if (replacement.wiped)
            d::joinLog(QStringLiteral("wipe masterdata OK"));
        else
            d::joinLog(QStringLiteral("wipe masterdata threw (non-fatal): ") +
                       replacement.wipeError.value_or(QString()));
        // The step is recorded only when a wipe was asked for, and with its real result, so a wipe
        // that did not succeed stays visible in the join state while the run goes on.
        join.recordBootstrapStep(QString::fromLatin1(SatelliteJoinSteps::kWipe), replacement.wiped);
    }
    const qint64 applied = replacement.applied;
    result.appliedEvents = applied;
    d::joinLog(QStringLiteral("resync OK: appliedEvents=%1").arg(applied));
    join.recordAppliedEvents(applied);

    // 7. This register's own printer targets; never fails the run.
    auto restoring = restorePrinterTargets();
    co_await guard(_lifetime, restoring);

    // Recorded after the printer targets have had their turn, whether or not anything was restored
    // there.
    join.recordBootstrapStep(QString::fromLatin1(SatelliteJoinSteps::kData));
    join.transitionTo(S::bootstrapApplying, QStringLiteral("Locatie wordt geactiveerd"));

    // 8. Minimum data gate.
    auto counting = _inputs.database->run([](AppDatabase& database) { return d::countActiveRows(database); });
    const d::MinimumCounts counts = co_await guard(_lifetime, counting);
    result.productCount = counts.products;
    result.userCount = counts.users;
    d::joinLog(QStringLiteral("minimum-gate: productCount=%1 userCount=%2 (threshold product>=%3 user>=%4)")
                   .arg(counts.products)
                   .arg(counts.users)
                   .arg(_inputs.minimumProductCount)
                   .arg(_inputs.minimumUserCount));
    // Either shortage fails the gate. If both are short, the message for the user names the
    // products, while the log line above carries both values.
    if (counts.products < _inputs.minimumProductCount || counts.users < _inputs.minimumUserCount) {
        d::joinLog(QStringLiteral("FAIL insufficient_data productCount=%1 userCount=%2 "
                                  "(failureCode=bootstrap.insufficient_data)")
                       .arg(counts.products)
                       .arg(counts.users));
        join.transitionTo(S::degraded,
                          counts.products < _inputs.minimumProductCount
                              ? QStringLiteral("Nog geen artikelen ontvangen — opnieuw synchroniseren")
                              : QStringLiteral("Nog geen gebruikers ontvangen — opnieuw synchroniseren"),
                          QStringLiteral("bootstrap.insufficient_data"));
        result.failureCode = QStringLiteral("bootstrap.insufficient_data");
        co_return result;
    }

    // 9. In-memory stores; a failure is logged and the run goes on.
    if (_inputs.hydrator) {
        // The job holds its own copy of the hydrator and does not reach back into this object. It
        // runs before the parity gate, whose outcome may depend on the filled stores.
        auto hydrating = asOutcome(_inputs.database->run(
            [hydrator = _inputs.hydrator](AppDatabase& database) { return hydrator(database); }));
        const TaskOutcome<qint64> hydrated = co_await guard(_lifetime, hydrating);
        if (hydrated)
            d::joinLog(QStringLiteral("in-memory-hydrate hydrated=%1").arg(hydrated.value()));
        else
            d::joinLog(QStringLiteral("in-memory-hydrate threw, parity may fail: ") +
                       hydrated.errorMessage());
    }

    // 10. Parity gate. A check that cannot be computed does not pass: the data is unverified.
    if (!_inputs.parityDiagnostics) {
        d::joinLog(QStringLiteral("parity-gate skipped (no diagnostics wired) — critical types unverified"));
    } else {
        MasterdataParityDiagnostics* diagnostics = _inputs.parityDiagnostics;
        auto checking =
            asOutcome(_inputs.database->run([diagnostics](AppDatabase&) { return diagnostics->check(); }));
        const TaskOutcome<MasterdataParityCheck> checked = co_await guard(_lifetime, checking);
        MasterdataParityCheck check;
        if (checked)
            check = checked.value();
        else
            check.failure = checked.errorMessage();
        result.parity = check.snapshot;
        if (!check.passed()) {
            QStringList missing;
            if (check.snapshot) {
                // This counts is the parity entry of one entity type and hides the row counts of
                // step 8 inside the loop.
                for (const auto& counts : check.snapshot->criticalUnsynced())
                    missing << counts.entityType;
                // Sorted so that the same gap gives the same log text on every run.
                std::sort(missing.begin(), missing.end());
            }
            const QString gap = check.snapshot ? check.snapshot->formatCriticalGap()
                                               : QStringLiteral("niet te bepalen: ") + check.failure;
            const QString summary =
                check.snapshot ? check.snapshot->formatPilotSummary() : QStringLiteral("n/a");
            // The labels and the variables differ: summary= shows the critical gap and fullParity=
            // shows the pilot summary.
            d::joinLog(QStringLiteral("FAIL parity_incomplete missing=%1 summary=%2 "
                                      "(failureCode=bootstrap.parity_incomplete) fullParity=%3")
                           .arg(d::stepListText(missing), gap, summary));
            join.transitionTo(S::degraded,
                              QStringLiteral("Synchronisatie incompleet — opnieuw synchroniseren"),
                              QStringLiteral("bootstrap.parity_incomplete"));
            result.failureCode = QStringLiteral("bootstrap.parity_incomplete");
            co_return result;
        }
        // Dereferences the snapshot without a test, so passed() must stay false for a check that
        // has none.
        d::joinLog(QStringLiteral("parity-gate OK summary=") + check.snapshot->formatPilotSummary());
    }

    // 11. Ready.
    join.recordBootstrapStep(QString::fromLatin1(SatelliteJoinSteps::kVerify));
    d::joinLog(QStringLiteral("steps before runtimeReady: ") +
               d::stepListText(join.snapshot().completedBootstrapSteps));
    const QString locationName = context.locationDisplayName.trimmed();
    // A location name of only spaces was trimmed to empty above, so the user then sees "Verbonden
    // met hoofdkassa".
    join.transitionTo(S::runtimeReady,
                      QStringLiteral("Verbonden met ") +
                          (locationName.isEmpty() ? QStringLiteral("hoofdkassa") : locationName));
    d::joinLog(
        QStringLiteral("SUCCESS state -> runtimeReady (applied=%1 products=%2 users=%3 criticalSynced=%4)")
            .arg(applied)
            .arg(counts.products)
            .arg(counts.users)
            .arg(MasterdataParitySnapshot::criticalTypes().size()));
    result.success = true;
    co_return result;
}

// Merges the main register's routing into this register's settings row. A context without routing,
// or with something other than a JSON object, returns before any database job is queued.
QCoro::Task<void> SatelliteBootstrapOrchestrator::adoptPrintRouting(HubLocationContext contextArgument) {
    namespace d = satellite_bootstrap_detail;
    const HubLocationContext context = contextArgument;
    if (!context.printRouting || !context.printRouting->is_object())
        co_return;
    const Json routing = *context.printRouting;
    const Clock* clock = _inputs.clock;
    // Load and store in one savepoint of one job, so no other writer's change in between is lost.
    auto adopting = asOutcome(_inputs.database->run([routing, clock](AppDatabase& database) {
        // All three texts are read before the transaction opens. A wrong type in any of them
        // throws here, so a valid mode is not stored next to a broken printer list.
        const std::optional<QString> mode = d::givenText(d::routingText(routing, "printerRoutingMode"));
        const std::optional<QString> categories =
            d::givenText(d::routingText(routing, "revenueGroupPrintCategoryJson"));
        const std::optional<NetworkPrinterRoutingConfigV2> relayed =
            NetworkPrinterRoutingConfigV2::decodeAny(d::routingText(routing, "relayPrinterRoutingJson"));
        bool printersAdopted = false;
        database.connection().transaction([&] {
            PrintRoutingSettingsRepository settings(database);
            // Starting from the stored row keeps the fields this job does not touch; only a
            // register without a row starts from the defaults.
            PrintRoutingSettingEntry entry = settings.load().value_or(d::defaultRoutingSettings());
            const QDateTime now = clock->nowUtc();
            entry.updatedAt = now;
            // Empty values of the main register never replace this register's own.
            if (mode)
                entry.printerRoutingMode = mode;
            if (categories)
                entry.revenueGroupPrintCategoryJson = categories;
            // Without printers of its own this register prints on the main register's printers, through
            // the main register; printers of its own stay as they are.
            const std::optional<NetworkPrinterRoutingConfigV2> own =
                NetworkPrinterRoutingConfigV2::decodeAny(entry.extendedRoutingJson);
            // Own printers count only if the list is not purely routed through the main register.
            // A list adopted in an earlier run is such a list, so it can be replaced by a newer
            // one, whereas a printer set up here blocks the adoption.
            const bool keepOwn = ApparaatPrintroutes::heeftEigenPrinters(own) &&
                                 !ApparaatPrintroutes::alleenViaHoofdkassa(own);
            if (!keepOwn && ApparaatPrintroutes::alleenViaHoofdkassa(relayed)) {
                // The settings text and the target rows describe the same printers, so both are
                // written inside this transaction and cannot end up disagreeing if one of the
                // writes throws.
                entry.extendedRoutingJson = relayed->encode();
                PrintTargetRepository targets(database);
                ApparaatPrintroutes::schrijf(targets, *relayed, now);
                printersAdopted = true;
            }
            // Runs even when nothing was adopted, so a register without a row gets the default
            // one, and updatedAt moves with each successful pass.
            settings.upsert(entry);
        });
        // Becomes the tail of the log line. Without a given mode but with adopted printers it
        // reads "mode= printers=via hoofdkassa".
        return mode.value_or(QString()) +
               (printersAdopted ? QStringLiteral(" printers=via hoofdkassa") : QString());
    }));
    const TaskOutcome<QString> adopted = co_await guard(_lifetime, adopting);
    if (adopted)
        d::joinLog(QStringLiteral("printRouting toegepast: mode=") + adopted.value());
}

// Runs after the master data replacement and repairs the target rows from this register's own
// stored settings. The job captures only the clock pointer, so it uses no member of this object
// while it runs.
QCoro::Task<void> SatelliteBootstrapOrchestrator::restorePrinterTargets() {
    namespace d = satellite_bootstrap_detail;
    const Clock* clock = _inputs.clock;
    auto restoring = asOutcome(_inputs.database->run([clock](AppDatabase& database) {
        PrintTargetRepository targets(database);
        PrintRoutingSettingsRepository settings(database);
        return ApparaatPrintroutes::herstelIndienNodig(targets, settings, *clock);
    }));
    const TaskOutcome<bool> restored = co_await guard(_lifetime, restoring);
    // The outcome is tested before its value is read, because a failed job has none. Only a real
    // restore is logged.
    if (restored && restored.value())
        d::joinLog(QStringLiteral("printroutes hersteld uit eigen printerlijst"));
}

} // namespace venquil
