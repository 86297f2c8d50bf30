#pragma once

// The open cash journal: its four lists (read once before it opened), the selected tab, the sizes for the
// current window, the detail of one sale or order opened from a row, and the e-mail prompt for a receipt.
// It writes nothing itself: reprints, detail loads and the e-mail go through the actions the page hands
// it (the controller's operations, the reprint with the printer error loop). The page creates one per
// opening and drops it once `closed` was emitted.

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace venquil {

// What the journal shows; `network` is none when the register has no main register to ask.
struct PosCashJournalLists {
    QList<PosCashJournalSaleView> sales;
    QList<PosCashJournalOrderView> parked;
    QList<PosCashJournalOrderView> cancelled;
    std::optional<QList<PosNetworkSaleView>> network;
};

// What the journal's buttons do; each completes when its work (and any dialog it opened) is done.
struct PosCashJournalActions {
    // Reprints the receipt of a sale of this register (the printer error loop included).
    std::function<QCoro::Task<void>(QString saleId)> reprint;
    // Reprints a receipt of the network list on this register.
    std::function<QCoro::Task<void>(QString saleId)> reprintNetwork;
    std::function<QCoro::Task<std::optional<PosCashJournalSaleDetailView>>(QString saleId)> loadSaleDetail;
    std::function<QCoro::Task<std::optional<PosCashJournalSaleDetailView>>(QString orderId)> loadOrderDetail;
    // Sends the receipt to the address as typed.
    std::function<QCoro::Task<void>(QString saleId, QString address)> sendEmail;
};

class PosCashJournalModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sales page opens the cash journal.")

    // Written by the layer: the window the dialogs are placed in.
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY layoutChanged)
    Q_PROPERTY(double windowHeight READ windowHeight WRITE setWindowHeight NOTIFY layoutChanged)
    // The journal's content size and its margins to the window (560 × 460 preferred).
    Q_PROPERTY(double contentWidth READ contentWidth NOTIFY layoutChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY layoutChanged)
    Q_PROPERTY(double insetHorizontal READ insetHorizontal NOTIFY layoutChanged)
    Q_PROPERTY(double insetVertical READ insetVertical NOTIFY layoutChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY layoutChanged)
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY layoutChanged)
    // 12.5 (logical pixels) when compact; 0 keeps the theme's size.
    Q_PROPERTY(double tabLabelSize READ tabLabelSize NOTIFY layoutChanged)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY changed)
    Q_PROPERTY(QVariantList salesRows READ salesRows CONSTANT)
    Q_PROPERTY(QVariantList parkedRows READ parkedRows CONSTANT)
    Q_PROPERTY(QVariantList cancelledRows READ cancelledRows CONSTANT)
    Q_PROPERTY(QVariantList networkRows READ networkRows NOTIFY layoutChanged)
    // The centred texts of the empty tabs, in tab order.
    Q_PROPERTY(QStringList emptyTexts READ emptyTexts CONSTANT)
    // An action runs: the buttons are disabled.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The fixed texts: titel ("Kassa journaal"), sluiten ("Sluiten"), print and email tooltips, the
    // detail's and the e-mail prompt's texts.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QColor saleTotalColor READ saleTotalColor CONSTANT)
    Q_PROPERTY(QColor orderTotalColor READ orderTotalColor CONSTANT)

    // The detail dialog over the journal (520 × 430 preferred).
    Q_PROPERTY(bool detailOpen READ detailOpen NOTIFY detailChanged)
    Q_PROPERTY(QString detailId READ detailId NOTIFY detailChanged)
    Q_PROPERTY(QString detailTitle READ detailTitle NOTIFY detailChanged)
    // A sale's detail has the print and e-mail buttons (also when it was not found); an order's has none.
    Q_PROPERTY(bool detailIsSale READ detailIsSale NOTIFY detailChanged)
    // See cashJournalDetailContent.
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY detailChanged)
    Q_PROPERTY(double detailWidth READ detailWidth NOTIFY layoutChanged)
    Q_PROPERTY(double detailHeight READ detailHeight NOTIFY layoutChanged)

    // The e-mail prompt: open, the typed address, the refusal of a malformed address (empty when none).
    Q_PROPERTY(bool emailOpen READ emailOpen NOTIFY changed)
    Q_PROPERTY(QString emailAddress READ emailAddress WRITE setEmailAddress NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    // The prompt's width and its keyboard's height, as the shared text dialog has them.
    Q_PROPERTY(double emailDialogWidth READ emailDialogWidth NOTIFY layoutChanged)
    Q_PROPERTY(double emailKeyboardHeight READ emailKeyboardHeight NOTIFY layoutChanged)

public:
    PosCashJournalModel(PosCashJournalLists lists, PosCashJournalActions actions, QObject* parent = nullptr);
    // A journal that goes without being closed (with its page) still tells it is closed.
    ~PosCashJournalModel() override;

    double windowWidth() const { return _windowWidth; }
    void setWindowWidth(double width);
    double windowHeight() const { return _windowHeight; }
    void setWindowHeight(double height);
    double contentWidth() const;
    double contentHeight() const;
    double insetHorizontal() const;
    double insetVertical() const;
    bool compact() const;
    QStringList tabLabels() const;
    double tabLabelSize() const;
    int tabCount() const { return _lists.network ? 4 : 3; }
    int currentTab() const { return _currentTab; }
    void setCurrentTab(int tab);
    QVariantList salesRows() const { return _salesRows; }
    QVariantList parkedRows() const { return _parkedRows; }
    QVariantList cancelledRows() const { return _cancelledRows; }
    QVariantList networkRows() const;
    QStringList emptyTexts() const;
    bool busy() const { return _busy; }
    QVariantMap texts() const;
    QColor saleTotalColor() const;
    QColor orderTotalColor() const;

    bool detailOpen() const { return _detailOpen; }
    QString detailId() const { return _detailId; }
    QString detailTitle() const { return _detailTitle; }
    bool detailIsSale() const { return _detailIsSale; }
    QVariantMap detail() const { return _detail; }
    double detailWidth() const;
    double detailHeight() const;

    bool emailOpen() const { return _emailSaleId.has_value(); }
    QString emailAddress() const { return _emailAddress; }
    void setEmailAddress(const QString& address);
    QString emailError() const { return _emailError; }
    double emailDialogWidth() const;
    double emailKeyboardHeight() const;

    // The row buttons. A tap on a sales row opens its detail, on an order row the order's; a network row
    // only has its print button.
    Q_INVOKABLE void printSale(const QString& saleId);
    Q_INVOKABLE void emailSale(const QString& saleId);
    Q_INVOKABLE void openSale(const QString& saleId);
    Q_INVOKABLE void openOrder(const QString& orderId);
    Q_INVOKABLE void printNetworkSale(const QString& saleId);
    // The detail's buttons.
    Q_INVOKABLE void printDetail();
    Q_INVOKABLE void emailDetail();
    Q_INVOKABLE void closeDetail();
    // The e-mail prompt's buttons: "Annuleren" sends nothing; "Versturen" sends the address as typed, or
    // keeps the prompt open with the reason when a typed address cannot take a receipt.
    Q_INVOKABLE void cancelEmail();
    Q_INVOKABLE void sendEmail();
    // "Sluiten" or a tap beside the journal: ends it (the detail and prompt with it).
    Q_INVOKABLE void close();
    bool isClosed() const { return _closed; }

    // The same actions as awaitable steps (tests and the buttons above).
    QCoro::Task<void> printSaleFlow(QString saleId);
    QCoro::Task<void> printNetworkSaleFlow(QString saleId);
    QCoro::Task<void> openSaleFlow(QString saleId);
    QCoro::Task<void> openOrderFlow(QString orderId);
    QCoro::Task<void> sendEmailFlow();

Q_SIGNALS:
    // The busy flag, the selected tab, the e-mail prompt.
    void changed();
    // The window size and everything measured from it.
    void layoutChanged();
    // The detail dialog opened, closed or got its content.
    void detailChanged();
    void closed();

private:
    const PosCashJournalSaleView* _sale(const QString& saleId) const;
    const PosCashJournalOrderView* _order(const QString& orderId, bool* cancelled) const;
    QCoro::Task<void> _printFlow(std::function<QCoro::Task<void>(QString)> reprint, QString saleId);
    QCoro::Task<void>
    _openDetailFlow(std::function<QCoro::Task<std::optional<PosCashJournalSaleDetailView>>(QString)> load,
                    QString id, QString title, bool isSale);
    // Sets the busy flag; false (and nothing set) while another action runs or once closed.
    bool _begin();
    void _end();

    PosCashJournalLists _lists;
    PosCashJournalActions _actions;
    QVariantList _salesRows;
    QVariantList _parkedRows;
    QVariantList _cancelledRows;
    double _windowWidth = 1280;
    double _windowHeight = 720;
    int _currentTab = 0;
    bool _busy = false;
    bool _closed = false;
    bool _detailOpen = false;
    bool _detailIsSale = false;
    QString _detailId;
    QString _detailTitle;
    QVariantMap _detail;
    std::optional<QString> _emailSaleId;
    QString _emailAddress;
    QString _emailError;
};

} // namespace venquil
