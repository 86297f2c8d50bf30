#pragma once

// View model of the settings page's "Klantendisplay" panel: how long the result of a sale stays on the
// customer display (0 to 60 from here, in steps of 5) and whether it shows the portal's advertising. It
// keeps no state: both values are the settings state's, changed at once.

#include "app/backoffice/settings/settings_page_model.h"

#include <QMetaObject>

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

public:
    explicit SettingsCustomerDisplayPanelModel(QObject* parent = nullptr) : SettingsPanelModel(parent) {}
    ~SettingsCustomerDisplayPanelModel() override;

    int holdSeconds() const;
    QString holdText() const;
    bool minusEnabled() const { return holdSeconds() >= 1; }
    bool plusEnabled() const { return holdSeconds() <= 59; }
    bool reclameAan() const;
    QString reclameSubtitleText() const;

    Q_INVOKABLE void minus();
    Q_INVOKABLE void plus();
    Q_INVOKABLE void setReclameAan(bool on);

protected:
    void sessionSet() override;

private:
    std::vector<QMetaObject::Connection> _connections;
};

} // namespace venquil
