/*
 * Takes the register from its stored registration to either the first-start form or the shell. A
 * boot run loads the registration, and when onboarding is complete it builds the holder, reads the
 * stored settings in one database job, and publishes holder, sales session and page together.
 * Completing the form starts a new run. Once the shell stands, print-route repair, backup restore
 * and the settings fetch run in the background, and their failures do not reach the failure
 * screen. Coroutines here check a QPointer after waiting, before they touch members again, because
 * the bootstrap can be deleted in the meantime.
 */
#include "app/boot/venquil_bootstrap.h"
#include "core/runtime/owner_guard.h"

#include "app/boot/device_registration.h"
#include "app/boot/onboarding_view_model.h"
#include "app/boot/shell_placeholder_view_model.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/environment/venquil_environment.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/settings/location_email_settings.h"
#include "core/settings/presentation_modes_merge.h"
#include "core/use_cases/printing/printer_setup_command.h"
#include "services/customer_api/customer_api_http.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QNetworkAccessManager>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace venquil {

namespace bootstrap_detail {

// Ticket styles that storePrinterBackup writes along with a restored backup, replacing the styles
// of an existing row.
constexpr const char* kArticleStyle = "dubbel_breed_dubbel_hoog_vet";
constexpr const char* kHighlightStyle = "geen";

// Blank text becomes none, so callers can fall back to another source with a plain test: "  Zaak "
// gives "Zaak" and "   " gives none.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString textOf(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// A missing row, a missing text and a blank text all count as not configured. The transition uses
// this to decide whether to fetch a backup, and storePrinterBackup asks it again before writing.
bool routingJsonEmpty(const std::optional<PrintRoutingSettingEntry>& row) {
    return !row || !row->extendedRoutingJson || row->extendedRoutingJson->trimmed().isEmpty();
}

// What the shell transition reads (and the register number it writes) in one job.
struct TransitionReads {
    PresentationPrefsSnapshot prefs;
    std::optional<QString> themeText;
    std::optional<PrintRoutingSettingEntry> routing;
    std::optional<qint64> deviceNumber;
};

// Runs inside one database job. Whatever it writes is also put into the returned reads, so the
// transition works with the values as they are after the job and needs no second read.
TransitionReads readForTransition(AppDatabase& database, const QString& locationId,
                                  std::optional<int> kassanummer, const std::optional<QString>& companyName,
                                  const std::optional<QString>& locationName) {
    TransitionReads reads;
    LocalPosPresentationPrefsRepository prefs(database);
    reads.prefs = prefs.loadForLocation(locationId);
    // The names of the first start (or of the joined business) become the location's stored names when it
    // has none yet: receipts and reports read them there (a portal's names replace them later).
    const auto blank = [](const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); };
    // Each name only fills a blank. With "Zaak A" stored, no stored location, and "Zaak B" and
    // "Centrum" passed in, the row ends up with "Zaak A" and "Centrum".
    if ((blank(reads.prefs.cachedCompanyName) && !blank(companyName)) ||
        (blank(reads.prefs.cachedLocationName) && !blank(locationName))) {
        const std::optional<QString> company =
            blank(reads.prefs.cachedCompanyName) ? companyName : reads.prefs.cachedCompanyName;
        const std::optional<QString> location =
            blank(reads.prefs.cachedLocationName) ? locationName : reads.prefs.cachedLocationName;
        // The call takes both names, so the one that was already stored is handed back as it was.
        prefs.upsertCachedLocationInfo(locationId, company, location);
        // The snapshot was loaded before the write and is updated by hand, because
        // transitionToShell falls back on these two names.
        reads.prefs.cachedCompanyName = company;
        reads.prefs.cachedLocationName = location;
    }
    reads.themeText = prefs.loadThemeMode(locationId);
    DeviceReceiptSequenceRepository sequences(database);
    reads.deviceNumber = sequences.getDeviceNumber(locationId);
    // An empty optional differs from any number, so a location without a stored number is
    // configured here too. With 1 stored and 3 in the registration, 3 is written; a registration
    // without a number leaves the stored one alone.
    if (kassanummer && reads.deviceNumber != qint64(*kassanummer)) {
        sequences.configureDeviceNumber(*kassanummer, locationId);
        reads.deviceNumber = *kassanummer;
    }
    reads.routing = PrintRoutingSettingsRepository(database).load();
    return reads;
}

// Collects the presentation preferences and the routing row into the one structure that the
// settings merge takes.
PersistedPresentationModes persistedModes(const TransitionReads& reads) {
    const PresentationPrefsSnapshot& p = reads.prefs;
    PersistedPresentationModes m;
    m.buzzerInputMode = p.buzzerInputMode;
    m.buzzerMode = p.buzzerMode;
    m.buzzerRoleKeys = p.buzzerRoleKeys;
    m.posProductScreenCategoryMode = p.categoryMode;
    m.posTableTileFields = p.tableTileFields;
    m.posTableViewMode = p.tableViewMode;
    m.tafelNaamVragen = p.tafelNaamVragen;
    m.posProductTileVisualMode = p.tileVisualMode;
    if (p.dagStartUur)
        m.persistedDagStartUur = static_cast<int>(*p.dagStartUur);
    m.persistedOrderNumberStartValue = p.orderNumberStartValue;
    m.persistedKasbeheerModus = p.kasbeheerModus;
    // Without a routing row the ticket and printer fields keep their initial values, and the merge
    // decides what applies.
    if (reads.routing) {
        m.kpTopMarginLines = static_cast<int>(reads.routing->kpTopMarginLines);
        m.orderTicketArticleStyle = reads.routing->orderTicketArticleStyle;
        m.orderTicketHighlightStyle = reads.routing->orderTicketHighlightStyle;
        m.printerRoutingMode = reads.routing->printerRoutingMode;
        m.persistedWerkbonToonPrijzen = reads.routing->werkbonToonPrijzen;
    }
    return m;
}

// The printer backup into the routing row; false when the device was configured meanwhile.
bool storePrinterBackup(AppDatabase& database, const QString& backup) {
    PrintRoutingSettingsRepository settings(database);
    // The row is read again inside this job, because the earlier check was made before the backup
    // was fetched and the routing may have been filled since.
    const std::optional<PrintRoutingSettingEntry> row = settings.load();
    if (!routingJsonEmpty(row))
        return false;
    PrintRoutingSettingEntry entry;
    if (row) {
        // Starting from the stored row keeps the columns that the backup does not set.
        entry = *row;
    } else {
        // A device without a routing row gets a new one under the default id, with starting values
        // for the columns the backup does not carry.
        entry.id = PrintRoutingSettingsRepository::kDefaultId();
        entry.printOrderTicketsOnParkedOrders = false;
        entry.printOrderTicketsOnTableBooking = true;
        entry.revenueGroupTargetMapping = Json::object();
        entry.printerRoutingMode.reset();
        entry.revenueGroupPrintCategoryJson.reset();
        entry.printerRoleLabelsJson.reset();
        entry.kpTopMarginLines = 0;
    }
    entry.updatedAt = QDateTime::currentDateTimeUtc();
    entry.extendedRoutingJson = backup;
    // The styles and the price setting are written for a new and an existing row alike, so values
    // stored earlier for these three do not survive a restore.
    entry.orderTicketArticleStyle = QString::fromLatin1(kArticleStyle);
    entry.orderTicketHighlightStyle = QString::fromLatin1(kHighlightStyle);
    entry.werkbonToonPrijzen = false;
    settings.upsert(entry);
    return true;
}

// JSON readers of the location settings answer. Absent and null count as not given.
const Json* given(const Json& object, const char* key) {
    const auto it = object.find(key);
    // The pointer refers into the object itself, so the answer must outlive every use of it.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Accepts JSON integers only: 3 is taken, while 3.0 and "3" give none.
std::optional<qint64> wholeNumber(const Json* value) {
    if (!value || !value->is_number_integer())
        return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        // An unsigned value can exceed the signed range, and casting it would yield a wrong
        // number. 9223372036854775808 is one too large and gives none.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    return value->get<qint64>();
}

std::optional<QString> text(const Json* value) {
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<QString>();
}

// An absent value or one that is not a string gives none without being parsed, so the caller keeps
// what it has.
template <typename E> std::optional<E> byName(const Json* value) {
    const auto name = text(value);
    return name ? parseEnum<E>(*name) : std::nullopt;
}

// The names found in the answer, handed back so that the running shell can fill names it still
// lacks.
struct ReceivedNames {
    std::optional<QString> companyName;
    std::optional<QString> locationName;
};

// Stores what the portal's location settings answer carries for this location.
ReceivedNames applyLocationSettings(AppDatabase& database, const QString& locationId, const Json& answer) {
    LocalPosPresentationPrefsRepository prefs(database);

    // Each setting is checked on its own, so one that is absent, of the wrong type or out of range
    // is skipped and the others still apply. An hour of 0 or 6 is stored, 7 is not.
    if (const auto hour = wholeNumber(given(answer, "dagStartUur")); hour && *hour >= 0 && *hour <= 6)
        prefs.upsertDagStartUur(locationId, *hour);
    if (const auto start = wholeNumber(given(answer, "orderNumberStartValue")); start && *start > 0)
        prefs.upsertOrderNumberStartValue(locationId, *start);
    if (const auto seconds = wholeNumber(given(answer, "klantendisplayResultaatSeconden"));
        seconds && *seconds >= 0 && *seconds <= 120)
        prefs.upsertKlantendisplayResultaatSeconden(locationId, *seconds);

    // A device override wins over the general mode as soon as it is present. If its text cannot be
    // used, the general mode is not tried and the category mode counts as not given.
    const Json* deviceOverride = given(answer, "posScreenCategoryModeDeviceOverride");
    const auto categoryMode = byName<VenquilPosProductScreenCategoryMode>(
        deviceOverride ? deviceOverride : given(answer, "posScreenCategoryMode"));
    const auto tileMode = byName<VenquilPosProductTileVisualMode>(given(answer, "posTileVisualMode"));
    if (categoryMode || tileMode) {
        // Both modes are written in one call, so a mode missing from the answer is taken from the
        // stored row, and from the fixed default when nothing is stored. An answer with only a
        // tile mode thus keeps the stored category mode.
        const PresentationPrefsSnapshot stored = prefs.loadForLocation(locationId);
        // The PIN columns are left as stored.
        prefs.upsertPresentationModes(
            locationId,
            categoryMode.value_or(
                stored.categoryMode.value_or(VenquilPosProductScreenCategoryMode::omzetgroepen)),
            tileMode.value_or(stored.tileVisualMode.value_or(VenquilPosProductTileVisualMode::colorOnly)));
    }

    // A failure here is logged and skipped, so the gift card settings and names below are still
    // handled. The tile fields come second and are skipped as well when the view mode throws.
    try {
        if (const auto viewMode = parseVenquilPosTableViewMode(text(given(answer, "posTableViewMode"))))
            prefs.upsertTableViewMode(locationId, *viewMode);
        if (const auto fields = text(given(answer, "posTableTileFields")))
            prefs.upsertTableTileFields(locationId, parseTafelVelden(*fields));
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[boot] tafelweergave uit locatie-instellingen overgeslagen: ") + textOf(error));
    }

    const Json* enabled = given(answer, "giftCardsEnabled");
    const Json* validity = given(answer, "giftCardValidityDays");
    const Json* scope = given(answer, "giftCardRedemptionScope");
    // One given key is enough to write all three. A key that is absent or has the wrong type is
    // passed as none.
    if (enabled || validity || scope) {
        prefs.upsertGiftCardsSettings(
            locationId, text(scope), wholeNumber(validity),
            enabled && enabled->is_boolean() ? std::optional<bool>(enabled->get<bool>()) : std::nullopt);
    }

    ReceivedNames names;
    names.companyName = trimmedOrNone(text(given(answer, "companyName")));
    names.locationName = trimmedOrNone(text(given(answer, "locationName")));
    // Both names go in one call, and a name the answer lacks is passed as none. An answer without
    // names writes nothing.
    if (names.companyName || names.locationName)
        prefs.upsertCachedLocationInfo(locationId, names.companyName, names.locationName);
    return names;
}

} // namespace bootstrap_detail

std::optional<QString> VenquilBootstrapOptions::defaultCustomerApiBaseUrl() {
    return VenquilEnvironment::tryResolveCustomerApiBaseUrl();
}

VenquilBootstrap::VenquilBootstrap(AppDatabase& database, PrintEventPublisher& printEvents,
                                   DeviceRegistrationStore& registrations, VenquilBootstrapOptions options,
                                   QObject* parent)
    : QObject(parent), _database(database), _printEvents(printEvents), _registrations(registrations),
      _options(std::move(options)) {
    // The default factory needs the customer API address. It is read from _options because the
    // parameter has already been moved from.
    if (!_options.holderFactory)
        _options.holderFactory = compositionRootShellHolderFactory(_options.customerApiBaseUrl);
    // A network manager given in the options stays the caller's; one made here is a child and is
    // deleted with the bootstrap.
    _network = _options.network ? _options.network : new QNetworkAccessManager(this);
    _onboarding = new OnboardingViewModel(_database, _registrations, exampleDataProvisioner(), this);
    // The handler returns the task of the new boot run, so the completion of the form is tied to
    // that run and not just to its start.
    _onboarding->setCompletionHandler([this]() { return onFirstStartCompleted(); });
    _onboarding->enableJoin(_options.firstStartJoin);
}

// The onboarding model and the shell page are QObject children, so the base class deletes them
// only after the members, including the holder, are gone.
VenquilBootstrap::~VenquilBootstrap() {
    // The session is built over the holder and goes before it.
    _salesSession.reset();
}

// Defined here because the header only declares PosShellSession, and the conversion to QObject
// needs the full type.
QObject* VenquilBootstrap::salesSessionObject() const {
    return _salesSession.get();
}

QString VenquilBootstrap::failureMessage() {
    return QStringLiteral("Kon de app niet starten. Herstart de kassa of neem contact op met support.");
}

// A text of 420 characters stays whole, while one of 421 becomes 417 characters plus the ellipsis,
// 418 in all.
QString VenquilBootstrap::cutFailureText(const QString& text) {
    if (text.size() <= kFailureTextLimit)
        return text;
    return text.left(kFailureTextCut) + QStringLiteral("…");
}

VenquilThemeMode VenquilBootstrap::themeModeFromText(const std::optional<QString>& text) {
    return parseVenquilThemeMode(text);
}

// Wraps runBoot so that what it throws, also after a wait, ends up as the failure text. Calls made
// during a run or after the shell is reached return at once.
QCoro::Task<void> VenquilBootstrap::bootstrap() {
    if (_running || _holder)
        co_return; // one run at a time; the shell is final
    QPointer<VenquilBootstrap> self(this);
    // Set before runBoot is called, so a second call that comes in while the run is waiting turns
    // back.
    _running = true;
    auto running = asOutcome(runBoot());
    const TaskOutcome<void> ran = co_await guard(this, running);
    QString failure;
    if (!ran) {
        failure = ran.errorMessage();
        // An empty failure text means no failure, so an error without a message needs a text of
        // its own to be shown.
        if (failure.isEmpty())
            failure = QStringLiteral("onbekende fout");
    }
    if (!self)
        co_return;
    // Cleared after success and failure alike. A run that ended at the first-start form has no
    // holder yet, so the completion of the form can pass the check at the top and boot again.
    _running = false;
    if (!failure.isEmpty()) {
        vlog(QStringLiteral("[boot] starten mislukt: ") + failure);
        setFailure(cutFailureText(failure));
    }
}

QCoro::Task<void> VenquilBootstrap::onFirstStartCompleted() {
    if (!_firstStart) {
        // Set before the boot, because transitionToShell copies the flag into the start values. It
        // stays set when that boot fails, so a second completion does not signal again.
        _firstStart = true;
        Q_EMIT firstStartChanged();
    }
    co_await bootstrap();
}

QCoro::Task<void> VenquilBootstrap::waitForBackgroundWork() {
    QPointer<VenquilBootstrap> self(this);
    while (self && !_backgroundWork.empty()) {
        // The list is moved to a local before waiting, so work added in the meantime cannot
        // invalidate the loop. The outer loop then picks up that new work.
        std::vector<QCoro::Task<void>> work = std::move(_backgroundWork);
        _backgroundWork.clear();
        for (auto& task : work)
            co_await guard(this, task);
    }
}

// One boot run: it ends either at the first-start form or in the shell. Errors that are not
// handled here travel to bootstrap.
QCoro::Task<void> VenquilBootstrap::runBoot() {
    QPointer<VenquilBootstrap> self(this);
    // Traces of an earlier run are removed first. After onboarding this takes the phase from
    // "onboarding" back to "loading"; on the very first run the phase is already "loading" and
    // nothing is signalled.
    setFailure({});
    _localSettingsPatch.reset();
    setPhase(QStringLiteral("loading"));

    const QString installCode = ensureDeviceInstallCode(_registrations);
    DeviceRegistration registration = _registrations.load();
    if (!registration.deviceCode || registration.deviceCode->isEmpty()) {
        // Failing to save the code does not stop the boot. The change is made on a copy, so
        // registration stays as loaded, and without a device id buildShellDependencies then falls
        // back to "device-main".
        const TaskOutcome<void> saved = outcomeOf<std::exception>([&] {
            DeviceRegistration withCode = registration;
            withCode.deviceCode = installCode;
            _registrations.save(withCode);
            registration = _registrations.load();
        });
        if (!saved)
            vlog(QStringLiteral("[boot] installatiecode niet in registratie opgeslagen: ") +
                 saved.errorMessage());
    }

    if (!registration.onboardingCompleted) {
        // The join check is awaited before the phase changes, so the form appears with its outcome
        // already known.
        auto checking = _onboarding->refreshJoinAvailable();
        co_await guard(this, checking);
        if (!self)
            co_return;
        setPhase(QStringLiteral("onboarding"));
        // The run ends here without a holder; onFirstStartCompleted starts the next one.
        co_return;
    }

    std::unique_ptr<BootShellHolder> holder = buildShellDependencies(registration);
    auto transition = transitionToShell(std::move(holder), registration);
    co_await guard(this, transition);
    if (!self)
        co_return;
}

// Builds the holder from the registration, with fixed ids where the registration has none. The
// device id falls back in steps: an empty deviceId with deviceCode "K7" gives "K7", and with
// neither it is "device-main".
std::unique_ptr<BootShellHolder> VenquilBootstrap::buildShellDependencies(const DeviceRegistration& r) {
    const auto present = [](const std::optional<QString>& text) { return text && !text->isEmpty(); };
    const QString tenant = present(r.tenantId) ? *r.tenantId : QStringLiteral("tenant-1");
    const QString location = present(r.locationId) ? *r.locationId : QStringLiteral("loc-1");
    const QString device = present(r.deviceId)     ? *r.deviceId
                           : present(r.deviceCode) ? *r.deviceCode
                                                   : QStringLiteral("device-main");
    auto holder = _options.holderFactory(_database, device, r.deviceLabel, location, tenant, _printEvents);
    // Thrown so that a factory without a result ends on the failure screen, by way of bootstrap.
    if (!holder)
        throw std::runtime_error("de afhankelijkheden van de kassa konden niet worden opgebouwd");
    // Only a full holder has dependencies to complete; any other is returned as the factory made
    // it.
    if (PosShellDependencies* deps = holder->dependencies()) {
        // The store outlives the boot and so the holder.
        DeviceRegistrationStore* registrations = &_registrations;
        deps->demonstrationRegister = isDemonstrationRegistration(r);
        deps->updateRegistration = [registrations](const RegistrationChange& change) {
            applyRegistrationChange(*registrations, change);
        };
        // Loads the registration at each call, so changes made after the boot are seen.
        deps->readRegistration = [registrations] {
            const DeviceRegistration stored = registrations->load();
            return StoredDeviceRegistration{stored.kassanummer, stored.deviceLabel, stored.deviceCode,
                                            stored.companyName, stored.locationName};
        };
    }
    return holder;
}

// Reads first, prepares everything on locals, and only then changes members. An error or a deleted
// bootstrap during the read therefore leaves no half-entered shell.
QCoro::Task<void> VenquilBootstrap::transitionToShell(std::unique_ptr<BootShellHolder> holder,
                                                      const DeviceRegistration& registration) {
    using namespace bootstrap_detail;
    QPointer<VenquilBootstrap> self(this);
    // Copied into this frame, so the registration does not depend on the caller's variable across
    // the wait.
    const DeviceRegistration r = registration;
    const QString locationId = holder->locationId();

    auto reading =
        _database.run([locationId, kassanummer = r.kassanummer, companyName = trimmedOrNone(r.companyName),
                       locationName = trimmedOrNone(r.locationName)](AppDatabase& d) {
            return readForTransition(d, locationId, kassanummer, companyName, locationName);
        });
    const TransitionReads reads = co_await guard(this, reading);
    if (!self)
        co_return; // the holder goes with this frame

    ShellStartValues values;
    values.localSettings = mergePersistedPresentationModes(
        defaultSystemLocationSettingsPatchFromEnvironment(), persistedModes(reads));
    values.themeMode = themeModeFromText(reads.themeText);
    // The registration's own names come first and the location's stored names fill in. With no
    // company name in the registration and "Zaak A" stored, the shell shows "Zaak A".
    values.companyName = trimmedOrNone(r.companyName);
    if (!values.companyName)
        values.companyName = trimmedOrNone(reads.prefs.cachedCompanyName);
    values.locationName = trimmedOrNone(r.locationName);
    if (!values.locationName)
        values.locationName = trimmedOrNone(reads.prefs.cachedLocationName);
    values.firstStart = _firstStart;

    BootGiftCardSettings giftCards;
    // Gift cards count as enabled until a stored value says otherwise.
    giftCards.enabled = reads.prefs.giftCardsEnabled.value_or(true);
    // The stored day count is wider than int, so the range is checked before the cast. A negative
    // or too large value leaves validityDays at its initial value.
    if (const auto days = reads.prefs.giftCardValidityDays;
        days && *days >= 0 && *days <= std::numeric_limits<int>::max())
        giftCards.validityDays = static_cast<int>(*days);
    giftCards.redemptionScope = reads.prefs.giftCardRedemptionScope;

    // Until here nothing of the holder runs on behalf of the shell; a failure drops it with this frame.
    holder->applyGiftCardSettings(giftCards);
    holder->applyStartValues(values);
    // A backup is only worth fetching when no routing is stored and the holder can reach the
    // portal. This is settled here because holder is moved away below.
    const bool restoreBackup = routingJsonEmpty(reads.routing) && holder->hasPortalSync();

    // The number comes from the database reads, where a number from the registration has already
    // been applied. The bootstrap is the parent and so owns the page.
    auto* page = new ShellPlaceholderViewModel(
        _database, holder->tenantId(), locationId,
        reads.deviceNumber ? std::optional<int>(static_cast<int>(*reads.deviceNumber)) : std::nullopt, this);
    page->setNames(values.companyName.value_or(QString()), values.locationName.value_or(QString()));

    // The sales session over the full holder, with the same start values.
    std::unique_ptr<PosShellSession> salesSession;
    if (PosShellDependencies* dependencies = holder->dependencies()) {
        // The session refers to the dependencies inside the holder. Moving the unique_ptr later
        // hands over ownership but leaves the holder at the same address, so the reference stays
        // valid.
        salesSession = std::make_unique<PosShellSession>(*dependencies);
        salesSession->applyStartValues(values.localSettings, values.themeMode, values.firstStart);
    }

    // One state change.
    _holder = std::move(holder);
    _salesSession = std::move(salesSession);
    _localSettingsPatch = values.localSettings;
    // Compared before the assignment, since afterwards the two would be equal.
    const bool themeChanged = _themeMode != values.themeMode;
    _themeMode = values.themeMode;
    _companyName = values.companyName;
    _locationName = values.locationName;
    _shellPage = page;
    // Assigned directly and not through setPhase, which would signal at once. All members are set
    // before the first signal, so a slot that reads any of them sees the finished shell, and
    // phaseChanged comes last.
    _phase = QStringLiteral("shell");
    Q_EMIT namesChanged();
    if (themeChanged)
        Q_EMIT darkThemeChanged();
    Q_EMIT shellPageChanged();
    Q_EMIT phaseChanged();
    vlog(QStringLiteral("[boot] kassa gestart voor locatie ") + locationId);

    page->refresh();
    // The tasks start when called and are not awaited here, so the shell does not wait for them.
    // They are kept so that waitForBackgroundWork can wait for their end.
    _backgroundWork.push_back(herstelPrintroutes());
    if (restoreBackup)
        _backgroundWork.push_back(restorePrinterConfigBackupIfAny());
    _backgroundWork.push_back(syncCloudSettingsInBackground());
}

// Repairs the print routes in a database job and only logs the outcome. It uses no members after
// the wait, so it needs no check that the bootstrap still exists.
QCoro::Task<void> VenquilBootstrap::herstelPrintroutes() {
    auto repairing = asOutcome<std::exception>(_database.run([](AppDatabase& d) {
        PrintTargetRepository targets(d);
        PrintRoutingSettingsRepository settings(d);
        return ApparaatPrintroutes::herstelIndienNodig(targets, settings);
    }));
    const TaskOutcome<bool> repaired = co_await guard(this, repairing);
    if (!repaired)
        vlog(QStringLiteral("[print] printroutes herstellen mislukt: ") + repaired.errorMessage());
    else if (repaired.value())
        vlog(QStringLiteral("[print] printroutes hersteld uit eigen printerlijst"));
}

QCoro::Task<void> VenquilBootstrap::restorePrinterConfigBackupIfAny() {
    QPointer<VenquilBootstrap> self(this);
    // The restore stays silent on failures; the device can still be set up by hand.
    if (!_holder)
        co_return;
    auto fetching = asOutcome([&] { return _holder->fetchPrinterConfigBackup(); });
    const TaskOutcome<std::optional<QString>> backup = co_await guard(this, fetching);
    // A failed fetch, a deleted bootstrap, no backup and a blank backup all end the restore
    // without a write.
    if (!backup || !self || !backup.value() || backup.value()->trimmed().isEmpty())
        co_return;
    auto storing = asOutcome(_database.run([backup = *backup.value()](AppDatabase& d) {
        return bootstrap_detail::storePrinterBackup(d, backup);
    }));
    const TaskOutcome<bool> stored = co_await guard(this, storing);
    // False means the routing was filled while the backup was being fetched; that setup is kept
    // and no repair follows.
    if (!stored || !self || !stored.value())
        co_return;
    // The repair started at the transition did not wait for this backup, so it runs once more over
    // the restored routing.
    auto repairing = asOutcome(herstelPrintroutes());
    co_await repairing;
}

// Fetches the location settings, stores them, and fills names the running shell still lacks. Other
// settings from the answer go to the database only and are not applied to the open shell here.
QCoro::Task<void> VenquilBootstrap::syncCloudSettingsInBackground() {
    using namespace bootstrap_detail;
    QPointer<VenquilBootstrap> self(this);
    if (!_holder)
        co_return;
    const std::optional<QString>& baseUrl = _options.customerApiBaseUrl;
    const QString tenantId = _holder->tenantId();
    // Without an address or a cloud tenant no request is made, and the register runs on what is
    // stored locally.
    if (!baseUrl || baseUrl->trimmed().isEmpty() || !heeftCloudTenant(tenantId))
        co_return;
    const QString locationId = _holder->locationId();
    const QString deviceId = _holder->deviceId();
    // Silent on failures: nothing is retried until the next start.
    auto sending = asOutcome([&] {
        const QUrl url = customerApiUrl(baseUrl, QStringLiteral("/customer/v1/pos/location-settings"));
        QNetworkRequest request = customerApiRequest(url, PosDeviceIdentity{tenantId, locationId, deviceId},
                                                     _options.locationSettingsTimeoutMs);
        if (!deviceId.isEmpty())
            request.setRawHeader("x-device-id", deviceId.toUtf8());
        return customerApiSend(*_network, "GET", request);
    });
    const TaskOutcome<CustomerApiAnswer> answer = co_await guard(this, sending);
    // Only a 200 answer is used; any other status leaves the stored settings as they are.
    if (!answer || !self || answer->status != 200)
        co_return;
    const auto parsed = outcomeOf([&answer] { return parsePeerJsonOrThrow(answer->body); });
    // The readers look up keys, so valid JSON that is not an object, such as a list, is ignored.
    if (!parsed || !parsed->is_object())
        co_return;
    // The job gets its own copy of the parsed answer, and the pointers that the readers hand out
    // refer into that copy.
    auto applying = asOutcome(_database.run([locationId, body = parsed.value()](AppDatabase& d) {
        return applyLocationSettings(d, locationId, body);
    }));
    const TaskOutcome<ReceivedNames> names = co_await guard(this, applying);
    if (!names || !self || _phase != QLatin1String("shell"))
        co_return;
    outcomeOf([&] {
        bool changed = false;
        // A name already on screen is not replaced during the run. With "Zaak A" shown and "Zaak
        // B" received, the database gets "Zaak B" and the shell keeps "Zaak A".
        if (names->companyName && !_companyName) {
            _companyName = names->companyName;
            changed = true;
        }
        if (names->locationName && !_locationName) {
            _locationName = names->locationName;
            changed = true;
        }
        if (changed) {
            // Holder and page are updated before the signal, so a slot that reads them finds the
            // same names as here.
            if (_holder)
                _holder->applyLocationNames(_companyName, _locationName);
            if (_shellPage)
                _shellPage->setNames(companyName(), locationName());
            Q_EMIT namesChanged();
        }
    });
}

// Signals only on a real change. transitionToShell bypasses it to hold the signal back until the
// other members are set.
void VenquilBootstrap::setPhase(const QString& phase) {
    if (phase == _phase)
        return;
    _phase = phase;
    Q_EMIT phaseChanged();
}

// An empty text clears the failure screen, which runBoot does at the start of a run.
void VenquilBootstrap::setFailure(const QString& text) {
    if (text == _failureText)
        return;
    _failureText = text;
    Q_EMIT failureTextChanged();
}

} // namespace venquil
