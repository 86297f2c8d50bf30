/*
 * Runs the first-start form and its three ways to a started register: a local registration, a
 * demonstration register, or joining a main register. The first two prepare a registration, fill
 * the database and meet in complete(), which saves it; a join has already stored its own
 * registration and goes straight to finishStart(). That last step runs the completion handler and
 * emits completed(). `_busy` keeps a second attempt out while one is being carried out. The view
 * model can go during an await, so the coroutines check a QPointer before they touch members
 * again.
 */
#include "app/boot/onboarding_view_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/options/network_setup_wizard_model.h"
#include "app/boot/device_registration.h"
#include "app/boot/first_start_join.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/use_cases/network/joined_business.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QPointer>

#include <stdexcept>

namespace venquil {

namespace onboarding_detail {

// Trimmed so that a message of only spaces counts as empty, which submitDemonstration() uses to
// choose its fallback text.
template <typename T> QString failureText(const TaskOutcome<T>& failed) {
    return failed.errorMessage().trimmed();
}

// A registration as far as it is stored, with what a local register still needs filled in.
DeviceRegistration localRegistration(DeviceRegistration base, const QString& installCode) {
    // Only missing or blank values are filled in, so ids stored earlier survive a new attempt.
    // Afterwards all four optionals hold a value, which is why the callers dereference them
    // without a check.
    if (!base.tenantId || base.tenantId->trimmed().isEmpty())
        base.tenantId = OnboardingViewModel::localTenantId(installCode);
    if (!base.locationId || base.locationId->trimmed().isEmpty())
        base.locationId = OnboardingViewModel::localLocationId(installCode);
    if (!base.deviceCode || base.deviceCode->trimmed().isEmpty())
        base.deviceCode = installCode;
    if (!base.deviceId || base.deviceId->trimmed().isEmpty())
        base.deviceId = installCode;
    return base;
}

} // namespace onboarding_detail

OnboardingViewModel::OnboardingViewModel(AppDatabase& database, DeviceRegistrationStore& registrations,
                                         DemoDataProvisioner provisioner, QObject* parent)
    : QObject(parent), _database(database), _registrations(registrations),
      _provisioner(std::move(provisioner)) {}

// Defaulted here because the header only declares FirstStartJoin and NetworkSetupWizardModel, and
// their unique_ptrs need the complete types.
OnboardingViewModel::~OnboardingViewModel() = default;

// Optional: without a handler finishStart() goes directly to completed().
void OnboardingViewModel::setCompletionHandler(std::function<QCoro::Task<void>()> handler) {
    _completion = std::move(handler);
}

// Creates the join and its wizard, but doesn't offer the choice yet: `_joinAvailable` stays false
// until refreshJoinAvailable() has found the register fresh.
void OnboardingViewModel::enableJoin(FirstStartJoinOptions options) {
    _join = std::make_unique<FirstStartJoin>(_database, _registrations, std::move(options));
    _wizard = std::make_unique<NetworkSetupWizardModel>();
    // The wizard's ports hold this plain pointer. That holds up at destruction because `_join` is
    // declared before `_wizard`, so the wizard is destroyed first; keep that member order.
    FirstStartJoin* join = _join.get();
    _wizard->setPorts(NetworkSetupWizardPorts{
        [join] { return join->setup(); },
        [join](SatellitePairResult paired) { return join->take(std::move(paired)); },
    });
}

// Defined here because the conversion to QObject* needs the complete wizard type.
QObject* OnboardingViewModel::wizardObject() const {
    return _wizard.get();
}

// Does nothing before enableJoin(). The answer comes from the database, so the property changes
// only after the await.
QCoro::Task<void> OnboardingViewModel::refreshJoinAvailable() {
    if (!_wizard)
        co_return;
    QPointer<OnboardingViewModel> self(this);
    auto checking =
        asOutcome<std::exception>(_database.run([](AppDatabase& d) { return registerHasOwnTrade(d); }));
    const TaskOutcome<bool> ownTrade = co_await guard(this, checking);
    if (!self)
        co_return;
    if (!ownTrade)
        vlog(QStringLiteral("[boot] eigen omzet niet te lezen: ") + ownTrade.errorMessage());
    // Fails closed: when the trade can't be read the join isn't offered, just as when the register
    // has trade of its own.
    const bool available = ownTrade && !ownTrade.value();
    if (available == _joinAvailable)
        co_return;
    _joinAvailable = available;
    Q_EMIT joinAvailableChanged();
}

// Shared by the three setters. The value is stored before the signals go out, so a binding that
// reads it back gets the new one. Setting an equal value emits nothing, which also stops a two-way
// binding from going round.
void OnboardingViewModel::setField(QString& field, const QString& value,
                                   void (OnboardingViewModel::*changed)()) {
    if (value == field)
        return;
    field = value;
    Q_EMIT(this->*changed)();
    // The three error texts share one signal. Before the first attempt they are empty whatever is
    // typed, so there is nothing to announce.
    if (_showValidation)
        Q_EMIT validationChanged();
}

// The text is kept as typed, spaces included; trimming happens when it is validated and when it
// goes into the registration.
void OnboardingViewModel::setBusinessName(const QString& value) {
    setField(_businessName, value, &OnboardingViewModel::businessNameChanged);
}

void OnboardingViewModel::setLocationName(const QString& value) {
    setField(_locationName, value, &OnboardingViewModel::locationNameChanged);
}

void OnboardingViewModel::setRegisterNumber(const QString& value) {
    setField(_registerNumber, value, &OnboardingViewModel::registerNumberChanged);
}

// Computed at each read from the current value, so there is no stored message that could go stale.
QString OnboardingViewModel::businessNameError() const {
    return _showValidation ? validateBusinessName(_businessName) : QString();
}

QString OnboardingViewModel::locationNameError() const {
    return _showValidation ? validateLocationName(_locationName) : QString();
}

QString OnboardingViewModel::registerNumberError() const {
    return _showValidation ? validateRegisterNumber(_registerNumber) : QString();
}

QString OnboardingViewModel::title() {
    return QStringLiteral("Kassa instellen");
}
QString OnboardingViewModel::introText() {
    return QStringLiteral("Vul de gegevens van je zaak in om deze kassa in gebruik te nemen.");
}
QString OnboardingViewModel::businessNameLabel() {
    return QStringLiteral("Bedrijfsnaam");
}
QString OnboardingViewModel::locationNameLabel() {
    return QStringLiteral("Vestiging");
}
QString OnboardingViewModel::registerNumberLabel() {
    return QStringLiteral("Kassanummer");
}
QString OnboardingViewModel::registerButtonText() {
    return QStringLiteral("Kassa registreren");
}
QString OnboardingViewModel::demonstrationButtonText() {
    return QStringLiteral("Demonstratiekassa");
}
QString OnboardingViewModel::demonstrationText() {
    return QStringLiteral(
        "Wil je de kassa eerst uitproberen? Start een demonstratiekassa met voorbeeldartikelen, "
        "tafels en medewerkers.");
}
QString OnboardingViewModel::busyText() {
    return QStringLiteral("Bezig met instellen…");
}
QString OnboardingViewModel::joinButtonText() {
    return QStringLiteral("Koppelen aan een hoofdkassa");
}
QString OnboardingViewModel::joinText() {
    return QStringLiteral(
        "Staat er al een hoofdkassa in de zaak? Koppel deze kassa als extra kassa: ze neemt "
        "de zaak, de artikelen en de medewerkers van de hoofdkassa over.");
}

QString OnboardingViewModel::validateBusinessName(const QString& value) {
    return value.trimmed().isEmpty() ? QStringLiteral("Vul de naam van je bedrijf in.") : QString();
}

QString OnboardingViewModel::validateLocationName(const QString& value) {
    return value.trimmed().isEmpty() ? QStringLiteral("Vul de naam van de vestiging in.") : QString();
}

// Tells an empty field from a wrong one: "  " asks for a number, while "0", "1000" and "1a" get
// the message with the range 1 to 999.
QString OnboardingViewModel::validateRegisterNumber(const QString& value) {
    if (value.trimmed().isEmpty())
        return QStringLiteral("Vul het kassanummer in.");
    if (!parseRegisterNumber(value))
        return QStringLiteral("Het kassanummer moet een heel getal van 1 tot en met %1 zijn.")
            .arg(kMaxRegisterNumber);
    return {};
}

// Accepts plain digits with spaces around them: " 12 " gives 12 and "007" gives 7.
std::optional<int> OnboardingViewModel::parseRegisterNumber(const QString& value) {
    const QString text = value.trimmed();
    // Nine digits at most keeps the conversion below from overflowing: 999999999 still fits a
    // 32-bit int. A longer text is refused even if it is only leading zeros.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    // Checked by hand because toInt() would also take a sign, as in "+5". Only the ASCII digits
    // pass.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int number = text.toInt();
    if (number < 1 || number > kMaxRegisterNumber)
        return std::nullopt;
    return number;
}

// Depends on nothing but the install code, so each attempt gives the same id: "AB12" becomes
// "lokaal-AB12". FirstStartJoin::setup() uses it too, so changing the format affects both ways of
// starting.
QString OnboardingViewModel::localTenantId(const QString& installCode) {
    return QStringLiteral("lokaal-") + installCode.trimmed();
}

// Builds on the same prefix as the tenant id: "AB12" becomes "lokaal-AB12-vestiging-1".
QString OnboardingViewModel::localLocationId(const QString& installCode) {
    return QStringLiteral("lokaal-") + installCode.trimmed() + QStringLiteral("-vestiging-1");
}

// A QCoro task starts at once and runs on after its Task object is dropped, so this returns at the
// first real wait. The result is ignored here; the form follows the attempt through `busy`,
// `errorText` and completed(). The two invokables below work the same way.
void OnboardingViewModel::registerDevice() {
    [[maybe_unused]] auto running = submitRegistration();
}

void OnboardingViewModel::startDemonstration() {
    [[maybe_unused]] auto running = submitDemonstration();
}

void OnboardingViewModel::joinMainRegister() {
    [[maybe_unused]] auto running = submitJoin();
}

// Returns false without a message when the choice isn't offered, an attempt is running or the
// wizard is already open.
QCoro::Task<bool> OnboardingViewModel::submitJoin() {
    if (_busy || !_wizard || !_joinAvailable || _wizard->isOpen())
        co_return false;
    QPointer<OnboardingViewModel> self(this);
    setErrorText({});
    // The join itself stores the registration; a cancel leaves everything as it was.
    auto showing = _wizard->show(true);
    const bool joined = co_await guard(this, showing);
    // False covers a cancel. Busy hasn't been set yet at this point, so there is nothing to undo.
    if (!self || !joined)
        co_return false;
    vlog(QStringLiteral("[boot] eerste start voltooid door koppelen aan een hoofdkassa"));
    // Set before the completion handler runs, so no registration or demonstration can start during
    // it.
    setBusy(true);
    // Skips complete(): FirstStartJoin::take() has already saved the registration with onboarding
    // marked as completed, and saving another here would replace the main register's business.
    auto finishing = finishStart();
    co_return co_await finishing;
}

// Order matters: validate, prepare the ids, create the manager, and save the registration last, so
// that a failure on the way leaves the register not onboarded and the form can be sent again.
QCoro::Task<bool> OnboardingViewModel::submitRegistration() {
    if (_busy)
        co_return false;
    // From the first attempt on the messages are live; the flag is never cleared again.
    if (!_showValidation) {
        _showValidation = true;
        Q_EMIT validationChanged();
    }
    // Parsed once and used both as the check and as the value stored below. An invalid field
    // leaves here before busy is set or anything is stored.
    const auto number = parseRegisterNumber(_registerNumber);
    if (!validateBusinessName(_businessName).isEmpty() || !validateLocationName(_locationName).isEmpty() ||
        !number)
        co_return false;

    setBusy(true);
    setErrorText({});
    // Both the install code and the load can throw; the outcome turns that into a message on the
    // form instead of an exception in a coroutine nobody waits for.
    auto prepared = outcomeOf<std::exception>([this] {
        const QString installCode = ensureDeviceInstallCode(_registrations);
        return onboarding_detail::localRegistration(_registrations.load(), installCode);
    });
    if (!prepared) {
        vlog(QStringLiteral("[boot] registratie voorbereiden mislukt: ") +
             onboarding_detail::failureText(prepared));
        setErrorText(QStringLiteral("De kassa kon niet worden geregistreerd. Probeer het opnieuw."));
        setBusy(false);
        co_return false;
    }
    DeviceRegistration registration = std::move(prepared).value();
    QPointer<OnboardingViewModel> self(this);
    // The lambda refers to `registration`, which lives in this coroutine's frame. After a later
    // failure a new attempt comes through here again; provisioning does nothing when a user is
    // already active, so no second manager appears.
    auto provisioning = asOutcome<std::exception>([&] {
        return provisionFirstManager(_database, *registration.tenantId, *registration.locationId,
                                     *registration.deviceId);
    });
    const TaskOutcome<void> provisioned = co_await guard(this, provisioning);
    if (!self)
        co_return false;
    // The operator gets a general text; the reason is only in the log.
    if (!provisioned) {
        vlog(QStringLiteral("[boot] manager aanmaken mislukt: ") +
             onboarding_detail::failureText(provisioned));
        setErrorText(QStringLiteral("De kassa kon niet worden geregistreerd. Probeer het opnieuw."));
        setBusy(false);
        co_return false;
    }
    // The names and number from the form replace whatever the loaded registration had; its ids
    // stay.
    registration.companyName = _businessName.trimmed();
    registration.locationName = _locationName.trimmed();
    registration.kassanummer = *number;
    registration.deviceLabel = QStringLiteral("Kassa %1").arg(*number);
    auto completing = complete(std::move(registration), false);
    co_return co_await completing;
}

// Needs no form values, so it neither validates nor makes the field messages appear.
QCoro::Task<bool> OnboardingViewModel::submitDemonstration() {
    if (_busy)
        co_return false;
    QPointer<OnboardingViewModel> self(this);
    setBusy(true);
    setErrorText({});
    DeviceRegistration registration;
    // Preparing the ids happens inside the awaited work, unlike in submitRegistration(), so a
    // failing install code and failing example data end in the same branch. The lambda fills the
    // outer `registration`, which is complete once the outcome is a success.
    auto provisioning = asOutcome<std::exception>([&] {
        const QString installCode = ensureDeviceInstallCode(_registrations);
        registration = onboarding_detail::localRegistration(_registrations.load(), installCode);
        return _provisioner(_database, *registration.tenantId, *registration.locationId,
                            *registration.deviceId);
    });
    const TaskOutcome<void> provisioned = co_await guard(this, provisioning);
    if (!self)
        co_return false;
    if (!provisioned) {
        // Here the reason is shown to the operator, since the provisioner throws with a text meant
        // for them. An empty reason is replaced by the request to try again.
        const QString reason = onboarding_detail::failureText(provisioned);
        vlog(QStringLiteral("[boot] demonstratiekassa starten mislukt: ") + reason);
        setErrorText(QStringLiteral("De demonstratiekassa kon niet worden gestart. ") +
                     (reason.isEmpty() ? QStringLiteral("Probeer het opnieuw.") : reason));
        setBusy(false);
        co_return false;
    }
    // Decoded as UTF-8 because the demo name contains an "é".
    registration.companyName = QString::fromUtf8(kDemoBusinessName);
    registration.locationName = QString::fromUtf8(kDemoLocationName);
    registration.kassanummer = kDemoRegisterNumber;
    registration.deviceLabel = QStringLiteral("Kassa %1").arg(kDemoRegisterNumber);
    registration.demonstration = true;
    auto completing = complete(std::move(registration), true);
    co_return co_await completing;
}

// The common end of a local and a demonstration registration. Takes the registration by value and
// marks it completed just before saving; `demonstration` only affects the log line, as the caller
// has already set the flag in the registration.
QCoro::Task<bool> OnboardingViewModel::complete(DeviceRegistration registration, bool demonstration) {
    registration.onboardingCompleted = true;
    const TaskOutcome<void> saved = outcomeOf<std::exception>([&] { _registrations.save(registration); });
    // The completion handler isn't called after a failed save, so the boot doesn't continue on a
    // registration that wasn't stored. Busy goes off so the operator can try again.
    if (!saved) {
        vlog(QStringLiteral("[boot] registratie opslaan mislukt: ") + onboarding_detail::failureText(saved));
        setErrorText(QStringLiteral("De registratie kon niet worden opgeslagen. Probeer het opnieuw."));
        setBusy(false);
        co_return false;
    }
    vlog(QStringLiteral("[boot] eerste start voltooid") +
         (demonstration ? QStringLiteral(" als demonstratiekassa") : QString()));
    auto finishing = finishStart();
    co_return co_await finishing;
}

// Expects busy to be on and the registration to be stored. A failing handler doesn't undo that
// registration; it only gives a message and makes the form usable again.
QCoro::Task<bool> OnboardingViewModel::finishStart() {
    QPointer<OnboardingViewModel> self(this);
    if (_completion) {
        auto completing = asOutcome<std::exception>(_completion);
        const TaskOutcome<void> finished = co_await guard(this, completing);
        // The outcome is read before the QPointer because it decides the result: with the view
        // model gone, a failure still returns false and a success true, both without touching
        // members.
        if (!finished) {
            if (!self)
                co_return false;
            vlog(QStringLiteral("[boot] eerste start afronden mislukt: ") +
                 onboarding_detail::failureText(finished));
            setErrorText(QStringLiteral("De kassa kon niet worden gestart. Probeer het opnieuw."));
            setBusy(false);
            co_return false;
        }
        // The start did succeed, so the caller hears true, but there is no object left to clear
        // busy on or to emit from.
        if (!self)
            co_return true;
    }
    // Cleared before the signal, so a receiver of completed() finds the form no longer busy.
    setBusy(false);
    Q_EMIT completed();
    co_return true;
}

// Emits only on a real change, so calling it twice with the same value is harmless.
void OnboardingViewModel::setBusy(bool value) {
    if (value == _busy)
        return;
    _busy = value;
    Q_EMIT busyChanged();
}

// Attempts call this with an empty text to clear the previous failure; if there was none, no
// signal goes out.
void OnboardingViewModel::setErrorText(const QString& value) {
    if (value == _errorText)
        return;
    _errorText = value;
    Q_EMIT errorTextChanged();
}

} // namespace venquil
