#pragma once

// View model of the settings page's "Pin / terminal" panel: the electronic payment provider of this
// register and its set-up (CCV terminal on the LAN with a connection test, MultiSafepay cloud terminals
// with the portal's look-ups, the SmartPOS app variant, the Viva terminal id). Every change stores a copy of
// the stored record through the settings mutation service. A register without a customer API address
// offers no cloud provider and sends nothing.

#include "app/backoffice/settings/settings_page_model.h"
#include "app/backoffice/settings/settings_page_rules.h"
#include "core/settings/venquil_pin_integration_prefs.h"

#include <QMetaObject>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace venquil {

class PosTextController;

class SettingsPinPanelModel : public SettingsPanelModel {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/controls/input/pos_form_text_controller.h")

    Q_PROPERTY(QString providerCode READ providerCode NOTIFY changed)
    // [{value, label, enabled}] of the five providers.
    Q_PROPERTY(QVariantList providerOptions READ providerOptions NOTIFY changed)
    Q_PROPERTY(bool apiConfigured READ apiConfigured NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString mspNotice READ mspNotice NOTIFY changed)
    // [{value, label}], the first "— kies —" with the value ""; empty while no terminal is listed.
    Q_PROPERTY(QVariantList terminalOptions READ terminalOptions NOTIFY changed)
    Q_PROPERTY(QString terminalSelected READ terminalSelected NOTIFY changed)
    Q_PROPERTY(QString app2appPackage READ app2appPackage NOTIFY changed)
    Q_PROPERTY(QVariantList app2appOptions READ app2appOptions CONSTANT)
    Q_PROPERTY(PosTextController* ccvIp READ ccvIp CONSTANT)
    Q_PROPERTY(PosTextController* ccvPayPort READ ccvPayPort CONSTANT)
    Q_PROPERTY(PosTextController* ccvAdminPort READ ccvAdminPort CONSTANT)
    Q_PROPERTY(PosTextController* ccvWorkStation READ ccvWorkStation CONSTANT)
    Q_PROPERTY(PosTextController* ccvListenPort READ ccvListenPort CONSTANT)
    Q_PROPERTY(bool ccvRefund READ ccvRefund WRITE setCcvRefund NOTIFY changed)
    Q_PROPERTY(bool ccvTestRunning READ ccvTestRunning NOTIFY changed)
    Q_PROPERTY(QString ccvTestResult READ ccvTestResult NOTIFY changed)
    Q_PROPERTY(bool ccvTestOk READ ccvTestOk NOTIFY changed)
    Q_PROPERTY(PosTextController* vivaTerminal READ vivaTerminal CONSTANT)

public:
    explicit SettingsPinPanelModel(QObject* parent = nullptr);
    ~SettingsPinPanelModel() override;

    QString providerCode() const;
    QVariantList providerOptions() const;
    bool apiConfigured() const;
    QString explanation() const;
    QString mspNotice() const { return _mspNotice.value_or(QString()); }
    QVariantList terminalOptions() const;
    QString terminalSelected() const;
    QString app2appPackage() const;
    QVariantList app2appOptions() const;
    PosTextController* ccvIp() const { return _ccvIp; }
    PosTextController* ccvPayPort() const { return _ccvPayPort; }
    PosTextController* ccvAdminPort() const { return _ccvAdminPort; }
    PosTextController* ccvWorkStation() const { return _ccvWorkStation; }
    PosTextController* ccvListenPort() const { return _ccvListenPort; }
    bool ccvRefund() const { return _ccvRefund; }
    void setCcvRefund(bool on);
    bool ccvTestRunning() const { return _ccvTestRunning; }
    QString ccvTestResult() const { return _ccvTestResult.value_or(QString()); }
    bool ccvTestOk() const { return ccvTestResult().contains(QStringLiteral("bereikbaar")); }
    PosTextController* vivaTerminal() const { return _vivaTerminal; }

    const std::vector<PortalTerminal>& terminals() const { return _terminals; }

    Q_INVOKABLE void chooseProvider(const QString& code);
    Q_INVOKABLE void chooseTerminal(const QString& terminalId);
    Q_INVOKABLE void chooseApp2AppPackage(const QString& package);
    Q_INVOKABLE void saveCcv();
    Q_INVOKABLE void testCcv();
    Q_INVOKABLE void saveViva();

protected:
    void sessionSet() override;

private:
    friend class SettingsPinPanelWork;
    const VenquilPinIntegrationPrefs& stored() const;
    void follow();
    void store(const VenquilPinIntegrationPrefs::Changes& changes);
    CcvItsConfig formConfig() const;

    std::vector<QMetaObject::Connection> _connections;
    std::unique_ptr<QNetworkAccessManager> _network;
    PosTextController* _ccvIp;
    PosTextController* _ccvPayPort;
    PosTextController* _ccvAdminPort;
    PosTextController* _ccvWorkStation;
    PosTextController* _ccvListenPort;
    PosTextController* _vivaTerminal;
    bool _ccvRefund = false;
    bool _ccvTestRunning = false;
    std::optional<QString> _ccvTestResult;
    std::optional<CcvItsConfig> _lastLoadedCcv;
    std::optional<QString> _lastLoadedViva;
    bool _lookupsScheduled = false;
    std::optional<QString> _mspNotice;
    std::vector<PortalTerminal> _terminals;
    bool _terminalsLoaded = false;
};

} // namespace venquil
