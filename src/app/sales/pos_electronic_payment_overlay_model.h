/*
 * Holds the inputs QML writes and derives the overlay's display values from them on each read.
 * Inputs and derived properties share one change signal, so a change to any input makes QML read
 * the bound derived values again. The button texts stand apart from this: they are fixed and need
 * no signal.
 */
#pragma once

// What the electronic payment view shows for its inputs: the phase's title and lines, the amount, and which
// of the offered actions it shows. QML creates it inside ElectronicPaymentOverlay and binds the overlay's
// inputs to it.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace venquil {

// A forward declaration is enough because view() is only declared here; a file that calls it needs
// the full type.
struct ElectronicPaymentView;

// The inputs are MEMBER properties without setters: Qt's generated code stores the value and emits
// changed when it differs. C++ code in this class that assigns a field directly has to emit
// changed itself, or QML keeps showing the old state.
class PosElectronicPaymentOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString phase MEMBER _phase NOTIFY changed)
    Q_PROPERTY(double amountCents MEMBER _amountCents NOTIFY changed)
    Q_PROPERTY(QString message MEMBER _message NOTIFY changed)
    Q_PROPERTY(QString statusText MEMBER _statusText NOTIFY changed)
    Q_PROPERTY(QString qrUrl MEMBER _qrUrl NOTIFY changed)
    Q_PROPERTY(bool busy MEMBER _busy NOTIFY changed)
    Q_PROPERTY(bool canClose MEMBER _canClose NOTIFY changed)
    Q_PROPERTY(bool canRetry MEMBER _canRetry NOTIFY changed)
    Q_PROPERTY(bool canCancel MEMBER _canCancel NOTIFY changed)
    Q_PROPERTY(bool canConfirmPaid MEMBER _canConfirmPaid NOTIFY changed)
    Q_PROPERTY(bool canRecheck MEMBER _canRecheck NOTIFY changed)
    Q_PROPERTY(bool canMarkNotPaid MEMBER _canMarkNotPaid NOTIFY changed)

    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString glyph READ glyph NOTIFY changed)
    Q_PROPERTY(QString tone READ tone NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    Q_PROPERTY(bool showAmount READ showAmount NOTIFY changed)
    Q_PROPERTY(QString lead READ lead NOTIFY changed)
    Q_PROPERTY(bool showStatus READ showStatus NOTIFY changed)
    Q_PROPERTY(bool showQr READ showQr NOTIFY changed)
    Q_PROPERTY(bool showClose READ showClose NOTIFY changed)
    Q_PROPERTY(bool showRetry READ showRetry NOTIFY changed)
    Q_PROPERTY(bool showCancel READ showCancel NOTIFY changed)
    Q_PROPERTY(bool showConfirmPaid READ showConfirmPaid NOTIFY changed)
    Q_PROPERTY(bool showRecheck READ showRecheck NOTIFY changed)
    Q_PROPERTY(bool showMarkNotPaid READ showMarkNotPaid NOTIFY changed)
    // The actions that start work wait while the controller is busy; close and cancel never do.
    Q_PROPERTY(bool workActionsEnabled READ workActionsEnabled NOTIFY changed)
    Q_PROPERTY(QString qrLabel READ qrLabel CONSTANT)
    Q_PROPERTY(QString closeText READ closeText CONSTANT)
    Q_PROPERTY(QString retryText READ retryText CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(QString confirmPaidText READ confirmPaidText CONSTANT)
    Q_PROPERTY(QString recheckText READ recheckText CONSTANT)
    Q_PROPERTY(QString markNotPaidText READ markNotPaidText CONSTANT)

public:
    explicit PosElectronicPaymentOverlayModel(QObject* parent = nullptr) : QObject(parent) {}

    QString title() const;
    QString glyph() const;
    QString tone() const;
    QString amountText() const;
    bool showAmount() const;
    QString lead() const;
    bool showStatus() const;
    bool showQr() const;
    bool showClose() const;
    bool showRetry() const;
    bool showCancel() const;
    bool showConfirmPaid() const;
    bool showRecheck() const;
    bool showMarkNotPaid() const;
    // Follows busy alone; whether a button is visible is a separate matter, told by its show
    // property.
    bool workActionsEnabled() const { return !_busy; }
    // This text and the ones below are declared CONSTANT and have no notify signal. Making one
    // depend on state would need one, or bindings would keep the first value they read.
    static QString qrLabel() { return QStringLiteral("Laat de klant deze betaallink scannen of openen:"); }
    static QString closeText() { return QStringLiteral("Sluiten"); }
    static QString retryText() { return QStringLiteral("Opnieuw proberen"); }
    static QString cancelText() { return QStringLiteral("Annuleren"); }
    static QString confirmPaidText() { return QStringLiteral("Markeer als betaald"); }
    static QString recheckText() { return QStringLiteral("Status opnieuw opvragen"); }
    static QString markNotPaidText() { return QStringLiteral("Niet betaald"); }

Q_SIGNALS:
    void changed();

private:
    // Built afresh on each call, so a new input needs no cache to be cleared.
    ElectronicPaymentView view() const;

    QString _phase;
    // In cents, so 12.50 euro is 1250. As a double it can hold a fraction or NaN coming from a QML
    // binding; amountText deals with both.
    double _amountCents = 0;
    QString _message;
    QString _statusText;
    QString _qrUrl;
    bool _busy = false;
    // The can flags start false, so an action that the overlay does not bind is not offered.
    bool _canClose = false;
    bool _canRetry = false;
    bool _canCancel = false;
    bool _canConfirmPaid = false;
    bool _canRecheck = false;
    bool _canMarkNotPaid = false;
};

} // namespace venquil
