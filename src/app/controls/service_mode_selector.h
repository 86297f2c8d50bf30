#pragma once

// The row of service-mode chips in the bill panel ("Hier eten", "Afhalen", "Bezorgen"). The chosen mode
// lives in the controller's per-order memory; the model keeps nothing and rereads it after every change.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

class PosShellController;

// One chip of the row.
struct PosServiceModeChip {
    QString mode;
    QString label;
    QString icon;       // a glyph of the theme's font
    QColor chosenColor; // fill when chosen
    bool chosen = false;

    QString objectName() const { return QStringLiteral("service-mode-") + mode; }
    bool operator==(const PosServiceModeChip&) const = default;
};

// The chips of the offered modes, in the fixed order; `chosen` marks the current mode.
QList<PosServiceModeChip> posServiceModeChips(const QStringList& offeredModes,
                                              const std::optional<QString>& chosenMode);
// The row shows only while the feature is on (loaded and true) and no table is active.
bool posServiceModeSelectorShown(const std::optional<bool>& featureOn, bool tableActive);

class PosServiceModeSelectorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The sales session controller (a PosShellController); the row follows its state and setting.
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // Maps with mode, label, icon, objectName, chosen and color.
    Q_PROPERTY(QVariantList chips READ chipsForQml NOTIFY changed)
    Q_PROPERTY(QString chosenMode READ chosenModeText NOTIFY changed) // "" when none

public:
    explicit PosServiceModeSelectorModel(QObject* parent = nullptr);

    QObject* controller() const;
    void setController(QObject* controller);

    bool shown() const { return _shown; }
    const QList<PosServiceModeChip>& chips() const { return _chips; }
    QVariantList chipsForQml() const;
    QString chosenModeText() const;

    // A chip tap: the mode, or none when it was already chosen.
    Q_INVOKABLE void choose(const QString& mode);

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    void rebuild();
    void loadSettingOnce();

    QPointer<PosShellController> _controller;
    bool _shown = false;
    QList<PosServiceModeChip> _chips;
    bool _loadStarted = false;
};

} // namespace venquil
