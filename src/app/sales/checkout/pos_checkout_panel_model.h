#pragma once

// View model of the checkout over the sales page (PosCheckoutLayer and its files): the frame's size and
// content per state (progress, electronic payment view with its actions, header, result, payment panel),
// the payment panel's amounts, zones, keys and cash buttons, and the narrow layout's measures. Created in
// QML with `page: root.page`; the screen's size and pixel ratio and the panel's width come from QML. Taps
// go to the controller or the page.

#include "app/sales/page/pos_page_watch.h"
#include "core/domain/catalogue/payment_method_entry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace venquil {

class PosShellPageState;

class PosCheckoutPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageObjectChanged)
    // The screen (logical pixels) and its pixel ratio.
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY screenChanged)
    Q_PROPERTY(double screenHeight READ screenHeight WRITE setScreenHeight NOTIFY screenChanged)
    Q_PROPERTY(double devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY screenChanged)
    // The width and height the payment panel has inside the frame (0: not laid out yet).
    Q_PROPERTY(double panelWidth READ panelWidth WRITE setPanelWidth NOTIFY changed)
    Q_PROPERTY(double panelHeight READ panelHeight WRITE setPanelHeight NOTIFY changed)
    // The theme's text scale factor (scaled 14-point text / 14).
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY changed)

    // ---- Frame ----
    Q_PROPERTY(double frameMaxWidth READ frameMaxWidth NOTIFY screenChanged)
    Q_PROPERTY(double frameMaxHeight READ frameMaxHeight NOTIFY screenChanged)
    Q_PROPERTY(bool checkoutOpen READ checkoutOpen NOTIFY changed)
    Q_PROPERTY(bool showOverlay READ showOverlay NOTIFY changed)
    Q_PROPERTY(QString overlayPhase READ overlayPhase NOTIFY changed)
    Q_PROPERTY(double overlayAmountCents READ overlayAmountCents NOTIFY changed)
    Q_PROPERTY(QString overlayMessage READ overlayMessage NOTIFY changed)
    Q_PROPERTY(QString overlayStatusText READ overlayStatusText NOTIFY changed)
    Q_PROPERTY(QString overlayQrUrl READ overlayQrUrl NOTIFY changed)
    Q_PROPERTY(bool overlayCanClose READ overlayCanClose NOTIFY changed)
    Q_PROPERTY(bool overlayCanRetry READ overlayCanRetry NOTIFY changed)
    Q_PROPERTY(bool overlayCanCancel READ overlayCanCancel NOTIFY changed)
    Q_PROPERTY(bool overlayCanConfirmPaid READ overlayCanConfirmPaid NOTIFY changed)
    Q_PROPERTY(bool overlayCanRecheck READ overlayCanRecheck NOTIFY changed)
    Q_PROPERTY(bool overlayCanMarkNotPaid READ overlayCanMarkNotPaid NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(bool closeEnabled READ closeEnabled NOTIFY changed)
    Q_PROPERTY(bool resultVisible READ resultVisible NOTIFY changed)
    Q_PROPERTY(double resultTotalCents READ resultTotalCents NOTIFY changed)
    Q_PROPERTY(double resultChangeCents READ resultChangeCents NOTIFY changed)
    Q_PROPERTY(double resultTipCents READ resultTipCents NOTIFY changed)
    Q_PROPERTY(bool receiptActionsEnabled READ receiptActionsEnabled NOTIFY changed)
    // Screen narrower than 900: the zones are stacked and the cash buttons compact.
    Q_PROPERTY(bool compact READ compact NOTIFY changed)

    // ---- Payment panel ----
    Q_PROPERTY(bool telefoon READ telefoon NOTIFY changed)
    Q_PROPERTY(int leftShare READ leftShare NOTIFY changed)
    Q_PROPERTY(int cashShare READ cashShare NOTIFY changed)
    Q_PROPERTY(int rightShare READ rightShare NOTIFY changed)
    Q_PROPERTY(bool showCashZone READ showCashZone NOTIFY changed)
    Q_PROPERTY(bool showKeypad READ showKeypad NOTIFY changed)
    Q_PROPERTY(QString teBetalenText READ teBetalenText NOTIFY changed)
    Q_PROPERTY(QString amountToPayText READ amountToPayText NOTIFY changed)
    Q_PROPERTY(QString inputText READ inputText NOTIFY changed)
    Q_PROPERTY(QString restText READ restText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString receivedText READ receivedText NOTIFY changed)
    Q_PROPERTY(QString paidText READ paidText NOTIFY changed)
    Q_PROPERTY(QString extraText READ extraText NOTIFY changed)
    // The narrow layout's big amount: the rest once digits are typed, else the amount to pay.
    Q_PROPERTY(QString telefoonMainText READ telefoonMainText NOTIFY changed)
    Q_PROPERTY(double extraCents READ extraCents NOTIFY changed)
    Q_PROPERTY(bool showExtra READ showExtra NOTIFY changed)
    Q_PROPERTY(bool quickCash READ quickCash NOTIFY changed)
    Q_PROPERTY(bool cashSelected READ cashSelected NOTIFY changed)
    Q_PROPERTY(bool cardSelected READ cardSelected NOTIFY changed)
    Q_PROPERTY(bool onAccount READ onAccount NOTIFY changed)
    Q_PROPERTY(bool hasInput READ hasInput NOTIFY changed)
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(QString selectedPaymentMethodId READ selectedPaymentMethodId NOTIFY changed)
    Q_PROPERTY(bool dense READ dense NOTIFY changed)
    // The PosLayout metrics of the screen by name (panelPadding … noteButtonHeight).
    Q_PROPERTY(QVariantMap metrics READ metrics NOTIFY changed)
    Q_PROPERTY(QString keypadSize READ keypadSize NOTIFY changed)
    // Maps with cents, label (the amount in text), source (the picture) and imageAvailable.
    Q_PROPERTY(QVariantList coins READ coins CONSTANT)
    Q_PROPERTY(QVariantList notes READ notes CONSTANT)
    // Maps with cents and label.
    Q_PROPERTY(QVariantList compactCash READ compactCash CONSTANT)
    // Maps with key ("gepast", "1000", …), label and cents (0 for "Gepast").
    Q_PROPERTY(QVariantList quickAmounts READ quickAmounts CONSTANT)
    Q_PROPERTY(int attemptCount READ attemptCount NOTIFY changed)
    Q_PROPERTY(bool hasCustomerId READ hasCustomerId NOTIFY changed)
    Q_PROPERTY(double telefoonKeypadHeight READ telefoonKeypadHeight NOTIFY changed)
    Q_PROPERTY(double telefoonMethodAreaHeight READ telefoonMethodAreaHeight NOTIFY changed)
    Q_PROPERTY(double telefoonAttemptBoxHeight READ telefoonAttemptBoxHeight NOTIFY changed)
    Q_PROPERTY(bool telefoonQuickAmountsShown READ telefoonQuickAmountsShown NOTIFY changed)
    // The confirmation of a card payment on a separate terminal (no terminal integration).
    Q_PROPERTY(bool cardConfirmShown READ cardConfirmShown NOTIFY changed)
    Q_PROPERTY(QString cardConfirmTitle READ cardConfirmTitle CONSTANT)
    Q_PROPERTY(QString cardConfirmText READ cardConfirmText NOTIFY changed)
    Q_PROPERTY(QString cardConfirmYesText READ cardConfirmYesText CONSTANT)
    Q_PROPERTY(QString cardConfirmNoText READ cardConfirmNoText CONSTANT)

public:
    explicit PosCheckoutPanelModel(QObject* parent = nullptr);
    ~PosCheckoutPanelModel() override;

    QObject* pageObject() const;
    void setPageObject(QObject* page);

    double screenWidth() const { return _screenWidth; }
    void setScreenWidth(double value);
    double screenHeight() const { return _screenHeight; }
    void setScreenHeight(double value);
    double devicePixelRatio() const { return _devicePixelRatio; }
    void setDevicePixelRatio(double value);
    double panelWidth() const { return _panelWidth; }
    void setPanelWidth(double value);
    double panelHeight() const { return _panelHeight; }
    void setPanelHeight(double value);
    double textScale() const { return _textScale; }
    void setTextScale(double value);

    double frameMaxWidth() const;
    double frameMaxHeight() const;
    bool checkoutOpen() const;
    bool showOverlay() const;
    QString overlayPhase() const;
    double overlayAmountCents() const;
    QString overlayMessage() const;
    QString overlayStatusText() const;
    QString overlayQrUrl() const;
    bool overlayCanClose() const;
    bool overlayCanRetry() const;
    bool overlayCanCancel() const;
    bool overlayCanConfirmPaid() const;
    bool overlayCanRecheck() const;
    bool overlayCanMarkNotPaid() const;
    bool busy() const;
    QString headerTitle() const;
    bool closeEnabled() const;
    bool resultVisible() const;
    double resultTotalCents() const;
    double resultChangeCents() const;
    double resultTipCents() const;
    bool receiptActionsEnabled() const;
    bool compact() const;

    bool telefoon() const;
    int leftShare() const;
    int cashShare() const;
    int rightShare() const;
    bool showCashZone() const;
    bool showKeypad() const;
    QString teBetalenText() const;
    QString amountToPayText() const;
    QString inputText() const;
    QString restText() const;
    QString totalText() const;
    QString receivedText() const;
    QString paidText() const;
    QString extraText() const;
    QString telefoonMainText() const;
    double extraCents() const;
    bool showExtra() const;
    bool quickCash() const;
    bool cashSelected() const;
    bool cardSelected() const;
    bool onAccount() const;
    bool hasInput() const;
    QVariantList options() const;
    QString selectedPaymentMethodId() const;
    bool dense() const;
    QVariantMap metrics() const;
    QString keypadSize() const;
    QVariantList coins() const;
    QVariantList notes() const;
    QVariantList compactCash() const;
    QVariantList quickAmounts() const;
    int attemptCount() const;
    bool hasCustomerId() const;
    double telefoonKeypadHeight() const;
    double telefoonMethodAreaHeight() const;
    double telefoonAttemptBoxHeight() const;
    bool telefoonQuickAmountsShown() const;
    bool cardConfirmShown() const;
    static QString cardConfirmTitle();
    QString cardConfirmText() const;
    static QString cardConfirmYesText();
    static QString cardConfirmNoText();

    // The keypad's keys: "CLEAR", "BACKSPACE", else a digit (or "00").
    Q_INVOKABLE void pressKey(const QString& value);
    // A coin, note or compact cash button: adds the value to the typed amount.
    Q_INVOKABLE void addCash(double cents);
    // A quick amount of the narrow layout by its key ("gepast" puts the open amount in the input).
    Q_INVOKABLE void quickAmount(const QString& key);
    // A payment method button: "voucher" opens the gift-card redeem dialog, the others start paying.
    Q_INVOKABLE void chooseMethod(const QString& id, const QString& provider, const QString& paymentMethodId);
    // The electronic payment view's actions: "close", "retry", "cancel", "confirmPaid", "recheck",
    // "markNotPaid"; one the phase does not offer does nothing.
    Q_INVOKABLE void overlayAction(const QString& action);
    // The operator's answer to the card confirmation: records the payment, or records nothing.
    Q_INVOKABLE void confirmCardPayment();
    Q_INVOKABLE void cancelCardPayment();
    Q_INVOKABLE bool cardConfirmButtonsStacked(double columnWidth) const;

    // The active payment methods as last read (none while they load).
    const std::optional<std::vector<PaymentMethodEntry>>& activeMethods() const { return _activeMethods; }

Q_SIGNALS:
    void pageObjectChanged();
    void changed();
    // The screen's size or pixel ratio changed (the frame's size follows it alone).
    void screenChanged();

private:
    void redraw();
    void reloadMethods();
    bool hasState() const;

    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
    double _screenWidth = 1280;
    double _screenHeight = 720;
    double _devicePixelRatio = 1;
    double _panelWidth = 0;
    double _panelHeight = 0;
    double _textScale = 1;
    bool _wasCheckoutOpen = false;
    int _loadNumber = 0;
    std::optional<std::vector<PaymentMethodEntry>> _activeMethods;
    // The card choice waiting for the operator's confirmation: id, provider and payment method id.
    struct PendingCard {
        QString id;
        QString provider;
        QString paymentMethodId;
    };
    std::optional<PendingCard> _pendingCard;
};

} // namespace venquil
