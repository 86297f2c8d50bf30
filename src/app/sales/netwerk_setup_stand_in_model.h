#pragma once

// The full-screen page that stands in for the network set-up wizard until that wizard exists: it says the
// set-up is not available yet and closes with its button. The sales page opens it when start-up asked for
// the network set-up on entry.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class NetwerkSetupStandInModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    // Whether the wizard was asked to start its LAN scan at once (the stand-in only says so).
    Q_PROPERTY(bool startDiscoveryAtOnce READ startDiscoveryAtOnce NOTIFY changed)
    Q_PROPERTY(QString titel READ titel CONSTANT)
    Q_PROPERTY(QString tekst READ tekst CONSTANT)
    Q_PROPERTY(QString sluitTekst READ sluitTekst CONSTANT)

public:
    explicit NetwerkSetupStandInModel(QObject* parent = nullptr) : QObject(parent) {}

    bool isOpen() const { return _open; }
    bool startDiscoveryAtOnce() const { return _startDiscoveryAtOnce; }
    static QString titel() { return QStringLiteral("Netwerk instellen"); }
    static QString tekst();
    static QString sluitTekst() { return QStringLiteral("Sluiten"); }

    // Opens the page and completes when it is closed.
    QCoro::Task<void> toon(bool startDiscoveryAtOnce);
    Q_INVOKABLE void sluit();

Q_SIGNALS:
    void changed();
    void gesloten();

private:
    bool _open = false;
    bool _startDiscoveryAtOnce = false;
};

} // namespace venquil
