#pragma once

// The kiosk's top bar: the business name of the location ("Bestel hier" without one), the logo when the
// application ships it, and the discreet staff button that opens the staff PIN dialog.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosShellPageState;

class PosKioskTopBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(QString businessName READ businessName NOTIFY changed)
    Q_PROPERTY(QUrl logoSource READ logoSource CONSTANT)
    Q_PROPERTY(bool hasLogo READ hasLogo CONSTANT)
    Q_PROPERTY(QString storefrontIcon READ storefrontIcon CONSTANT)
    Q_PROPERTY(QString staffTooltip READ staffTooltip CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(double barHeight READ barHeight CONSTANT)

public:
    explicit PosKioskTopBarModel(QObject* parent = nullptr);

    QObject* pageObject() const;
    void setPageObject(QObject* page);

    QString businessName() const;
    QUrl logoSource() const { return _logoSource; }
    bool hasLogo() const { return !_logoSource.isEmpty(); }
    static QString storefrontIcon() { return QStringLiteral("\u2302"); }
    static QString staffTooltip() { return QStringLiteral("Personeel"); }
    static QColor accent();
    static double barHeight() { return 64; }

    // The staff button: the staff PIN dialog.
    Q_INVOKABLE void staffTapped();

Q_SIGNALS:
    void pageChanged();
    void changed();

private:
    QPointer<PosShellPageState> _page;
    QUrl _logoSource;
};

} // namespace venquil
