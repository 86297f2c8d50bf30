#pragma once

// The boot of the register: reads the device registration, shows the first-start form until the first start
// is complete, builds the dependency holder once and enters the shell. A failure shows the failure screen.

#include "app/boot/boot_shell_holder.h"
#include "app/boot/first_start_join.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace venquil {

class AppDatabase;
class PrintEventPublisher;
class DeviceRegistrationStore;
class OnboardingViewModel;
class PosShellSession;
class ShellPlaceholderViewModel;
struct DeviceRegistration;
struct PersistedPresentationModes;

struct VenquilBootstrapOptions {
    // Default: the composition root (with the customer API address below).
    BootShellHolderFactory holderFactory;
    // The customer API base address of the location settings fetch (and of the default root); default: the
    // build-time configuration. None = no cloud calls.
    std::optional<QString> customerApiBaseUrl = defaultCustomerApiBaseUrl();
    // Used for the location settings fetch; default: one of the bootstrap's own.
    QNetworkAccessManager* network = nullptr;
    // Time-out of the location settings fetch.
    int locationSettingsTimeoutMs = 3000;
    // The LAN of the first-start form's "Koppelen aan een hoofdkassa".
    FirstStartJoinOptions firstStartJoin;

    static std::optional<QString> defaultCustomerApiBaseUrl();
};

class VenquilBootstrap : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("app/boot/onboarding_view_model.h")
    Q_MOC_INCLUDE("app/boot/shell_placeholder_view_model.h")
    QML_ELEMENT
    QML_UNCREATABLE("Created by the program entry")

    // "loading", "onboarding" or "shell".
    Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)
    // Non-empty: show the failure screen (wins over the phase). Already cut to 417 characters + "…".
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureTextChanged)
    // The failure screen's fixed message above the failure text.
    Q_PROPERTY(QString failureMessage READ failureMessage CONSTANT)
    // Names for the top bar and the first-start dialog; "" when unknown.
    Q_PROPERTY(QString companyName READ companyName NOTIFY namesChanged)
    Q_PROPERTY(QString locationName READ locationName NOTIFY namesChanged)
    // The theme loaded at the shell transition (stored theme text "dark", any case and spacing).
    Q_PROPERTY(bool darkTheme READ darkTheme NOTIFY darkThemeChanged)
    // Set when this run's first start was completed on the first-start form.
    Q_PROPERTY(bool firstStart READ firstStart NOTIFY firstStartChanged)
    Q_PROPERTY(venquil::OnboardingViewModel* onboarding READ onboarding CONSTANT)
    // Null until the shell phase.
    Q_PROPERTY(venquil::ShellPlaceholderViewModel* shellPage READ shellPage NOTIFY shellPageChanged)
    // The register's sales session (a PosShellSession), built over the holder at the shell transition; null
    // before, and for a holder without the full dependencies.
    Q_PROPERTY(QObject* salesSession READ salesSessionObject NOTIFY shellPageChanged)

public:
    static constexpr int kFailureTextLimit = 420;
    static constexpr int kFailureTextCut = 417;

    // `database`, `printEvents` and `registrations` must outlive the bootstrap.
    VenquilBootstrap(AppDatabase& database, PrintEventPublisher& printEvents,
                     DeviceRegistrationStore& registrations, VenquilBootstrapOptions options = {},
                     QObject* parent = nullptr);
    ~VenquilBootstrap() override;

    QString phase() const { return _phase; }
    QString failureText() const { return _failureText; }
    static QString failureMessage();
    QString companyName() const { return _companyName.value_or(QString()); }
    QString locationName() const { return _locationName.value_or(QString()); }
    bool darkTheme() const { return _themeMode == VenquilThemeMode::dark; }
    bool firstStart() const { return _firstStart; }
    OnboardingViewModel* onboarding() const { return _onboarding; }
    ShellPlaceholderViewModel* shellPage() const { return _shellPage; }
    PosShellSession* salesSession() const { return _salesSession.get(); }
    QObject* salesSessionObject() const;

    // The holder, once in the shell phase (null before); lives as long as the bootstrap.
    BootShellHolder* holder() const { return _holder.get(); }
    VenquilThemeMode themeMode() const { return _themeMode; }
    // The device-local settings merged at the shell transition; none before.
    const std::optional<SystemLocationSettingsPatch>& localSettingsPatch() const {
        return _localSettingsPatch;
    }

    // Starts a boot run (the program entry calls it once). Resolves when the run has ended.
    QCoro::Task<void> bootstrap();
    // The first-start form's completion: marks the first start and runs the boot again.
    QCoro::Task<void> onFirstStartCompleted();
    // Resolves when the background work of the shell transition (print-route repair, printer backup
    // restore, location settings fetch) has ended; at once when none runs. For tests and orderly shut-down.
    QCoro::Task<void> waitForBackgroundWork();

    // A failure's text as the failure screen shows it: longer than 420 characters → first 417 + "…".
    static QString cutFailureText(const QString& text);
    // Dark when the trimmed, lower-cased text is "dark"; light otherwise (also for none).
    static VenquilThemeMode themeModeFromText(const std::optional<QString>& text);

Q_SIGNALS:
    void phaseChanged();
    void failureTextChanged();
    void namesChanged();
    void darkThemeChanged();
    void firstStartChanged();
    void shellPageChanged();

private:
    QCoro::Task<void> runBoot();
    std::unique_ptr<BootShellHolder> buildShellDependencies(const DeviceRegistration& registration);
    QCoro::Task<void> transitionToShell(std::unique_ptr<BootShellHolder> holder,
                                        const DeviceRegistration& registration);
    QCoro::Task<void> herstelPrintroutes();
    QCoro::Task<void> restorePrinterConfigBackupIfAny();
    QCoro::Task<void> syncCloudSettingsInBackground();
    void setPhase(const QString& phase);
    void setFailure(const QString& text);

    AppDatabase& _database;
    PrintEventPublisher& _printEvents;
    DeviceRegistrationStore& _registrations;
    VenquilBootstrapOptions _options;
    QNetworkAccessManager* _network = nullptr;

    QString _phase = QStringLiteral("loading");
    QString _failureText;
    std::optional<QString> _companyName;
    std::optional<QString> _locationName;
    VenquilThemeMode _themeMode = VenquilThemeMode::light;
    std::optional<SystemLocationSettingsPatch> _localSettingsPatch;
    bool _firstStart = false;
    bool _running = false;
    std::vector<QCoro::Task<void>> _backgroundWork;

    OnboardingViewModel* _onboarding = nullptr;      // child
    ShellPlaceholderViewModel* _shellPage = nullptr; // child
    std::unique_ptr<BootShellHolder> _holder;
    // Declared after the holder, so it goes first.
    std::unique_ptr<PosShellSession> _salesSession;
};

} // namespace venquil
