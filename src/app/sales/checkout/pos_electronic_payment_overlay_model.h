#pragma once

// What the electronic payment view shows for its inputs, one view per phase ("starting", "waiting",
// "completed", "declined", "cancelled", "timeout", "verify"): the amount label, the icon, the headline and
// the lines below it, and which buttons it shows with their texts. The overlay holds no state of its own:
// QML creates this model inside ElectronicPaymentOverlay and binds the overlay's inputs to it; the buttons
// only report back to the caller, which decides what the controller does.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace venquil {

// "€ ", "-" for a negative amount, the whole euros, "," and the cents as two digits (-5 → "€ -0,05").
QString electronicPaymentAmountLabel(qint64 amountCents);

class PosElectronicPaymentOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Inputs.
    Q_PROPERTY(QString phase MEMBER _phase NOTIFY changed)
    Q_PROPERTY(double amountCents MEMBER _amountCents NOTIFY changed)
    Q_PROPERTY(QString message MEMBER _message NOTIFY changed)
    Q_PROPERTY(QString statusText MEMBER _statusText NOTIFY changed)
    Q_PROPERTY(QString qrUrl MEMBER _qrUrl NOTIFY changed)
    Q_PROPERTY(bool busy MEMBER _busy NOTIFY changed)
    // The actions the caller offers. Close and retry are always offered by the sales page.
    Q_PROPERTY(bool canClose MEMBER _canClose NOTIFY changed)
    Q_PROPERTY(bool canRetry MEMBER _canRetry NOTIFY changed)
    Q_PROPERTY(bool canCancel MEMBER _canCancel NOTIFY changed)
    Q_PROPERTY(bool canConfirmPaid MEMBER _canConfirmPaid NOTIFY changed)
    Q_PROPERTY(bool canRecheck MEMBER _canRecheck NOTIFY changed)
    Q_PROPERTY(bool canMarkNotPaid MEMBER _canMarkNotPaid NOTIFY changed)

    // What the view shows.
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    Q_PROPERTY(bool showAmount READ showAmount NOTIFY changed)
    // The waiting view with a payment link: the QR card instead of the spinner.
    Q_PROPERTY(bool showQr READ showQr NOTIFY changed)
    Q_PROPERTY(QString qrText READ qrText NOTIFY changed)
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY changed)
    // The icon on its disc (completed, declined, cancelled, timeout, verify when not busy).
    Q_PROPERTY(bool showIcon READ showIcon NOTIFY changed)
    Q_PROPERTY(QString iconGlyph READ iconGlyph NOTIFY changed)
    // The time-out's icon is drawn (a struck-through timer) instead of a glyph.
    Q_PROPERTY(bool iconTimerOff READ iconTimerOff NOTIFY changed)
    // "success", "error" (the theme's error colours), "neutral".
    Q_PROPERTY(QString iconTone READ iconTone NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    // "success", "error" or "default".
    Q_PROPERTY(QString headlineTone READ headlineTone NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    // The detail in a tinted box (a time-out with the controller's instruction).
    Q_PROPERTY(bool detailBoxed READ detailBoxed NOTIFY changed)
    // The verify view's status line below the detail; empty for none.
    Q_PROPERTY(QString extra READ extra NOTIFY changed)

    // Buttons.
    Q_PROPERTY(bool showCancel READ showCancel NOTIFY changed)
    Q_PROPERTY(bool showClose READ showClose NOTIFY changed)
    Q_PROPERTY(QString closeText READ closeText NOTIFY changed)
    Q_PROPERTY(bool showRetry READ showRetry NOTIFY changed)
    Q_PROPERTY(bool showRecheck READ showRecheck NOTIFY changed)
    Q_PROPERTY(bool showConfirmPaid READ showConfirmPaid NOTIFY changed)
    Q_PROPERTY(QString confirmPaidText READ confirmPaidText NOTIFY changed)
    Q_PROPERTY(bool showNotPaid READ showNotPaid NOTIFY changed)
    // "Niet betaald" records the payment as not paid when offered, else it closes the overlay.
    Q_PROPERTY(bool notPaidMarks READ notPaidMarks NOTIFY changed)
    // Recheck, confirm and "Niet betaald" wait while the controller is busy; the others never do.
    Q_PROPERTY(bool workActionsEnabled READ workActionsEnabled NOTIFY changed)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(QString retryText READ retryText CONSTANT)
    Q_PROPERTY(QString recheckText READ recheckText CONSTANT)
    Q_PROPERTY(QString notPaidText READ notPaidText CONSTANT)

    // Colours of the view (ARGB text) that carry a meaning of their own.
    Q_PROPERTY(QString successColor READ successColor CONSTANT)
    Q_PROPERTY(QString successDiscColor READ successDiscColor CONSTANT)
    Q_PROPERTY(QString paidButtonColor READ paidButtonColor CONSTANT)

public:
    explicit PosElectronicPaymentOverlayModel(QObject* parent = nullptr) : QObject(parent) {}

    QString amountText() const;
    bool showAmount() const;
    bool showQr() const;
    QString qrText() const { return _qrUrl.trimmed(); }
    bool showSpinner() const;
    bool showIcon() const;
    QString iconGlyph() const;
    bool iconTimerOff() const { return is("timeout"); }
    QString iconTone() const;
    QString headline() const;
    QString headlineTone() const;
    QString detail() const;
    bool detailBoxed() const;
    QString extra() const;

    bool showCancel() const;
    bool showClose() const;
    QString closeText() const;
    bool showRetry() const;
    bool showRecheck() const;
    bool showConfirmPaid() const;
    QString confirmPaidText() const;
    bool showNotPaid() const;
    bool notPaidMarks() const { return _canMarkNotPaid; }
    bool workActionsEnabled() const { return !_busy; }
    static QString cancelText() { return QStringLiteral("Annuleren"); }
    static QString retryText() { return QStringLiteral("Opnieuw"); }
    static QString recheckText() { return QStringLiteral("Status opnieuw opvragen"); }
    static QString notPaidText() { return QStringLiteral("Niet betaald"); }
    static QString successColor() { return QStringLiteral("#FF388E3C"); }
    static QString successDiscColor() { return QStringLiteral("#FFC8E6C9"); }
    static QString paidButtonColor() { return QStringLiteral("#FF43A047"); }

Q_SIGNALS:
    void changed();

private:
    bool is(const char* phase) const { return _phase == QLatin1String(phase); }

    QString _phase;
    double _amountCents = 0;
    QString _message;
    QString _statusText;
    QString _qrUrl;
    bool _busy = false;
    bool _canClose = true;
    bool _canRetry = true;
    bool _canCancel = false;
    bool _canConfirmPaid = false;
    bool _canRecheck = false;
    bool _canMarkNotPaid = false;
};

} // namespace venquil
