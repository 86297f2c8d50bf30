#pragma once

// What the checkout's smaller blocks show of the page's sales state: the overpayment choice, the payment
// attempts and the customer banner, with the taps they forward to the controller. QML creates
// `PosCheckoutBlocksModel { page: root.page }` and writes the panel's inputs of the overpayment choice.

#include "app/sales/page/pos_page_watch.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosShellPageState;
struct CheckoutOverpaymentView;
struct CheckoutCustomerBannerView;

class PosCheckoutBlocksModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageChanged)

    // ---- The overpayment choice: inputs from the panel ----
    Q_PROPERTY(bool cashSelected MEMBER _cashSelected WRITE setCashSelected NOTIFY changed)
    Q_PROPERTY(bool cardSelected MEMBER _cardSelected WRITE setCardSelected NOTIFY changed)
    Q_PROPERTY(double pendingExtraCents MEMBER _pendingExtraCents WRITE setPendingExtraCents NOTIFY changed)
    Q_PROPERTY(bool compact MEMBER _compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(double keypadKeyHeight MEMBER _keypadKeyHeight WRITE setKeypadKeyHeight NOTIFY changed)
    // ---- … and what it shows ----
    Q_PROPERTY(bool overpaymentVisible READ overpaymentVisible NOTIFY changed)
    Q_PROPERTY(bool showCash READ showCash NOTIFY changed)
    Q_PROPERTY(bool showCard READ showCard NOTIFY changed)
    Q_PROPERTY(double chipHeight READ chipHeight NOTIFY changed)
    Q_PROPERTY(QString overpaymentTitle READ overpaymentTitle NOTIFY changed)
    Q_PROPERTY(QString cashChangeText READ cashChangeText NOTIFY changed)
    Q_PROPERTY(QString cashTipText READ cashTipText NOTIFY changed)
    Q_PROPERTY(QString cardCashbackText READ cardCashbackText NOTIFY changed)
    Q_PROPERTY(QString cardTipText READ cardTipText NOTIFY changed)
    Q_PROPERTY(bool cashChangeSelected READ cashChangeSelected NOTIFY changed)
    Q_PROPERTY(bool cashTipSelected READ cashTipSelected NOTIFY changed)
    Q_PROPERTY(bool cardCashbackSelected READ cardCashbackSelected NOTIFY changed)
    Q_PROPERTY(bool cardTipSelected READ cardTipSelected NOTIFY changed)
    Q_PROPERTY(QString correctText READ correctText CONSTANT) // "Corrigeren bedrag"
    Q_PROPERTY(QString cashHeading READ cashHeading CONSTANT) // "Contant verschil"
    Q_PROPERTY(QString cardHeading READ cardHeading CONSTANT) // "Pin / card verschil"

    // ---- The attempt list ----
    // Maps of CheckoutAttemptRow (id, title, statusText, icon, iconTone, spinning, canRetry, canCancel,
    // canCompleteManual), in the order of the state's attempts.
    Q_PROPERTY(QVariantList attemptRows READ attemptRows NOTIFY changed)
    Q_PROPERTY(QString noAttemptsText READ noAttemptsText CONSTANT)   // "Nog geen betalingen gestart."
    Q_PROPERTY(QString retryTooltip READ retryTooltip CONSTANT)       // "Opnieuw proberen"
    Q_PROPERTY(QString cancelTooltip READ cancelTooltip CONSTANT)     // "Annuleren"
    Q_PROPERTY(QString completeTooltip READ completeTooltip CONSTANT) // "Markeer als betaald"

    // ---- The customer banner ----
    Q_PROPERTY(bool bannerHasCustomer READ bannerHasCustomer NOTIFY changed)
    Q_PROPERTY(QString bannerName READ bannerName NOTIFY changed)
    Q_PROPERTY(QStringList bannerLines READ bannerLines NOTIFY changed)

public:
    explicit PosCheckoutBlocksModel(QObject* parent = nullptr);
    ~PosCheckoutBlocksModel() override;

    QObject* pageObject() const;
    void setPageObject(QObject* page);

    void setCashSelected(bool on);
    void setCardSelected(bool on);
    void setPendingExtraCents(double cents);
    void setCompact(bool on);
    void setKeypadKeyHeight(double height);

    bool overpaymentVisible() const;
    bool showCash() const;
    bool showCard() const;
    double chipHeight() const;
    QString overpaymentTitle() const;
    QString cashChangeText() const;
    QString cashTipText() const;
    QString cardCashbackText() const;
    QString cardTipText() const;
    bool cashChangeSelected() const;
    bool cashTipSelected() const;
    bool cardCashbackSelected() const;
    bool cardTipSelected() const;
    static QString correctText() { return QStringLiteral("Corrigeren bedrag"); }
    static QString cashHeading() { return QStringLiteral("Contant verschil"); }
    static QString cardHeading() { return QStringLiteral("Pin / card verschil"); }

    QVariantList attemptRows() const;
    static QString noAttemptsText() { return QStringLiteral("Nog geen betalingen gestart."); }
    static QString retryTooltip() { return QStringLiteral("Opnieuw proberen"); }
    static QString cancelTooltip() { return QStringLiteral("Annuleren"); }
    static QString completeTooltip() { return QStringLiteral("Markeer als betaald"); }

    bool bannerHasCustomer() const;
    QString bannerName() const;
    QStringList bannerLines() const;

    // The chips: "change" / "tip" for cash, "cashback" / "tip" for card.
    Q_INVOKABLE void chooseCash(const QString& resolution);
    Q_INVOKABLE void chooseCard(const QString& resolution);
    // "Corrigeren bedrag": both choices and the typed amount are cleared.
    Q_INVOKABLE void correctAmount();
    // The attempt actions, by attempt id.
    Q_INVOKABLE void retryAttempt(const QString& attemptId);
    Q_INVOKABLE void cancelAttempt(const QString& attemptId);
    Q_INVOKABLE void completeManualAttempt(const QString& attemptId);

Q_SIGNALS:
    void pageChanged();
    void changed();

private:
    bool hasState() const;
    CheckoutOverpaymentView overpayment() const;
    CheckoutCustomerBannerView banner() const;

    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
    bool _cashSelected = false;
    bool _cardSelected = false;
    double _pendingExtraCents = 0;
    bool _compact = false;
    double _keypadKeyHeight = 72;
};

} // namespace venquil
