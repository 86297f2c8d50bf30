#pragma once

// The first-start form of a register: registers the device locally (business name, location name, register
// number) or as a demonstration register with example data, then reports completion to the boot.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;
class FirstStartJoin;
class NetworkSetupWizardModel;
struct FirstStartJoinOptions;
class DeviceRegistrationStore;
struct DeviceRegistration;

// Fills the database with the example data for `tenantId`/`locationId` through the command bus, in one
// transaction; throws with an operator text (or any failure) when it did not succeed.
using DemoDataProvisioner = std::function<QCoro::Task<void>(AppDatabase& database, QString tenantId,
                                                            QString locationId, QString deviceId)>;

// The real provisioner: runs the example-data command.
DemoDataProvisioner exampleDataProvisioner();

// A register registered without a portal: its one user "Manager" (role manager, no PIN, so the first
// sign-in asks for one), through the command bus; nothing when a user is active already. Throws on failure.
QCoro::Task<void> provisionFirstManager(AppDatabase& database, QString tenantId, QString locationId,
                                        QString deviceId);

class OnboardingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the boot")

    // Form fields (two-way bound to the text fields).
    Q_PROPERTY(QString businessName READ businessName WRITE setBusinessName NOTIFY businessNameChanged)
    Q_PROPERTY(QString locationName READ locationName WRITE setLocationName NOTIFY locationNameChanged)
    Q_PROPERTY(
        QString registerNumber READ registerNumber WRITE setRegisterNumber NOTIFY registerNumberChanged)
    // Per-field messages; empty = fine. Shown after the first attempt to register, then kept current.
    Q_PROPERTY(QString businessNameError READ businessNameError NOTIFY validationChanged)
    Q_PROPERTY(QString locationNameError READ locationNameError NOTIFY validationChanged)
    Q_PROPERTY(QString registerNumberError READ registerNumberError NOTIFY validationChanged)
    // True while registering or loading the demonstration data; both buttons are then disabled.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The failure of the last attempt; empty when none. The form keeps its values.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

    // Fixed texts of the screen.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString introText READ introText CONSTANT)
    Q_PROPERTY(QString businessNameLabel READ businessNameLabel CONSTANT)
    Q_PROPERTY(QString locationNameLabel READ locationNameLabel CONSTANT)
    Q_PROPERTY(QString registerNumberLabel READ registerNumberLabel CONSTANT)
    Q_PROPERTY(QString registerButtonText READ registerButtonText CONSTANT)
    Q_PROPERTY(QString demonstrationButtonText READ demonstrationButtonText CONSTANT)
    Q_PROPERTY(QString demonstrationText READ demonstrationText CONSTANT)
    Q_PROPERTY(QString busyText READ busyText CONSTANT)
    Q_PROPERTY(QString joinButtonText READ joinButtonText CONSTANT)
    Q_PROPERTY(QString joinText READ joinText CONSTANT)
    // Whether "Koppelen aan een hoofdkassa" is offered: only on a fresh register (no trade of its own).
    Q_PROPERTY(bool joinAvailable READ joinAvailable NOTIFY joinAvailableChanged)
    // The network setup wizard the choice opens (a NetworkSetupWizardModel); null without the choice.
    Q_PROPERTY(QObject* wizard READ wizardObject CONSTANT)

public:
    // Example-data names of a demonstration register.
    static constexpr const char* kDemoBusinessName = "Demo Café";
    static constexpr const char* kDemoLocationName = "Hoofdvestiging";
    static constexpr int kDemoRegisterNumber = 1;
    static constexpr int kMaxRegisterNumber = 999;

    // `database` and `registrations` must outlive the view model.
    OnboardingViewModel(AppDatabase& database, DeviceRegistrationStore& registrations,
                        DemoDataProvisioner provisioner = exampleDataProvisioner(),
                        QObject* parent = nullptr);
    ~OnboardingViewModel() override;

    // Called after the registration was stored; the boot runs again. Its failure is shown as `errorText`.
    void setCompletionHandler(std::function<QCoro::Task<void>()> handler);
    // Offers "Koppelen aan een hoofdkassa" with these LAN options (the boot calls it once, before the form
    // shows).
    void enableJoin(FirstStartJoinOptions options);

    QString businessName() const { return _businessName; }
    void setBusinessName(const QString& value);
    QString locationName() const { return _locationName; }
    void setLocationName(const QString& value);
    QString registerNumber() const { return _registerNumber; }
    void setRegisterNumber(const QString& value);

    QString businessNameError() const;
    QString locationNameError() const;
    QString registerNumberError() const;
    bool busy() const { return _busy; }
    QString errorText() const { return _errorText; }

    static QString title();
    static QString introText();
    static QString businessNameLabel();
    static QString locationNameLabel();
    static QString registerNumberLabel();
    static QString registerButtonText();
    static QString demonstrationButtonText();
    static QString demonstrationText();
    static QString busyText();
    static QString joinButtonText();
    static QString joinText();
    bool joinAvailable() const { return _joinAvailable; }
    NetworkSetupWizardModel* wizard() const { return _wizard.get(); }
    QObject* wizardObject() const;

    // The messages for a form's values, without touching any state (empty = fine).
    static QString validateBusinessName(const QString& value);
    static QString validateLocationName(const QString& value);
    static QString validateRegisterNumber(const QString& value);
    // The register number of a valid text, else none.
    static std::optional<int> parseRegisterNumber(const QString& value);

    // The tenant and location of a register that registered here without a portal; stable per install code,
    // never UUID-shaped (so no cloud calls are made for them).
    static QString localTenantId(const QString& installCode);
    static QString localLocationId(const QString& installCode);

    // Register the device with the form's values. ("register" is a C++ keyword.) Does nothing while busy
    // or when a field is invalid (the messages are then shown).
    Q_INVOKABLE void registerDevice();
    // Start as a demonstration register: example data, then the demo names and register number 1.
    Q_INVOKABLE void startDemonstration();
    // Opens the wizard's search; after a join the register starts as an extra register, after a cancel the
    // form stays as it was.
    Q_INVOKABLE void joinMainRegister();
    // Checks whether the register is fresh and so may join a main register (`joinAvailable`).
    QCoro::Task<void> refreshJoinAvailable();

    // The coroutines behind the two invokables, for callers that wait.
    QCoro::Task<bool> submitRegistration();
    QCoro::Task<bool> submitDemonstration();
    // Resolves when the wizard closed: true when the register joined and the start was completed.
    QCoro::Task<bool> submitJoin();

Q_SIGNALS:
    void businessNameChanged();
    void locationNameChanged();
    void registerNumberChanged();
    void validationChanged();
    void busyChanged();
    void errorTextChanged();
    void joinAvailableChanged();
    // The registration was stored and the completion handler finished without failure.
    void completed();

private:
    void setField(QString& field, const QString& value, void (OnboardingViewModel::*changed)());
    QCoro::Task<bool> complete(DeviceRegistration registration, bool demonstration);
    QCoro::Task<bool> finishStart();
    void setBusy(bool value);
    void setErrorText(const QString& value);

    AppDatabase& _database;
    DeviceRegistrationStore& _registrations;
    DemoDataProvisioner _provisioner;
    std::function<QCoro::Task<void>()> _completion;
    QString _businessName;
    QString _locationName;
    QString _registerNumber;
    bool _showValidation = false;
    bool _busy = false;
    QString _errorText;
    std::unique_ptr<FirstStartJoin> _join;
    std::unique_ptr<NetworkSetupWizardModel> _wizard;
    bool _joinAvailable = false;
};

} // namespace venquil
