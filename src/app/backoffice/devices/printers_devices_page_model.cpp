/*
 * Connects the back-office printers page to a register session: it loads the printer set-up from
 * the database, builds the form model on it and passes changes in the session on to that form. A
 * context brings the session in, the session wires its signals and starts a load, and the load
 * keeps, replaces or drops the form. Database reads are coroutines, so whatever they touch after
 * an await can have gone by then and is looked at again first. The form gets its reach into the
 * session as a bundle of pointers and callbacks, and a stored save runs back through one of those
 * to refresh the sales shell.
 */
#include "app/backoffice/devices/printers_devices_page_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "services/printing/internal_printer_print_adapter.h"
#include "services/printing/printer_config_backup.h"
#include "services/printing/serial_print_adapter.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroFuture>
#include <QVariantMap>

#include <exception>
#include <memory>
#include <utility>

namespace venquil {

namespace printers_devices_page_detail {

QCoro::Task<void> readReceiptPrinterConfigured(QPointer<PosShellSession> sessionArgument) {
    const QPointer<PosShellSession> session = sessionArgument;
    auto reading = asOutcome<std::exception>(session->dependencies().database.run(
        [](AppDatabase& d) { return NetworkPrinterSetup::receiptPrinterConfigured(d); }));
    // The session can be destroyed during this wait; the QPointer then reads null and the result
    // is dropped.
    const TaskOutcome<bool> configured = co_await reading;
    if (!session)
        co_return;
    // A failed read is only logged, so the controller keeps the value it had.
    if (configured.ok())
        session->controller().setReceiptPrinterConfigured(configured.value());
    else
        vlog(QStringLiteral("[Printers] bonprinter-check mislukt: ") + configured.errorMessage());
}

} // namespace printers_devices_page_detail

void refreshReceiptPrinterConfigured(PosShellSession* session) {
    if (!session)
        return;
    // Dropping the task does not stop it: a QCoro coroutine starts at once and runs on without its
    // handle.
    [[maybe_unused]] auto reading =
        printers_devices_page_detail::readReceiptPrinterConfigured(QPointer<PosShellSession>(session));
}

// Database, command handler, clock and ids go in as raw pointers obtained from the session, so the
// form must not use them once the session has gone. Only the callbacks below check for that
// themselves.
PrinterSetupFormServices printerSetupFormServicesFor(PosShellSession& session) {
    PosShellDependencies& deps = session.dependencies();
    PrinterSetupFormServices services;
    services.database = &deps.database;
    services.bus = deps.commandHandler.get();
    services.locationId = deps.locationId;
    services.deviceId = deps.deviceId;
    services.clock = &session.clock();
    services.ids = &session.ids();
    services.serialPorts = createSerialPrinterService();
    services.builtInPrinter = std::make_shared<DesktopSunmiInternalPrinterService>();
    services.usbPrinters = std::make_shared<NoopUsbPrinterService>();
    services.backup = deps.printerConfigBackup;
    const QPointer<PosShellSession> guarded(&session);
    services.onSaved = [guarded] {
        if (!guarded)
            return;
        [[maybe_unused]] auto refreshing = guarded->controller().refreshPrintManagement();
        refreshReceiptPrinterConfigured(guarded.data());
    };
    services.testPrint = [guarded](const QString& targetId) {
        if (guarded) {
            [[maybe_unused]] auto printing = guarded->controller().runTestPrint(targetId);
        }
    };
    services.windowsPrinters = [guarded] {
        return guarded ? guarded->controller().state().windowsPrinters() : QStringList();
    };
    // Without a session this gives true and the printer list is empty, which reads as "no
    // printers" and not as a spooler that stays silent.
    services.windowsPrintersAnswered = [guarded] {
        return !guarded || guarded->controller().state().windowsPrintersAnswered();
    };
    services.isSatellite = [guarded] {
        if (!guarded || !guarded->dependencies().networkProviders)
            return false;
        // Settings can still be null here; the register then counts as not an extra one.
        const auto& settings = guarded->dependencies().networkProviders->settings();
        return settings && settings->role == VenquilDeviceRole::satellite;
    };
    return services;
}

// "value" is what setSection accepts, "id" is a separate name: the second tab has value "network"
// but id "netwerk".
QVariantList PrintersDevicesTabsModel::tabs() const {
    const auto tab = [](const char* value, const char* label, const char* id, const char* icon) {
        return QVariantMap{{QStringLiteral("value"), QString::fromUtf8(value)},
                           {QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("id"), QString::fromUtf8(id)},
                           {QStringLiteral("icon"), QString::fromUtf8(icon)}};
    };
    // "≣" and "⇄": signs the screens' font has.
    return {tab("printers", "Printers & apparaten", "printers", "\u2263"),
            tab("network", "Apparaten & netwerk", "netwerk", "\u21C4")};
}

// An unknown name leaves the section as it is and sends no signal, so "netwerk" (the id) has no
// effect here.
void PrintersDevicesTabsModel::setSection(const QString& section) {
    if ((section != QLatin1String("printers") && section != QLatin1String("network")) || section == _section)
        return;
    _section = section;
    Q_EMIT sectionChanged();
}

PrintersDevicesPageModel::PrintersDevicesPageModel(QObject* parent) : QObject(parent) {}

PrintersDevicesPageModel::~PrintersDevicesPageModel() = default;

void PrintersDevicesPageModel::setContext(VenquilBackofficeContext* context) {
    if (_context == context)
        return;
    _context = context;
    Q_EMIT contextChanged();
    // Clearing the context passes null, which setSession ignores: the page then keeps its session
    // and form.
    setSession(context ? context->session() : nullptr);
}

void PrintersDevicesPageModel::setSession(PosShellSession* session) {
    // The first session stays for as long as it lives, so the signals below are not connected
    // twice. After its destruction the QPointer is null and another one can be set.
    if (_session || !session)
        return;
    _session = session;
    connect(&session->settings(), &VenquilSettingsProviders::changed, this, [this] {
        if (_form)
            _form->setCanManage(canManage());
        Q_EMIT changed();
    });
    // The form follows the system's printers and whether the spooler answered.
    const auto printersOf = [](const PosShellState& state) {
        return std::make_pair(state.windowsPrinters(), state.windowsPrintersAnswered());
    };
    // Shared, because the handler below has to remember the last pair between calls while its own
    // captures are const.
    auto lastPrinters =
        std::make_shared<std::pair<QStringList, bool>>(printersOf(session->controller().state()));
    connect(&session->controller(), &PosShellController::stateChanged, this,
            [this, lastPrinters, printersOf] {
                if (!_session)
                    return;
                const std::pair<QStringList, bool> now = printersOf(_session->controller().state());
                // The controller's state also changes for other reasons; only another list or
                // another answer flag reaches the form. The same list with the flag going from
                // true to false does count.
                if (now == *lastPrinters)
                    return;
                *lastPrinters = now;
                if (_form)
                    Q_EMIT _form->changed();
            });
    if (VenquilNetworkProviders* providers = session->dependencies().networkProviders.get()) {
        // The form's isSatellite callback reads these settings, so its bindings have to be
        // evaluated again.
        connect(providers, &VenquilNetworkProviders::settingsChanged, this, [this] {
            if (_form)
                Q_EMIT _form->changed();
        });
    }
    reload();
}

bool PrintersDevicesPageModel::canManage() const {
    return _session && _session->settings().canAccess(VenquilPermission::manageDevices);
}

void PrintersDevicesPageModel::reload() {
    if (!_session)
        return;
    [[maybe_unused]] auto loading = load();
}

QCoro::Task<void> PrintersDevicesPageModel::load() {
    const QPointer<PrintersDevicesPageModel> self(this);
    // Numbers the loads so that only the latest one counts. Two quick reloads get 1 and 2; when
    // the first resumes, it finds 2 in the member and stops.
    const quint64 generation = ++_generation;
    // With a form present the state stays as it is, so a reload does not replace the form by the
    // progress view.
    if (!_form) {
        _loadState = QStringLiteral("loading");
        Q_EMIT changed();
    }
    PosShellSession* session = _session;
    const QString location = session->dependencies().locationId;
    IdSource* ids = &session->ids();
    auto loading = asOutcome<std::exception>(session->dependencies().database.run(
        [location, ids](AppDatabase& d) { return NetworkPrinterSetup::load(d, location, *ids); }));
    const TaskOutcome<NetworkPrinterSetupLoadModel> loaded = co_await guard(this, loading);
    // The page itself is tested first, since the other two conditions read its members.
    if (!self || generation != _generation || !_session)
        co_return;
    if (!loaded.ok()) {
        _loadState = QStringLiteral("failed");
        _errorText = QStringLiteral("Kon instellingen niet laden: ") + loaded.errorMessage();
        if (_form) {
            // Release empties the pointer at once, so form() gives null when formChanged goes out,
            // while the object lives until the event loop deletes it. A later successful load then
            // builds a new form, even with an equal key.
            _form.release()->deleteLater();
            Q_EMIT formChanged();
        }
        Q_EMIT changed();
        co_return;
    }
    const QString key = NetworkPrinterSetup::formKey(loaded.value());
    _loadState = QStringLiteral("loaded");
    // With equal keys the form stays and only takes the new load model, so its values are kept.
    if (_form && key == _formKey) {
        _form->setModel(loaded.value());
        Q_EMIT changed();
        co_return;
    }
    _formKey = key;
    PrinterSetupFormServices services = printerSetupFormServicesFor(*_session);
    // Runs after the defaults are filled in and before the form takes them, so an override wins.
    if (_adjustServices)
        _adjustServices(services);
    if (_form)
        _form.release()->deleteLater();
    _form = std::make_unique<NetworkPrinterSetupFormModel>(loaded.value(), std::move(services), canManage());
    // The system's printers as they are now (a queue added or removed while the register runs), read off the
    // event loop; the form follows when the list changes.
    [[maybe_unused]] auto listing = _session->controller().refreshPrintManagement();
    connect(_form.get(), &NetworkPrinterSetupFormModel::snackShown, this,
            [this](const QString& text, int durationMs) {
                if (_context)
                    _context->showSnack(text, durationMs);
            });
    Q_EMIT formChanged();
    Q_EMIT changed();
}

void PrintersDevicesPageModel::openPrintBuffer() {
    if (_context)
        _context->openPrintBuffer();
}

} // namespace venquil
