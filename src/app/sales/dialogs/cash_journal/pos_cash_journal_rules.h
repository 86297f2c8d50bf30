#pragma once

// The cash journal's texts, measures and colours: the window-size rule shared by the journal and its
// detail dialogs, the date-time and amount texts, the order-type names, the payment-method icons, the rows
// of the three lists and the parts of the detail of one sale or order, and the reading of a card
// terminal's receipt from a payment's terminal reference.

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace venquil {

// The journal's and the detail dialogs' size for a window: width and height of the content, the dialog's
// margin to the window edges on each side, and whether the window is compact (narrower than 700).
struct CashJournalWindowSize {
    double width = 0;
    double height = 0;
    double insetHorizontal = 0;
    double insetVertical = 0;
    bool compact = false;

    bool operator==(const CashJournalWindowSize&) const = default;
};
// The preferred size limited to what the window leaves (never below 0 on a tiny window): 560 × 460 for the
// journal, 520 × 430 for a detail.
CashJournalWindowSize cashJournalWindowSize(QSizeF window, double preferredWidth, double preferredHeight);
inline constexpr double kCashJournalPreferredWidth = 560;
inline constexpr double kCashJournalPreferredHeight = 460;
inline constexpr double kCashJournalDetailPreferredWidth = 520;
inline constexpr double kCashJournalDetailPreferredHeight = 430;
// The row layouts switch to compact below this window width.
bool cashJournalIsCompact(double windowWidth);

// "dd-MM-yyyy HH:mm" in local time (the year as a plain number).
QString formatPosCashJournalDateTime(const QDateTime& time);
// The Dutch name of an order type ("Losse verkoop", "Afhalen", …), else the trimmed text.
QString cashJournalOrderTypeName(const QString& orderType);
// "€ 12,50", "€ -3,50".
QString cashJournalAmountText(qint64 cents);
// The icon of a payment method: banknotes, credit card, ticket, long receipt, else a wallet.
QString cashJournalPaymentIcon(const QString& paymentMethodId);

// The colours of the journal: totals of sales (bold green), totals of orders (bold grey), the status badge.
QColor cashJournalSaleTotalColor();
QColor cashJournalOrderTotalColor();
QColor cashJournalBadgeColor(bool cancelled);
// The badge colour at 12 % opacity.
QColor cashJournalBadgeBackground(bool cancelled);
QString cashJournalBadgeText(bool cancelled);

// The order type as a row names it: a table sale with its table as the receipt has it ("Tafel 5"; a name
// that says "Tafel" itself stays as it is), else the order-type name.
QString cashJournalOrderTypeLabel(const std::optional<QString>& orderType,
                                  const std::optional<QString>& tableName);
// The sales row's meta text ("Bonnr. 1-42 · Losse verkoop", "Bonnr. 14 · Tafel 5"); empty when there is
// nothing to say.
QString cashJournalSaleMeta(const PosCashJournalSaleView& sale);
// The compact row's meta text: the meta text followed by the payment methods by name ("Bonnr. 14 · Tafel 5 ·
// Contant + Pin"), so that no payment glyph stands beside the text.
QString cashJournalSaleCompactMeta(const PosCashJournalSaleView& sale);
// The receipt label the sale detail gets ("Bonnr. …", "Nr. …", or empty).
QString cashJournalSaleReceiptLabel(const PosCashJournalSaleView& sale);
// The order row's subtitle: type, table, customer, line count and, for a cancelled order, the reason.
QString cashJournalOrderSubtitle(const PosCashJournalOrderView& order);
// The network row's subtitle; the order type only in the normal layout, a table sale's table in both.
QString cashJournalNetworkSubtitle(const PosNetworkSaleView& sale, bool compact);

// The tab labels: "Omzet", "Geparkeerd", "Geannuleerd" and, with a network list, "Alle kassa's" (in both
// layouts, so that the list has one name on every register).
QStringList cashJournalTabLabels(bool hasNetwork);
// The tab labels' size in logical pixels: 12.5 when compact, else 0 (the theme's size).
double cashJournalTabLabelSize(bool compact);
// The centred text of an empty tab (0 sales, 1 parked, 2 cancelled, 3 network).
QString cashJournalEmptyText(int tab);

// The rows as the lists show them. Sales: key, id, title, meta, compactMeta, payments (icon, tooltip), total,
// printKey, emailKey, receiptLabel. Orders: key, id, title, badgeText, badgeColor, badgeBackground, subtitle,
// total, struck. Network: key, id, title, subtitle, payments, total, printKey.
QVariantList cashJournalSalesRows(const QList<PosCashJournalSaleView>& sales);
QVariantList cashJournalOrderRows(const QList<PosCashJournalOrderView>& orders);
QVariantList cashJournalNetworkRows(const QList<PosNetworkSaleView>& sales, bool compact);
// One payment as a row's icon with its tooltip ("Contant € 12,50").
QVariantList cashJournalPaymentIcons(const QList<PosCashJournalPaymentView>& payments);

// ---- The detail ----

// The terminal receipt read from a card terminal's reference.
struct CashJournalCcvReceipt {
    QString authCode;
    QString cardType;
    QString maskedPan;
    QString terminalId;
    QStringList merchantReceiptLines;

    bool operator==(const CashJournalCcvReceipt&) const = default;
};
// None unless the text is a JSON object of provider "ccv_its" whose merchant lines (when present) are a
// list; blank merchant lines are dropped.
std::optional<CashJournalCcvReceipt> parseCcvItsReceipt(const std::optional<QString>& reference);
// The terminal box's label/value lines when there are no merchant lines: "Auth. code", "Kaarttype",
// "Kaartnr.", "Terminal", each only when not empty.
QList<QPair<QString, QString>> ccvReceiptInfoLines(const CashJournalCcvReceipt& receipt);

// "Geen betaalwijze", else the display names joined by " + ".
QString cashJournalPaymentSummary(const QList<PosCashJournalPaymentView>& payments);
// 2 reads "2", 1.5 reads "1.50".
QString formatCashJournalQuantity(double quantity);
// "BTW 9.00% over € 12,50".
QString cashJournalTaxRowLabel(const PosCashJournalTaxLineView& tax);
// The id, cut to its first 8 characters when longer.
QString cashJournalShortId(const QString& id);
// The seller's name, else the seller's user id, else "Onbekend".
QString cashJournalSellerText(const PosCashJournalSaleDetailView& detail);
// The detail dialog's title: "Bon " and the date text, then " · " and the label when not empty.
QString cashJournalDetailTitle(const QString& dateText, const QString& receiptLabel);

// The detail as the dialog shows it: found; meta (label, value); lines (name, subtitle, amount, child,
// key); amounts (label, amount, emphasised); taxes (label, amount); payments (icon, name, amount, hasCcv,
// ccvLines (monospace), ccvInfo (label, value)).
QVariantMap cashJournalDetailContent(const std::optional<PosCashJournalSaleDetailView>& detail);

} // namespace venquil
