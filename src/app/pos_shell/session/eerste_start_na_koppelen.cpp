/*
 * Coroutines behind a register's first start: the answer to the incomplete-download dialog, a
 * first PIN for a manager and the adoption of a built-in receipt printer. Both set-up steps first
 * read whether the device is a satellite or a kitchen display and stop there if it is. Their
 * database work runs as jobs on the AppDatabase, awaited one after the other. A failure of an
 * awaited step becomes a TaskOutcome, which is logged and ends the set-up step. The texts shown to
 * the operator are fixed here, in Dutch.
 */
#include "app/pos_shell/session/eerste_start_na_koppelen.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/device/local_network_settings_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/users/eerste_pincode_command.h"
#include "services/runtime/command_dispatcher.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>

#include <stdexcept>

namespace venquil {

namespace eerste_start_detail {

// Whether the set-up steps stop before doing anything on this device.
struct Apparaat {
    bool satelliet = false;
    bool kds = false;
};

// Uses `omgeving` by reference, so the caller must keep it alive until the task ends; both set-up
// steps do so with their own by-value copy. The database pointer is used unchecked, which is why
// they test it first.
QCoro::Task<Apparaat> leesApparaat(const EersteStartOmgeving& omgeving) {
    Apparaat apparaat;
    // Surrounding spaces are dropped but case counts: " kds " is a kitchen display, "KDS" is not.
    apparaat.kds = omgeving.deviceType.trimmed() == QLatin1String("kds");
    auto reading = omgeving.database->run([deviceId = omgeving.deviceId](AppDatabase& d) {
        return NetworkSettingsRepository(d).loadForDevice(deviceId).role == VenquilDeviceRole::satellite;
    });
    apparaat.satelliet = co_await reading;
    co_return apparaat;
}

CommandMetadata freshMetadata(const QString& deviceId) {
    return CommandMetadata::fresh(SystemClock::instance(), UuidIdSource::instance(), deviceId);
}

// The first-PIN dialog's save action: the command's message on failure, none on success.
QCoro::Task<std::optional<QString>> slaPincodeOp(AppDatabase* database, QString deviceId, QString userId,
                                                 QString pin) {
    // Built anew for each PIN the dialog hands in, so a second try runs as a new command with its
    // own metadata.
    StelEerstePincodeInCommand command{freshMetadata(deviceId), userId, pin};
    CommandDispatcher dispatcher(*database);
    auto running = dispatcher.dispatch(
        std::move(command), [](AppDatabase& d) { return StelEerstePincodeInCommandExecutor(d); },
        RunOptions{.runInTransaction = true, .requireIdempotency = true});
    const auto result = co_await running;
    if (result.isSuccess())
        co_return std::nullopt;
    // None means saved, so a failure must carry a text: a message of only spaces is replaced by
    // the fixed one.
    const QString message = result.error().message.trimmed();
    co_return message.isEmpty() ? QStringLiteral("Opslaan mislukt.") : message;
}

} // namespace eerste_start_detail

QString EersteSyncMisluktTeksten::titel() {
    return QStringLiteral("Nog niet alles opgehaald");
}
QString EersteSyncMisluktTeksten::tekst() {
    return QStringLiteral("Je artikelen en instellingen konden nog niet worden opgehaald. Controleer de "
                          "internetverbinding.");
}
QString EersteSyncMisluktTeksten::hint() {
    return QStringLiteral("Zodra alles binnen is, vraagt de kassa om een herstart.");
}
QString EersteSyncMisluktTeksten::detailsKop() {
    return QStringLiteral("Details voor support");
}
QString EersteSyncMisluktTeksten::later() {
    return QStringLiteral("Later");
}
QString EersteSyncMisluktTeksten::opnieuw() {
    return QStringLiteral("Opnieuw proberen");
}

QCoro::Task<EersteSyncMisluktKeuze> toonEersteSyncMisluktDialoog(EersteSyncMisluktDialoog& dialoog,
                                                                 VolledigeDownloadUitkomst uitkomst) {
    auto showing = dialoog.toon(uitkomst.supportDetail());
    const std::optional<EersteSyncMisluktKeuze> keuze = co_await showing;
    co_return keuze.value_or(EersteSyncMisluktKeuze::later);
}

// `omgeving` is taken by value, so it lives in this coroutine while the dialog waits for input;
// `dialoog` is a reference and must outlast the task.
QCoro::Task<void> vraagEerstePincodeNaKoppelen(EersteStartOmgeving omgeving, EerstePincodeDialoog& dialoog,
                                               bool skip) {
    using namespace eerste_start_detail;
    if (skip || !omgeving.database)
        co_return;
    const auto mislukt = [](const QString& message) {
        vlog(QStringLiteral("[gebruikers] eerste pincode na koppelen mislukt: ") + message);
    };
    auto reading = asOutcome<std::exception>(leesApparaat(omgeving));
    const TaskOutcome<Apparaat> apparaat = co_await reading;
    if (!apparaat) {
        mislukt(apparaat.errorMessage());
        co_return;
    }
    if (apparaat->satelliet || apparaat->kds)
        co_return;
    auto finding = asOutcome<std::exception>(omgeving.database->run(
        [tenantId = omgeving.tenantId](AppDatabase& d) { return zoekManagerZonderPincode(d, tenantId); }));
    // Two levels: a failed outcome means the search itself broke, a successful one without a value
    // means there is no manager to ask.
    const auto manager = co_await finding;
    if (!manager) {
        mislukt(manager.errorMessage());
        co_return;
    }
    // Asked only after both database reads, since the page can disappear while they run. Without a
    // pageShown function this gives false and the dialog goes ahead.
    const auto paginaWeg =
        outcomeOf<std::exception>([&] { return omgeving.pageShown && !omgeving.pageShown(); });
    if (!paginaWeg) {
        mislukt(paginaWeg.errorMessage());
        co_return;
    }
    if (!manager.value() || paginaWeg.value())
        co_return;

    // The save callback captures copies of these three, so it does not depend on this function's
    // locals when the dialog calls it.
    AppDatabase* database = omgeving.database;
    const QString deviceId = omgeving.deviceId;
    const QString userId = manager.value()->id;
    auto asking = asOutcome<std::exception>([&] {
        return dialoog.toon(manager.value()->displayName, [database, deviceId, userId](QString pin) {
            return slaPincodeOp(database, deviceId, userId, std::move(pin));
        });
    });
    const TaskOutcome<bool> opgeslagen = co_await asking;
    if (!opgeslagen) {
        mislukt(opgeslagen.errorMessage());
        co_return;
    }
    if (!opgeslagen.value())
        co_return;

    // The PIN is stored by now: the push result only feeds the log line, and a push that fails
    // ends the step without undoing the PIN.
    bool naarPortal = false;
    if (omgeving.pushUsersToPortal) {
        auto pushing = asOutcome<std::exception>(omgeving.pushUsersToPortal);
        const TaskOutcome<bool> gepusht = co_await pushing;
        if (!gepusht) {
            mislukt(gepusht.errorMessage());
            co_return;
        }
        naarPortal = gepusht.value();
    }
    vlog(QStringLiteral("[gebruikers] eerste pincode Manager gezet, naar portal: ") +
         (naarPortal ? QStringLiteral("true") : QStringLiteral("false")));
}

QCoro::Task<std::optional<IngebouwdeBonprinterUitkomst>>
stelIngebouwdeBonprinterInNaKoppelen(EersteStartOmgeving omgeving, const SunmiInternalPrinterService& printer,
                                     bool skip) {
    using namespace eerste_start_detail;
    if (skip || !omgeving.database)
        co_return std::nullopt;
    const auto mislukt = [](const QString& message) {
        vlog(QStringLiteral("[print] ingebouwde bonprinter na koppelen mislukt: ") + message);
    };
    auto reading = asOutcome<std::exception>(leesApparaat(omgeving));
    const TaskOutcome<Apparaat> apparaat = co_await reading;
    if (!apparaat) {
        mislukt(apparaat.errorMessage());
        co_return std::nullopt;
    }
    if (apparaat->satelliet || apparaat->kds)
        co_return std::nullopt;
    // Stays in this coroutine until voerUit has finished, because the running task may still use
    // it.
    IngebouwdeBonprinterEersteStart eersteStart(*omgeving.database, printer);
    auto running =
        asOutcome<std::exception>([&] { return eersteStart.voerUit(freshMetadata(omgeving.deviceId)); });
    const TaskOutcome<IngebouwdeBonprinterUitkomst> uitkomst = co_await running;
    if (!uitkomst) {
        mislukt(uitkomst.errorMessage());
        co_return std::nullopt;
    }
    // A throw while naming the outcome is handled like a failed step: it is logged and the caller
    // gets none, although voerUit itself has already finished.
    const auto tekst = outcomeOf<std::exception>([&] { return toString(uitkomst.value()); });
    if (!tekst) {
        mislukt(tekst.errorMessage());
        co_return std::nullopt;
    }
    vlog(QStringLiteral("[print] ingebouwde bonprinter na koppelen: ") + tekst.value());
    co_return uitkomst.value();
}

} // namespace venquil
