#pragma once

// View model of the settings page's "Klantendisplay" panel: how long the result of a sale stays on the
// customer display (0 to 60 from here, in steps of 5) and whether it shows the portal's advertising. It
// keeps no state: both values are the settings state's, changed at once. Beside them what the main
// register's signage screens leave out for lack of time (their players' current notes), read again every
// few seconds while the panel is open.

#include "app/backoffice/settings/settings_page_model.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace venquil {

class SettingsCustomerDisplayPanelModel : public SettingsPanelModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int holdSeconds READ holdSeconds NOTIFY changed)
    Q_PROPERTY(QString holdText READ holdText NOTIFY changed)
    Q_PROPERTY(bool minusEnabled READ minusEnabled NOTIFY changed)
    Q_PROPERTY(bool plusEnabled READ plusEnabled NOTIFY changed)
    Q_PROPERTY(bool reclameAan READ reclameAan NOTIFY changed)
    Q_PROPERTY(QString reclameSubtitle READ reclameSubtitleText NOTIFY changed)
    // One line per slide and count ("Scherm 1, dia Dranken: 6 van 12 artikelen, te weinig tijd").
    Q_PROPERTY(QStringList signageCuts READ signageCuts NOTIFY signageChanged)
    Q_PROPERTY(QString signageStatus READ signageStatus NOTIFY signageChanged)

public:
    explicit SettingsCustomerDisplayPanelModel(QObject* parent = nullptr) : SettingsPanelModel(parent) {}
    ~SettingsCustomerDisplayPanelModel() override;

    int holdSeconds() const;
    QString holdText() const;
    bool minusEnabled() const { return holdSeconds() >= 1; }
    bool plusEnabled() const { return holdSeconds() <= 59; }
    bool reclameAan() const;
    QString reclameSubtitleText() const;
    QStringList signageCuts() const { return _signageCuts; }
    QString signageStatus() const;
    // Reads the players' notes again (the panel does so every kSignageRefreshMs).
    Q_INVOKABLE void refreshSignage();
    static constexpr int kSignageRefreshMs = 5000;

    Q_INVOKABLE void minus();
    Q_INVOKABLE void plus();
    Q_INVOKABLE void setReclameAan(bool on);

Q_SIGNALS:
    void signageChanged();

protected:
    void sessionSet() override;

private:
    std::vector<QMetaObject::Connection> _connections;
    QStringList _signageCuts;
    QTimer _signageTimer;
};

} // namespace venquil
