#pragma once

// View model of the full page "Netwerk instellen": the current role, the choice between making this
// register the main register and joining one, the LAN search, an address typed by hand, and the end. A
// main register is joined only with its consent: pairing without a code only while its pairing window is
// open, otherwise with the six-digit code shown on it, asked through `codeWanted`. The page is opened with
// `show` and tells its closing with `closed`; answers that arrive after it closed change nothing.

#include "services/hub/lan_hub_discovery.h"
#include "services/network/setup/network_setup_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class PosShellSession;

// Where a wizard outside the sales session (the first-start form) finds its setup service and how it takes
// a granted pairing: the error text of a failure, none on success.
struct NetworkSetupWizardPorts {
    std::function<NetworkSetupService*()> setup;
    std::function<QCoro::Task<std::optional<QString>>(SatellitePairResult)> join;
};

// The description of a found main register: tenant, location and host joined with " · ", else its address.
QString hoofdkassaOmschrijving(const HubDiscoverResult& found);

class NetworkSetupWizardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sales page or the devices panel")

    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    // "currentStatus", "choosePath", "discoverHub", "manualIp", "done"
    Q_PROPERTY(QString step READ stepName NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString busyText READ busyText NOTIFY changed)
    Q_PROPERTY(QString busySubText READ busySubText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Beside the error: where to look when the main register could not be reached; empty otherwise (a
    // refusal of the main register, such as a wrong code, is its own answer).
    Q_PROPERTY(QString errorHint READ errorHint NOTIFY changed)
    Q_PROPERTY(QString doneMessage READ doneMessage NOTIFY changed)
    Q_PROPERTY(bool statusIsSatellite READ statusIsSatellite NOTIFY changed)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
    Q_PROPERTY(QString statusEndpoint READ statusEndpoint NOTIFY changed)
    Q_PROPERTY(QString discoverHeading READ discoverHeading NOTIFY changed)
    // {index, title, subtitle}
    Q_PROPERTY(QVariantList found READ found NOTIFY changed)
    Q_PROPERTY(QString manualAddress READ manualAddress WRITE setManualAddress NOTIFY changed)

public:
    enum class Step { currentStatus, choosePath, discoverHub, manualIp, done };
    static constexpr std::chrono::milliseconds kApprovalRetry{1500};
    // Tries in a row without an answer of the main register after which a wait for its approval ends.
    static constexpr int kMaxUnansweredWhileWaiting = 10;

    explicit NetworkSetupWizardModel(QObject* parent = nullptr);
    // A wait of `show` still open ends with false.
    ~NetworkSetupWizardModel() override;

    void setSession(PosShellSession* session);
    // Replaces the session's setup service and join (the first-start form, which has no session).
    void setPorts(NetworkSetupWizardPorts ports);

    bool isOpen() const { return _open; }
    Step step() const { return _step; }
    QString stepName() const;
    bool busy() const { return _busy; }
    QString busyText() const;
    QString busySubText() const;
    QString errorText() const { return _error.value_or(QString()); }
    QString errorHint() const;
    QString doneMessage() const { return _doneMessage; }
    // The last join took another business than the register had: the program must start again before
    // the location's users can sign in (what was started for the own business keeps its ids).
    bool restartNeeded() const { return _restartNeeded; }
    bool statusIsSatellite() const;
    QString statusTitle() const;
    QString statusEndpoint() const;
    QString discoverHeading() const;
    QVariantList found() const;
    QString manualAddress() const { return _manualAddress; }
    void setManualAddress(const QString& text);

    // Opens the page; with `autoDiscover` on the search step with the search started. Completes when the
    // page closes: true only from the final "Sluiten".
    QCoro::Task<bool> show(bool autoDiscover);
    Q_INVOKABLE void open(bool autoDiscover);
    Q_INVOKABLE void close();
    Q_INVOKABLE void closeDone();
    Q_INVOKABLE void toChoosePath();
    Q_INVOKABLE void makeThisHub();
    Q_INVOKABLE void connectExisting();
    Q_INVOKABLE void runDiscovery();
    Q_INVOKABLE void chooseFound(int index);
    Q_INVOKABLE void toManualIp();
    Q_INVOKABLE void backToSearch();
    Q_INVOKABLE void testManualIp();
    // The answer of the code prompt: the typed code, or an invalid value when cancelled.
    Q_INVOKABLE void codeAnswered(const QVariant& code);

    QCoro::Task<void> runDiscoveryTask();
    QCoro::Task<void> connectToHubTask(HubDiscoverResult found);
    QCoro::Task<void> pairWithCodeTask(HubDiscoverResult found, QString code);
    QCoro::Task<void> testManualIpTask();
    QCoro::Task<void> makeThisHubTask();

Q_SIGNALS:
    void changed();
    // Ask the operator for the six-digit code shown on the main register.
    void codeWanted();
    void closed(bool result);

private:
    NetworkSetupService* setup() const;
    // Takes the pairing's settings: the business, the settings, the register number; the error text of a
    // failure, none on success.
    QCoro::Task<std::optional<QString>> join(SatellitePairResult paired);
    void finish(bool result);
    void setBusy(bool busy);

    QPointer<PosShellSession> _session;
    NetworkSetupWizardPorts _ports;
    bool _open = false;
    quint64 _generation = 0;
    Step _step = Step::currentStatus;
    bool _busy = false;
    std::optional<QString> _error;
    bool _errorUnreachable = false;
    QString _doneMessage = QStringLiteral("Verbonden met hoofdkassa.");
    std::vector<HubDiscoverResult> _found;
    QString _manualAddress;
    std::optional<HubDiscoverResult> _awaitingCode;
    // The main register's answer while it asks its manager about this register (through the window);
    // the pairing is tried again every `kApprovalRetry` until it is granted or refused.
    std::optional<QString> _waitingForManager;
    int _unansweredWhileWaiting = 0;
    bool _restartNeeded = false;
    std::vector<std::shared_ptr<QPromise<bool>>> _waits;
};

} // namespace venquil
