#pragma once

// View model of the panel "Apparaten & netwerk": this register's role, LAN status, name and address, the
// registers the main register knows with their buttons, the count of held locks, the main register's
// pairing code and window, and the actions: test the connection, reconnect, disconnect or remove a
// register, record a promotion request. It also holds the two sheets (held locks, recovery of one
// register). Every act for a manager needs a signed-in user with the settings right; acts that go to the
// main register's manager routes carry the manager's PIN, asked in the confirmation. Answers that arrive
// after the panel went change nothing.

#include "core/hub/hub_state_records.h"
#include "core/network/lan_addresses.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/options/network_setup_wizard_model.h"

#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class HubManagerRecoveryService;
class NetworkSetupWizardModel;
class PosShellSession;
class DevicesNetworkPanelModel;

// The sheet "Bezette tafels en bonnen": the unexpired locks of all listed registers, each with a release.
class HubLockedResourcesSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the devices panel")

    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // {key, title, subtitle, isTable, running, canRelease}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool confirmOpen READ confirmOpen NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString confirmPin READ confirmPin WRITE setConfirmPin NOTIFY changed)

public:
    explicit HubLockedResourcesSheetModel(DevicesNetworkPanelModel& panel);

    bool isOpen() const { return _open; }
    bool loading() const;
    QString message() const;
    QVariantList rows() const;
    bool confirmOpen() const { return _confirmKey.has_value(); }
    QString confirmText() const;
    QString confirmPin() const { return _pin; }
    void setConfirmPin(const QString& pin);

    Q_INVOKABLE void show();
    Q_INVOKABLE void close();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void askRelease(const QString& key);
    Q_INVOKABLE void answerRelease(bool confirmed);

    QCoro::Task<void> releaseTask(QString key, QString pin);

Q_SIGNALS:
    void changed();

private:
    struct Row {
        HubRegisteredDevice device;
        HubDeviceOpenLockSummary lock;
        QString key;
    };
    std::vector<Row> currentRows() const;
    std::optional<Row> rowFor(const QString& key) const;

    DevicesNetworkPanelModel& _panel;
    bool _open = false;
    quint64 _generation = 0;
    QStringList _running;
    std::optional<QString> _confirmKey;
    QString _pin;
};

// The sheet of one register: its status, user and locks with release, takeover, sign-out and defect.
class DevicesNetworkRecoverySheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the devices panel")

    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString userText READ userText NOTIFY changed)
    // {index, title, subtitle}
    Q_PROPERTY(QVariantList locks READ locks NOTIFY changed)
    Q_PROPERTY(bool showForceLogout READ showForceLogout NOTIFY changed)
    Q_PROPERTY(bool showMarkDefective READ showMarkDefective NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool confirmOpen READ confirmOpen NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString confirmPin READ confirmPin WRITE setConfirmPin NOTIFY changed)

public:
    enum class Action { release, takeover, forceLogout, markDefective };

    explicit DevicesNetworkRecoverySheetModel(DevicesNetworkPanelModel& panel);

    bool isOpen() const { return _device.has_value(); }
    QString title() const;
    QString statusText() const;
    QString userText() const;
    QVariantList locks() const;
    bool showForceLogout() const { return _device && _device->activeUserId.has_value(); }
    bool showMarkDefective() const;
    bool busy() const { return _busy; }
    bool confirmOpen() const { return _confirm.has_value(); }
    QString confirmTitle() const;
    QString confirmText() const;
    QString confirmPin() const { return _pin; }
    void setConfirmPin(const QString& pin);

    void show(HubRegisteredDevice device, std::shared_ptr<HubManagerRecoveryService> service,
              QString managerUserId);
    Q_INVOKABLE void close();
    // "release" / "takeover" with a lock index, "forceLogout", "markDefective".
    Q_INVOKABLE void ask(const QString& action, int lockIndex = -1);
    Q_INVOKABLE void answer(bool confirmed);

    QCoro::Task<void> runTask(Action action, int lockIndex, QString pin);

Q_SIGNALS:
    void changed();

private:
    struct Pending {
        Action action;
        int lockIndex = -1;
    };

    DevicesNetworkPanelModel& _panel;
    std::optional<HubRegisteredDevice> _device;
    std::shared_ptr<HubManagerRecoveryService> _service;
    QString _managerUserId;
    quint64 _generation = 0;
    bool _busy = false;
    std::optional<Pending> _confirm;
    QString _pin;
};

class DevicesNetworkPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(QString roleText READ roleText NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString nameText READ nameText NOTIFY changed)
    Q_PROPERTY(QString ipText READ ipText NOTIFY changed)
    Q_PROPERTY(bool showIp READ showIp NOTIFY changed)
    Q_PROPERTY(QString ipLabel READ ipLabel NOTIFY changed)
    Q_PROPERTY(QString pairingAddressText READ pairingAddressText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool showReconnect READ showReconnect NOTIFY changed)
    Q_PROPERTY(bool showPromote READ showPromote NOTIFY changed)
    Q_PROPERTY(bool showLockSummary READ showLockSummary NOTIFY changed)
    Q_PROPERTY(QString lockSummaryText READ lockSummaryText NOTIFY changed)
    Q_PROPERTY(bool devicesLoading READ devicesLoading NOTIFY changed)
    Q_PROPERTY(QString devicesError READ devicesError NOTIFY changed)
    // {id, title, subtitle, isHub, recover, disconnect, remove}
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    Q_PROPERTY(bool showPairing READ showPairing NOTIFY changed)
    Q_PROPERTY(bool canPair READ canPair NOTIFY changed)
    Q_PROPERTY(QString pairingCodeText READ pairingCodeText NOTIFY changed)
    Q_PROPERTY(QString pairingWindowText READ pairingWindowText NOTIFY changed)
    // Wrong codes given for the code shown last; empty when none.
    Q_PROPERTY(QString pairingAttemptsText READ pairingAttemptsText NOTIFY changed)
    // The devices the pairing window paired, one line each; empty when none.
    Q_PROPERTY(QString windowPairedText READ windowPairedText NOTIFY changed)
    Q_PROPERTY(bool windowOpen READ windowOpen NOTIFY changed)
    // {vraag, naam} per register that waits for the manager (it typed the right code after wrong ones, or
    // asked through the open window): "Kassa wil koppelen vanaf <adres>: toestaan?" and "Naam: <naam>"
    // ("" when it gave no name).
    // A request the manager allowed, or that paired, keeps its place with its state ("wacht" false) until
    // the window closes, so the list does not shift under the manager's finger.
    Q_PROPERTY(QVariantList approvals READ approvals NOTIFY changed)
    // How many more devices asked while the window's places were full; empty when none. With it, the
    // manager may refuse every waiting request in one tap.
    Q_PROPERTY(QString turnedAwayText READ turnedAwayText NOTIFY changed)
    Q_PROPERTY(bool canRefuseAll READ canRefuseAll NOTIFY changed)
    // The confirmation of a promotion, disconnect or removal.
    Q_PROPERTY(bool confirmOpen READ confirmOpen NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString confirmButton READ confirmButton NOTIFY changed)
    Q_PROPERTY(bool confirmNeedsPin READ confirmNeedsPin NOTIFY changed)
    Q_PROPERTY(QString confirmPin READ confirmPin WRITE setConfirmPin NOTIFY changed)
    Q_PROPERTY(HubLockedResourcesSheetModel* lockedSheet READ lockedSheet CONSTANT)
    Q_PROPERTY(DevicesNetworkRecoverySheetModel* recoverySheet READ recoverySheet CONSTANT)
    Q_PROPERTY(NetworkSetupWizardModel* wizard READ wizard CONSTANT)

public:
    explicit DevicesNetworkPanelModel(QObject* parent = nullptr);
    ~DevicesNetworkPanelModel() override;

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    void setSession(PosShellSession* session);
    // Where the LAN address is detected; default: this machine's interfaces.
    void setLanInterfaces(LanInterfaceSource source);

    PosShellSession* session() const;
    bool canManage() const;
    QString roleText() const;
    QString statusText() const;
    QString nameText() const;
    // This register runs the hub and its server answers.
    bool hubListening() const;
    QString ipText() const;
    // The "IP-adres" line only with an address: without one it is left out, not shown as "…". Every IPv4
    // address of the machine but loopback and link-local, the primary private one first: an address outside
    // the private ranges is shown too, as the manual join asks the operator to read it here.
    bool showIp() const { return _lanAddress.has_value() || !_lanAddresses.isEmpty(); }
    QString ipLabel() const;
    QString pairingAddressText() const;
    bool busy() const { return _busy; }
    bool showReconnect() const;
    bool showPromote() const;
    bool showLockSummary() const { return canManage(); }
    QString lockSummaryText() const;
    bool devicesLoading() const { return _devicesLoading; }
    QString devicesError() const { return _devicesError; }
    QVariantList devices() const;
    const std::vector<HubRegisteredDevice>& deviceRecords() const { return _devices; }
    // The name of a locked table as this register knows it, read with the device list; none when unknown.
    std::optional<QString> tableName(const QString& tableId) const;
    bool devicesLoaded() const { return _devicesLoaded; }
    bool showPairing() const;
    bool canPair() const;
    QString pairingCodeText() const;
    QString pairingWindowText() const;
    QString pairingAttemptsText() const;
    QString windowPairedText() const;
    bool windowOpen() const { return _windowUntil && now() < *_windowUntil; }
    QVariantList approvals() const;
    QString turnedAwayText() const;
    bool canRefuseAll() const;
    const std::vector<HubPairingApproval>& approvalRecords() const { return _approvals; }
    // The code of the current offer as read from the main register's store (empty when none).
    QString pairingCode() const { return _pairingCode; }

    bool confirmOpen() const { return _confirm.has_value(); }
    QString confirmTitle() const;
    QString confirmText() const;
    QString confirmButton() const;
    bool confirmNeedsPin() const;
    QString confirmPin() const { return _pin; }
    void setConfirmPin(const QString& pin);

    HubLockedResourcesSheetModel* lockedSheet() { return _lockedSheet.get(); }
    DevicesNetworkRecoverySheetModel* recoverySheet() { return _recoverySheet.get(); }
    NetworkSetupWizardModel* wizard() { return _wizard.get(); }
    // Starts the program again (after a join that took another business); true when it goes. Tests
    // replace the program's own restart.
    void setRestart(std::function<bool(QString*)> restart) { _restart = std::move(restart); }

    // The signed-in user's id, none when nobody is signed in.
    std::optional<QString> signedInUserId() const;
    std::shared_ptr<HubManagerRecoveryService> recoveryService() const;
    QDateTime now() const;
    void showSnack(const QString& text, int durationMs = 4000);

    Q_INVOKABLE void reloadDevices();
    // How often the open panel reloads the device list (5 s).
    void setDevicesRefreshInterval(std::chrono::milliseconds interval);
    Q_INVOKABLE void testConnection();
    Q_INVOKABLE void reconnect();
    Q_INVOKABLE void askPromote();
    Q_INVOKABLE void askDisconnect(const QString& deviceId);
    Q_INVOKABLE void askRemove(const QString& deviceId);
    Q_INVOKABLE void answerConfirm(bool confirmed);
    Q_INVOKABLE void openRecovery(const QString& deviceId);
    Q_INVOKABLE void openLockedResources();
    Q_INVOKABLE void newPairingCode();
    Q_INVOKABLE void openPairingWindow();
    Q_INVOKABLE void closePairingWindow();
    // The manager's "Toestaan" (or "Weigeren") for the waiting register at `index`.
    Q_INVOKABLE void answerApproval(int index, bool allow);
    // "Alles weigeren": every waiting request at once.
    Q_INVOKABLE void refuseAllApprovals();
    // Opens the network setup wizard without a search: the sales page's when the context offers it, else
    // the panel's own, after which the device list loads again.
    Q_INVOKABLE void openWizard();

    // `quiet`: a refresh in the background, without the loading mark.
    QCoro::Task<void> reloadDevicesTask(bool quiet);
    QCoro::Task<void> testConnectionTask();
    QCoro::Task<void> reconnectTask();
    QCoro::Task<void> promoteTask();
    QCoro::Task<void> disconnectTask(QString deviceId, QString pin);
    QCoro::Task<void> removeTask(QString deviceId);
    QCoro::Task<void> refreshPairingTask(bool drawNew);
    QCoro::Task<void> openPairingWindowTask();
    QCoro::Task<void> closePairingWindowTask();
    QCoro::Task<void> answerApprovalTask(QString address, QString deviceId, bool allow);
    QCoro::Task<void> refuseAllApprovalsTask();
    QCoro::Task<void> wizardTask();

Q_SIGNALS:
    void changed();
    void snack(const QString& text, int durationMs);

private:
    enum class Confirm { promote, disconnect, remove };
    struct Pending {
        Confirm kind;
        QString deviceId;
        QString displayName;
    };
    void detectAddress();
    std::optional<HubRegisteredDevice> deviceById(const QString& deviceId) const;
    bool isSatellite() const;

    QPointer<VenquilBackofficeContext> _context;
    QPointer<PosShellSession> _session;
    QList<QMetaObject::Connection> _connections;
    LanInterfaceSource _lanInterfaces;
    std::optional<QString> _lanAddress;
    QStringList _lanAddresses; // ranked
    bool _busy = false;
    bool _devicesLoading = false;
    bool _devicesLoaded = false;
    QString _devicesError;
    std::vector<HubRegisteredDevice> _devices;
    QHash<QString, QString> _tableNames; // table id to name, for the locked tables of `_devices`
    quint64 _devicesGeneration = 0;
    QString _pairingCode;
    QDateTime _pairingExpiresAt;
    QString _pairingNotes; // beside the code: a voided previous code, wrong codes for this one
    std::optional<QDateTime> _windowUntil;
    std::vector<HubWindowPairing> _windowPaired;
    std::vector<HubPairingApproval> _approvals; // waiting, allowed or paired, in the order they came
    int _turnedAway = 0;
    QTimer _pairingTimer;
    QTimer _devicesTimer;
    std::optional<Pending> _confirm;
    QString _pin;
    std::unique_ptr<HubLockedResourcesSheetModel> _lockedSheet;
    std::unique_ptr<DevicesNetworkRecoverySheetModel> _recoverySheet;
    std::unique_ptr<NetworkSetupWizardModel> _wizard;
    std::function<bool(QString*)> _restart;
};

} // namespace venquil
