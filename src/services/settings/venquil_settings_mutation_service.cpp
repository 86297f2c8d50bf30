/*
 * Carries a settings change through up to four steps: check the right to change, update the
 * providers' values in memory, write to the register database on its worker, and report to the
 * portal when there is one. The shared coroutines fix the order of these steps, and it differs:
 * changeAndReport and changeAndStore update memory before they store, changePrintRouting stores
 * first. The persist methods take no value but read it back from the providers, so memory has to
 * be updated before they run. Without shell dependencies nothing is written or reported.
 */
#include "services/settings/venquil_settings_mutation_service.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"

#include <QCoroFuture>

#include <algorithm>

namespace venquil {

// Setters copy their by-value arguments into locals before anything else, and every lambda captures those
// locals: class-type coroutine parameters captured directly were destroyed twice with GCC 12.

namespace {

// Runs one presentation-preferences write on the worker. A plain function, not a coroutine: the setters
// await the future it returns.
template <typename Write> QFuture<void> writePrefs(const SettingsShellDependencies& shell, Write write) {
    // The location id and the write are copied into the job, so the worker never reads the
    // dependency holder. The caller must have checked that the dependencies are present.
    return shell.database->run([locationId = shell.locationId, write](AppDatabase& d) {
        LocalPosPresentationPrefsRepository repo(d);
        write(repo, locationId);
    });
}

// The starting point for updatePrintRouting when the store has no record yet.
PrintRoutingSettingEntry defaultPrintRouting() {
    return PrintRoutingSettingsRepository::defaultEntry();
}

// An unset value stays unset instead of becoming an empty text, so a push can tell the two apart.
template <typename E> std::optional<QString> nameOf(const std::optional<E>& value) {
    return value ? std::optional<QString>(toString(*value)) : std::nullopt;
}

} // namespace

// Hands back no result, so a refusal can stop a setter only as an exception from the guard.
// Setters therefore call it before they change or store anything.
void VenquilSettingsMutationService::ensureCanChange() const {
    _guard.ensureCanChangeSystemSettings(_providers.userContext(), _providers.settings().permissions);
}

// Changes memory alone; storing and reporting are separate steps of the callers.
void VenquilSettingsMutationService::setLocationKeys(const SystemLocationSettingsPatch& changes) {
    _providers.setLocalSystemSettings(_providers.localSystemSettings().copyWith(changes));
}

// Writes both modes and the PIN columns together, as the providers hold them at the call. A setter
// that changes one of them must update the providers first, or the old value is stored again.
QCoro::Task<void> VenquilSettingsMutationService::persistPresentationModes() {
    const auto& shell = _providers.shellDependencies();
    if (!shell)
        co_return;
    // The copy keeps the portal and the location id across the await, so the report names the
    // location that was written even if the dependencies are replaced meanwhile.
    const SettingsShellDependencies deps = *shell;
    const auto category = _providers.posProductScreenCategoryMode();
    const auto tile = _providers.posProductTileVisualMode();
    // Every PIN column as the preferences hold it, so a cleared value stays cleared after a restart.
    const PinColumnWrites pin = PinColumnWrites::storeAll(_providers.pinIntegrationPrefs());
    // The step carries plain values, since it runs on the worker and must not read the providers
    // there.
    auto step = [category, tile, pin](LocalPosPresentationPrefsRepository& r, const QString& loc) {
        r.upsertPresentationModes(loc, category, tile, pin);
    };
    auto storing = writePrefs(deps, std::move(step));
    // The report waits for the write: an exception from it leaves this coroutine here and the
    // portal hears nothing. Through changeAndReport, the full push of reportLocationSettings
    // follows this call.
    co_await guard(_lifetime, storing);
    if (deps.portal)
        deps.portal->updatePresentationModes(category, _providers.settings().reporting.dagStartUur,
                                             deps.locationId, tile);
}

// Writes the three buzzer values together even when one changed, again read back from the
// providers. It makes no portal call itself; changeAndReport does that afterwards.
QCoro::Task<void> VenquilSettingsMutationService::persistBuzzerSettings() {
    const auto& shell = _providers.shellDependencies();
    if (!shell)
        co_return;
    const auto input = _providers.buzzerInputMode();
    const auto mode = _providers.buzzerMode();
    const std::optional<QStringList> keys = _providers.buzzerRoleKeys();
    auto step = [input, mode, keys](LocalPosPresentationPrefsRepository& r, const QString& loc) {
        r.upsertBuzzerSettings(loc, input, mode, keys);
    };
    // The dependencies are read before the await and not after it, so no copy is needed as in
    // persistPresentationModes.
    auto storing = writePrefs(*shell, std::move(step));
    co_await storing;
}

// Sends the location's values as a set, not just the one that changed. Settings the location has
// not set stay empty in the push, as do bestelwijzen and klantdisplayReclameAan, which are not
// filled here.
void VenquilSettingsMutationService::reportLocationSettings() {
    const auto& shell = _providers.shellDependencies();
    if (!shell || !shell->portal)
        return;
    const auto& location = _providers.localSystemSettings();
    PosPresentationPush push;
    push.posScreenCategoryMode = nameOf(location.posProductScreenCategoryMode);
    push.posTileVisualMode = nameOf(location.posProductTileVisualMode);
    push.posTableViewMode = nameOf(location.posTableViewMode);
    if (location.posTableTileFields)
        push.posTableTileFields = serialiseerTafelVelden(*location.posTableTileFields);
    push.buzzerMode = nameOf(location.buzzerMode);
    push.buzzerInputMode = nameOf(location.buzzerInputMode);
    // The keys "bar" and "kok" go out as "bar,kok". An empty list goes out as an empty text, which
    // differs from a list that was never set: that leaves the field without a value.
    if (location.buzzerRoleKeys)
        push.buzzerRoleKeys = location.buzzerRoleKeys->join(QLatin1Char(','));
    push.printerRoutingMode = location.printerRoutingMode;
    push.kasbeheerModus = nameOf(location.kasbeheerModus);
    shell->portal->pushPosPresentationSettings(push, _providers.settings().reporting.dagStartUur);
}

// Dereferences the dependencies unchecked, so the caller must test them first, as
// changePrintRouting does. The change runs on the worker and may use nothing but what it captured
// by value.
QFuture<void>
VenquilSettingsMutationService::updatePrintRouting(std::function<void(PrintRoutingSettingEntry&)> change) {
    const SettingsShellDependencies deps = *_providers.shellDependencies();
    auto store = deps.printRouting;
    // Without a store the future is already finished, so changePrintRouting goes on to update
    // memory and report.
    if (!store)
        return QtFuture::makeReadyFuture();
    return deps.database->run([store, change](AppDatabase& d) {
        // Loading, changing and writing back happen in one job on the whole record, so fields the
        // change leaves alone keep their stored values. The first write starts from the default
        // entry.
        PrintRoutingSettingEntry entry = store->load(d).value_or(defaultPrintRouting());
        change(entry);
        // Set after the change, so the time of writing wins over whatever the change put there.
        entry.updatedAt = QDateTime::currentDateTime();
        store->upsert(d, entry);
    });
}

QCoro::Task<void> VenquilSettingsMutationService::setPinIntegrationPrefs(VenquilPinIntegrationPrefs prefs) {
    ensureCanChange();
    // Comes before persistPresentationModes, which reads the PIN preferences back from the
    // providers.
    _providers.setPinIntegrationPrefs(prefs);
    auto storing = persistPresentationModes();
    co_await storing;
}

QCoro::Task<void>
VenquilSettingsMutationService::setPaymentMethodProviderOverride(QString paymentMethodId,
                                                                 std::optional<QString> providerCode) {
    ensureCanChange();
    // Derives a full set of preferences from the current ones with the override for this payment
    // method applied, because the PIN columns are stored as a whole.
    _providers.setPinIntegrationPrefs(
        _providers.pinIntegrationPrefs().withProviderOverride(paymentMethodId, providerCode));
    auto storing = persistPresentationModes();
    co_await storing;
}

// The common last step of the setters that write one preference. Without dependencies it ends
// normally and writes nothing, so a value its caller put in the providers then lives in memory
// alone.
QCoro::Task<void> VenquilSettingsMutationService::storePref(PrefWrite stepArg) {
    const PrefWrite step = std::move(stepArg);
    const auto& shell = _providers.shellDependencies();
    if (!shell)
        co_return;
    auto storing = writePrefs(*shell, step);
    co_await guard(_lifetime, storing);
}

// Takes a routing change in three parts: `change` edits the stored record on the worker, `keys`
// updates the location settings in memory, and `report` tells the portal. Memory and portal follow
// the write, so an exception from the write leaves both as they were.
QCoro::Task<void> VenquilSettingsMutationService::changePrintRouting(RoutingChange changeArg,
                                                                     SystemLocationSettingsPatch keysArg,
                                                                     PortalReport reportArg) {
    const RoutingChange change = std::move(changeArg);
    const SystemLocationSettingsPatch keys = std::move(keysArg);
    const PortalReport report = std::move(reportArg);
    ensureCanChange();
    // Without dependencies even memory stays unchanged, unlike in changeAndStore. The test also
    // keeps updatePrintRouting from dereferencing an empty optional.
    if (!_providers.shellDependencies())
        co_return;
    auto changing = updatePrintRouting(change);
    co_await guard(_lifetime, changing);
    setLocationKeys(keys);
    // Asked for again after the await, because the dependencies may have been replaced or removed
    // while the job ran.
    const auto& shell = _providers.shellDependencies();
    if (shell && shell->portal)
        report(*shell->portal, _providers.settings().reporting.dagStartUur, shell->locationId);
}

// For settings whose persist method writes a group of values. `persist` gets no argument and finds
// the new value in the providers.
QCoro::Task<void> VenquilSettingsMutationService::changeAndReport(SystemLocationSettingsPatch keysArg,
                                                                  Persist persist) {
    const SystemLocationSettingsPatch keys = std::move(keysArg);
    ensureCanChange();
    // Must stay ahead of the persist call, which would otherwise store the previous value.
    setLocationKeys(keys);
    auto changing = (this->*persist)();
    co_await guard(_lifetime, changing);
    reportLocationSettings();
}

// For settings with a write of their own: the step already carries the value, so storing does not
// depend on the providers. An exception from the store skips the report, while the new keys are
// already in memory.
QCoro::Task<void> VenquilSettingsMutationService::changeAndStore(SystemLocationSettingsPatch keysArg,
                                                                 PrefWrite stepArg) {
    const SystemLocationSettingsPatch keys = std::move(keysArg);
    const PrefWrite step = std::move(stepArg);
    ensureCanChange();
    setLocationKeys(keys);
    auto storing = storePref(step);
    co_await guard(_lifetime, storing);
    reportLocationSettings();
}

QCoro::Task<void> VenquilSettingsMutationService::setKlantendisplayResultaatSeconden(int seconds) {
    // Limits the seconds to 0 to 120: 300 becomes 120 and -5 becomes 0. Memory and database both
    // get the limited value.
    const int clamped = std::clamp(seconds, 0, 120);
    _providers.setKlantendisplayResultaatSeconden(clamped);
    auto storing = storePref([clamped](LocalPosPresentationPrefsRepository& r, const QString& loc) {
        r.upsertKlantendisplayResultaatSeconden(loc, clamped);
    });
    co_await guard(_lifetime, storing);
}

QCoro::Task<void> VenquilSettingsMutationService::setThemeMode(VenquilThemeMode mode) {
    _providers.setThemeMode(mode);
    // Two texts are stored: a mode other than dark is written as "light".
    const QString text = mode == VenquilThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
    auto storing = storePref(
        [text](LocalPosPresentationPrefsRepository& r, const QString& loc) { r.upsertThemeMode(loc, text); });
    co_await guard(_lifetime, storing);
}

QCoro::Task<void> VenquilSettingsMutationService::toggleThemeMode() {
    // Leaves storing to setThemeMode. Dark turns light, and anything else turns dark.
    auto setting = setThemeMode(_providers.themeMode() == VenquilThemeMode::dark ? VenquilThemeMode::light
                                                                                 : VenquilThemeMode::dark);
    co_await setting;
}

QCoro::Task<void> VenquilSettingsMutationService::setAutoReceiptPrint(bool value) {
    _providers.setAutoReceiptPrint(value);
    auto storing = storePref([value](LocalPosPresentationPrefsRepository& r, const QString& loc) {
        r.upsertAutoReceiptPrint(loc, value);
    });
    co_await guard(_lifetime, storing);
}

QCoro::Task<void> VenquilSettingsMutationService::setScreensaverConfig(QString jsonArg) {
    const QString json = std::move(jsonArg);
    ensureCanChange();
    // The JSON is stored as given, without being parsed here, and the same text goes out with the
    // signal below.
    auto storing = storePref([json](LocalPosPresentationPrefsRepository& r, const QString& loc) {
        r.upsertScreensaverConfig(loc, json);
    });
    co_await guard(_lifetime, storing);
    // Stored: the running page takes the new delay now, not at the next start.
    Q_EMIT _providers.screensaverConfigSaved(json);
}

QCoro::Task<void> VenquilSettingsMutationService::setDeviceType(QString deviceTypeArg) {
    const QString deviceType = std::move(deviceTypeArg);
    ensureCanChange();
    // Memory takes the new type before the write; this setting is not reported to the portal.
    _providers.setLocalDeviceSettings(_providers.localDeviceSettings().copyWith(deviceType));
    auto storing = storePref([deviceType](LocalPosPresentationPrefsRepository& r, const QString& loc) {
        r.upsertDeviceType(loc, deviceType);
    });
    co_await guard(_lifetime, storing);
}

QCoro::Task<void> VenquilSettingsMutationService::setKdsForward(bool enabled, QString hostArg, qint64 port,
                                                                QString kdsSchermenJsonArg) {
    const QString host = std::move(hostArg);
    const QString kdsSchermenJson = std::move(kdsSchermenJsonArg);
    ensureCanChange();
    // One job writes both the forwarding target and the screens. The [=] copies just the four
    // values named inside; using a member here would capture `this` and let the worker reach into
    // the service.
    auto storing = storePref([=](LocalPosPresentationPrefsRepository& r, const QString& loc) {
        r.upsertKdsForward(loc, enabled, host, port);
        r.upsertKdsSchermen(loc, kdsSchermenJson);
    });
    co_await guard(_lifetime, storing);
}

// The print routing setters are no coroutines: each hands its value to the one coroutine that stores it.
namespace {

// Gives callers a task to await when a setter turns a value down, so they need no separate case
// for it.
QCoro::Task<void> unchanged() {
    co_return;
}

// Builds a patch with one field filled in. V is deduced from both the field and the value, so
// their types must match exactly: an optional int field takes an int, not a qint64.
template <typename V>
SystemLocationSettingsPatch patchOf(std::optional<V> SystemLocationSettingsPatch::*field, const V& value) {
    SystemLocationSettingsPatch patch;
    patch.*field = value;
    return patch;
}

// The accepted texts, compared exactly and with case: "rood" passes, "Rood" does not. A new style
// has to be added here before its setter stores it.
const QStringList& highlightStyles() {
    static const QStringList values = {QStringLiteral("geen"), QStringLiteral("rood"),
                                       QStringLiteral("inverted")};
    return values;
}

const QStringList& articleStyles() {
    static const QStringList values = {QStringLiteral("normaal"), QStringLiteral("dubbel_breed_vet"),
                                       QStringLiteral("dubbel_breed_dubbel_hoog_vet")};
    return values;
}

} // namespace

using Portal = SettingsPortalReporter;

QCoro::Task<void> VenquilSettingsMutationService::setWerkbonToonPrijzen(bool value) {
    // The right to change is checked inside changePrintRouting, so the routing setters do not
    // check it themselves.
    return changePrintRouting([value](PrintRoutingSettingEntry& e) { e.werkbonToonPrijzen = value; },
                              patchOf(&SystemLocationSettingsPatch::werkbonToonPrijzen, value),
                              [value](Portal& portal, int day, const QString& location) {
                                  portal.updateWerkbonToonPrijzen(day, location, value);
                              });
}

QCoro::Task<void> VenquilSettingsMutationService::setOrderTicketHighlightStyle(QString style) {
    // An unlisted style is dropped before the permission check: nothing is stored, reported or
    // thrown.
    if (!highlightStyles().contains(style))
        return unchanged();
    return changePrintRouting([style](PrintRoutingSettingEntry& e) { e.orderTicketHighlightStyle = style; },
                              patchOf(&SystemLocationSettingsPatch::orderTicketHighlightStyle, style),
                              [style](Portal& portal, int day, const QString& location) {
                                  // The portal call covers both ticket styles; nullopt fills the
                                  // place of the article style, which this setter does not change.
                                  portal.updateOrderTicketStyle(day, location, std::nullopt, style);
                              });
}

QCoro::Task<void> VenquilSettingsMutationService::setOrderTicketArticleStyle(QString style) {
    // Same rule as for the highlight style: an unlisted text leaves everything as it was.
    if (!articleStyles().contains(style))
        return unchanged();
    return changePrintRouting([style](PrintRoutingSettingEntry& e) { e.orderTicketArticleStyle = style; },
                              patchOf(&SystemLocationSettingsPatch::orderTicketArticleStyle, style),
                              [style](Portal& portal, int day, const QString& location) {
                                  // Here the highlight style is the one left out, as the last
                                  // argument.
                                  portal.updateOrderTicketStyle(day, location, style, std::nullopt);
                              });
}

QCoro::Task<void> VenquilSettingsMutationService::setKpTopMarginLines(int lines) {
    // Keeps the margin within 0 to 10 lines, so 12 becomes 10. The record, the location settings
    // and the portal all get this same number.
    const int clamped = std::clamp(lines, 0, 10);
    return changePrintRouting([clamped](PrintRoutingSettingEntry& e) { e.kpTopMarginLines = clamped; },
                              patchOf(&SystemLocationSettingsPatch::kpTopMarginLines, clamped),
                              [clamped](Portal& portal, int day, const QString& location) {
                                  // The lines come before the location here, the reverse of the
                                  // other routing reports.
                                  portal.updateKpTopMarginLines(day, clamped, location);
                              });
}

QCoro::Task<void> VenquilSettingsMutationService::setPrinterRoutingMode(QString mode) {
    // The mode also lands in the location settings, from where reportLocationSettings sends it
    // along with later changes.
    return changePrintRouting([mode](PrintRoutingSettingEntry& e) { e.printerRoutingMode = mode; },
                              patchOf(&SystemLocationSettingsPatch::printerRoutingMode, mode),
                              [mode](Portal& portal, int day, const QString& location) {
                                  portal.updatePrinterRoutingMode(day, location, mode);
                              });
}

QCoro::Task<void> VenquilSettingsMutationService::setTafelNaamVragen(bool value) {
    ensureCanChange();
    SystemLocationSettingsPatch changes;
    changes.tafelNaamVragen = value;
    setLocationKeys(changes);
    // Uses storePref directly instead of changeAndStore, which would also report:
    // PosPresentationPush has no field for this setting.
    auto storing = storePref([value](LocalPosPresentationPrefsRepository& r, const QString& loc) {
        r.upsertTafelNaamVragen(loc, value);
    });
    co_await guard(_lifetime, storing);
}

QCoro::Task<void> VenquilSettingsMutationService::setBuzzerRoleKeys(QStringList keys) {
    // The new list replaces the old one as a whole; the modes stored beside it are written again
    // with their current values.
    return changeAndReport(patchOf(&SystemLocationSettingsPatch::buzzerRoleKeys, keys),
                           &VenquilSettingsMutationService::persistBuzzerSettings);
}

QCoro::Task<void> VenquilSettingsMutationService::setBuzzerInputMode(VenquilBuzzerInputMode mode) {
    return changeAndReport(patchOf(&SystemLocationSettingsPatch::buzzerInputMode, mode),
                           &VenquilSettingsMutationService::persistBuzzerSettings);
}

QCoro::Task<void> VenquilSettingsMutationService::setBuzzerMode(VenquilBuzzerMode mode) {
    return changeAndReport(patchOf(&SystemLocationSettingsPatch::buzzerMode, mode),
                           &VenquilSettingsMutationService::persistBuzzerSettings);
}

QCoro::Task<void>
VenquilSettingsMutationService::setPosTableTileFields(std::vector<PosTableTileField> fieldsArg) {
    const std::vector<PosTableTileField> fields = std::move(fieldsArg);
    SystemLocationSettingsPatch changes;
    changes.posTableTileFields = fields;
    // Permission, memory, write and report all happen in changeAndStore; this coroutine adds only
    // the wait for it.
    auto storing =
        changeAndStore(changes, [fields](LocalPosPresentationPrefsRepository& r, const QString& loc) {
            r.upsertTableTileFields(loc, fields);
        });
    co_await guard(_lifetime, storing);
}

QCoro::Task<void> VenquilSettingsMutationService::setPosTableViewMode(VenquilPosTableViewMode mode) {
    SystemLocationSettingsPatch changes;
    changes.posTableViewMode = mode;
    // The mode travels twice, in the patch for memory and in the step for the database, so both
    // must be built from the same value.
    auto storing = changeAndStore(changes, [mode](LocalPosPresentationPrefsRepository& r,
                                                  const QString& loc) { r.upsertTableViewMode(loc, mode); });
    co_await guard(_lifetime, storing);
}

QCoro::Task<void>
VenquilSettingsMutationService::setPosProductTileVisualMode(VenquilPosProductTileVisualMode mode) {
    // Shares its persist method with the category mode, so changing either stores both, along with
    // the PIN columns.
    return changeAndReport(patchOf(&SystemLocationSettingsPatch::posProductTileVisualMode, mode),
                           &VenquilSettingsMutationService::persistPresentationModes);
}

QCoro::Task<void>
VenquilSettingsMutationService::setPosProductScreenCategoryMode(VenquilPosProductScreenCategoryMode mode) {
    return changeAndReport(patchOf(&SystemLocationSettingsPatch::posProductScreenCategoryMode, mode),
                           &VenquilSettingsMutationService::persistPresentationModes);
}

QCoro::Task<void> VenquilSettingsMutationService::setPosLoginMode(VenquilPosLoginMode mode) {
    ensureCanChange();
    SystemLocationSettingsPatch changes;
    changes.posLoginMode = mode;
    setLocationKeys(changes);
    // Stored as text under a key of its own in the key-value repository, not in the presentation
    // preferences, and without a location id.
    const QString text = toString(mode);
    // Without dependencies the mode changes in memory alone. The reference is not used again after
    // the await.
    if (const auto& shell = _providers.shellDependencies()) {
        auto storing = shell->database->run([text](AppDatabase& d) {
            PosLocalKvRepository(d).setString(QString::fromLatin1(kPosLoginModeKey), text);
        });
        co_await guard(_lifetime, storing);
    }
}

QCoro::Task<void> VenquilSettingsMutationService::setKasbeheerModus(VenquilKasbeheerModus mode) {
    ensureCanChange();
    // Stores before it touches memory, the reverse of changeAndStore, so an exception from the
    // write leaves the old mode in place and unreported.
    auto storing = storePref([mode](LocalPosPresentationPrefsRepository& r, const QString& loc) {
        r.upsertKasbeheerModus(loc, mode);
    });
    co_await guard(_lifetime, storing);
    SystemLocationSettingsPatch changes;
    changes.kasbeheerModus = mode;
    setLocationKeys(changes);
    // Carries this one field and leaves the rest unset, where reportLocationSettings would send
    // the whole set.
    PosPresentationPush push;
    push.kasbeheerModus = toString(mode);
    reportPresentationValues(push);
}

// Sends just what the caller filled in, with the day start hour as it stands at this moment. Does
// nothing without dependencies or a portal.
void VenquilSettingsMutationService::reportPresentationValues(const PosPresentationPush& values) {
    const auto& shell = _providers.shellDependencies();
    if (shell && shell->portal)
        shell->portal->pushPosPresentationSettings(values, _providers.settings().reporting.dagStartUur);
}

} // namespace venquil
