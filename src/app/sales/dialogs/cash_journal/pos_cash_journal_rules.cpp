/*
 * Turns the views of sales, orders and network receipts into finished Dutch texts, colours, dialog
 * sizes and QVariantMap rows for the journal's lists and detail. The functions keep no state: a
 * result follows from the arguments, plus the local time zone for dates. Small formatters for
 * amounts, times, order types and badges are shared by the row builders, so the same value reads
 * the same in each tab. The detail content uses them too and also reads the JSON that a card
 * payment may carry as its terminal reference. The map keys are plain strings that whoever reads
 * the rows must spell identically, so renaming one here silently gives the reader an undefined
 * value.
 */
#include "app/sales/dialogs/cash_journal/pos_cash_journal_rules.h"

#include "app/sales/checkout/pos_checkout_methods.h"
#include "app/sales/page/pos_display_formats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace venquil {

namespace pos_cash_journal_rules_detail {

// An absent text, an empty one and one of only spaces count alike, so callers may dereference the
// optional once this returned false.
bool isBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

// Pads to at least two digits and never cuts: 7 gives "07", 12 stays "12".
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A JSON value as its text: a string as it is, a number in decimal, null as "".
QString jsonText(const nlohmann::json& value) {
    // Null must be caught before dump(), which would turn it into the visible word "null".
    if (value.is_null())
        return QString();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // dump() gives a number or boolean its JSON spelling, so 1234 becomes "1234" and true becomes
    // "true". Strings are handled above because dump() would keep their quotes.
    return QString::fromStdString(value.dump());
}

// A missing member and a null one both come back as an empty string, so callers need only one test
// for "not given".
QString jsonField(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() ? QString() : jsonText(*found);
}

QVariantMap labelValue(const QString& label, const QString& value) {
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// The amount is formatted here already; `emphasised` travels along as a flag so that the display
// decides how a total stands out.
QVariantMap amountRow(const QString& label, qint64 cents, bool emphasised) {
    return QVariantMap{{QStringLiteral("label"), label},
                       {QStringLiteral("amount"), cashJournalAmountText(cents)},
                       {QStringLiteral("emphasised"), emphasised}};
}

} // namespace pos_cash_journal_rules_detail

using namespace pos_cash_journal_rules_detail;

// The bound is exclusive: a window of exactly 700 is not compact, one of 699 is.
bool cashJournalIsCompact(double windowWidth) {
    return windowWidth < 700;
}

// Example: a 1280 × 720 window with 560 × 460 preferred allows 1280 - 80 - 48 = 1152 by 720 - 48 -
// 180 = 492, so the preferred size is kept. At 600 × 600 it is compact and allows 600 - 16 - 48 =
// 536 by 600 - 32 - 180 = 388, and both sides shrink to that.
CashJournalWindowSize cashJournalWindowSize(QSizeF window, double preferredWidth, double preferredHeight) {
    CashJournalWindowSize size;
    size.compact = cashJournalIsCompact(window.width());
    size.insetHorizontal = size.compact ? 8 : 40;
    size.insetVertical = size.compact ? 16 : 24;
    // On a window too small for the margins the upper bound would fall below the lower one: 0 then.
    const double maxWidth = std::max(0.0, window.width() - 2 * size.insetHorizontal - 48);
    const double maxHeight = std::max(0.0, window.height() - 2 * size.insetVertical - 180);
    // std::clamp is undefined when its upper bound lies below its lower one, which is why both
    // maxima were first raised to at least 0.
    size.width = std::clamp(preferredWidth, 0.0, maxWidth);
    size.height = std::clamp(preferredHeight, 0.0, maxHeight);
    return size;
}

QString formatPosCashJournalDateTime(const QDateTime& time) {
    // Converted once, and both date and clock are taken from the converted value: near midnight
    // the local day can differ from the stored one.
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    return twoDigits(date.day()) + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-') +
           QString::number(date.year()) + QLatin1Char(' ') + twoDigits(clock.hour()) + QLatin1Char(':') +
           twoDigits(clock.minute());
}

// Matches the trimmed code exactly, including its case. A code that isn't listed is shown as it
// is, trimmed, so a new order type still appears, only untranslated.
QString cashJournalOrderTypeName(const QString& orderType) {
    const QString type = orderType.trimmed();
    if (type == QLatin1String("direct_sale"))
        return QStringLiteral("Losse verkoop");
    if (type == QLatin1String("takeaway"))
        return QStringLiteral("Afhalen");
    if (type == QLatin1String("delivery"))
        return QStringLiteral("Bezorgen");
    if (type == QLatin1String("table"))
        return QStringLiteral("Tafel");
    if (type == QLatin1String("invoice"))
        return QStringLiteral("Factuur");
    return type;
}

QString cashJournalAmountText(qint64 cents) {
    return formatEuroNl(cents);
}

// Compares the method's id, not its display name, and without trimming or case folding; each other
// id gets the general glyph at the end.
QString cashJournalPaymentIcon(const QString& paymentMethodId) {
    // The same glyphs the checkout's method buttons use, so a method looks alike on both screens.
    if (paymentMethodId == QLatin1String("cash"))
        return checkoutMethodGlyph(QStringLiteral("payments"));
    if (paymentMethodId == QLatin1String("card"))
        return checkoutMethodGlyph(QStringLiteral("credit_card"));
    if (paymentMethodId == QLatin1String("voucher"))
        return checkoutMethodGlyph(QStringLiteral("card_giftcard"));
    if (paymentMethodId == QLatin1String("account"))
        return checkoutMethodGlyph(QStringLiteral("receipt"));
    return QStringLiteral("\u25A3"); // a wallet
}

QColor cashJournalSaleTotalColor() {
    // The value is read as alpha, red, green, blue; the leading FF makes the colour opaque.
    return QColor::fromRgba(0xFF2E7D32);
}

QColor cashJournalOrderTotalColor() {
    return QColor::fromRgba(0xFF757575);
}

QColor cashJournalBadgeColor(bool cancelled) {
    return QColor::fromRgba(cancelled ? 0xFFD32F2F : 0xFFEF6C00);
}

QColor cashJournalBadgeBackground(bool cancelled) {
    // The background is derived from the badge's own colour at 12% opacity, so a change of that
    // colour carries over to both.
    QColor colour = cashJournalBadgeColor(cancelled);
    colour.setAlphaF(0.12f);
    return colour;
}

QString cashJournalBadgeText(bool cancelled) {
    return cancelled ? QStringLiteral("Geannuleerd") : QStringLiteral("Geparkeerd");
}

// Joins type and table into one label, with the table's name used for the type "table" only.
// Without an order type the result is empty, even when a table name is given.
QString cashJournalOrderTypeLabel(const std::optional<QString>& orderType,
                                  const std::optional<QString>& tableName) {
    if (isBlank(orderType))
        return QString();
    const QString name = cashJournalOrderTypeName(*orderType);
    if (orderType->trimmed() != QLatin1String("table") || isBlank(tableName))
        return name;
    const QString table = tableName->trimmed();
    // Avoids a doubled word: the table "12" gives "Tafel 12", while a table already named "tafel
    // 12" is returned as it is instead of becoming "Tafel tafel 12".
    if (table.startsWith(name, Qt::CaseInsensitive))
        return table;
    return name + QLatin1Char(' ') + table;
}

// The receipt number wins over the sale number, and the two prefixes differ so that a reader can
// tell which one is shown. With neither number nor order type the result is empty, which the
// compact variant tests for.
QString cashJournalSaleMeta(const PosCashJournalSaleView& sale) {
    QStringList parts;
    if (const std::optional<QString> bon = sale.bonnummer())
        parts.append(QStringLiteral("Bonnr. ") + *bon);
    else if (!isBlank(sale.saleNumber))
        parts.append(QStringLiteral("Nr. ") + *sale.saleNumber);
    if (!isBlank(sale.orderTypeSnapshot))
        parts.append(cashJournalOrderTypeLabel(sale.orderTypeSnapshot, sale.tableName));
    return parts.join(QStringLiteral(" · "));
}

// Puts the payment names into the text after the ordinary meta, for example "Bonnr. 12 · Afhalen ·
// Contant + Pin".
QString cashJournalSaleCompactMeta(const PosCashJournalSaleView& sale) {
    QStringList parts;
    if (const QString meta = cashJournalSaleMeta(sale); !meta.isEmpty())
        parts.append(meta);
    // The names are collected apart so that they form one part joined by " + "; an empty list adds
    // no part and thus leaves no dangling separator.
    QStringList names;
    for (const PosCashJournalPaymentView& payment : sale.payments)
        if (!payment.displayName.trimmed().isEmpty())
            names.append(payment.displayName.trimmed());
    if (!names.isEmpty())
        parts.append(names.join(QStringLiteral(" + ")));
    return parts.join(QStringLiteral(" · "));
}

// Follows the same precedence as the row's meta text but leaves out the order type. Empty means no
// number is known, and cashJournalDetailTitle then omits its separator.
QString cashJournalSaleReceiptLabel(const PosCashJournalSaleView& sale) {
    if (const std::optional<QString> bon = sale.bonnummer())
        return QStringLiteral("Bonnr. ") + *bon;
    if (!isBlank(sale.saleNumber))
        return QStringLiteral("Nr. ") + *sale.saleNumber;
    return QString();
}

QString cashJournalOrderSubtitle(const PosCashJournalOrderView& order) {
    QStringList parts;
    if (!isBlank(order.orderType))
        parts.append(cashJournalOrderTypeName(*order.orderType));
    if (!isBlank(order.tableName))
        parts.append(*order.tableName);
    if (!isBlank(order.customerName))
        parts.append(*order.customerName);
    // The line count is added unconditionally, so the subtitle is never empty. Only exactly 1
    // takes the singular: 0 gives "0 regels".
    parts.append(QString::number(order.lineCount) +
                 (order.lineCount == 1 ? QStringLiteral(" regel") : QStringLiteral(" regels")));
    // A reason is shown for a cancelled order only; one present on an order with another status is
    // ignored.
    if (order.status == QLatin1String("cancelled") && !isBlank(order.reason))
        parts.append(QStringLiteral("reden: ") + *order.reason);
    return parts.join(QStringLiteral(" · "));
}

QString cashJournalNetworkSubtitle(const PosNetworkSaleView& sale, bool compact) {
    QStringList parts;
    // The register's label always comes first, as this list mixes receipts of several registers;
    // the own one is marked.
    parts.append(sale.deviceLabel + (sale.isOwnRegister ? QStringLiteral(" (deze)") : QString()));
    if (const std::optional<QString> bon = sale.bonnummer())
        parts.append(QStringLiteral("Bonnr. ") + *bon);
    if (!isBlank(sale.sellerName))
        parts.append(*sale.sellerName);
    // A compact row drops the order type to save room, except for a table with a name, since that
    // tells the receipts apart. So "Afhalen" disappears when compact while "Tafel 12" stays.
    const bool tableWithName = !isBlank(sale.orderTypeSnapshot) &&
                               sale.orderTypeSnapshot->trimmed() == QLatin1String("table") &&
                               !isBlank(sale.tableName);
    if ((!compact || tableWithName) && !isBlank(sale.orderTypeSnapshot))
        parts.append(cashJournalOrderTypeLabel(sale.orderTypeSnapshot, sale.tableName));
    return parts.join(QStringLiteral(" · "));
}

// The order is a contract: the position of a label is the tab index that cashJournalEmptyText
// switches on. The network tab comes last so that the other three keep their index when it is
// absent.
QStringList cashJournalTabLabels(bool hasNetwork) {
    QStringList labels{QStringLiteral("Omzet"), QStringLiteral("Geparkeerd"), QStringLiteral("Geannuleerd")};
    if (hasNetwork)
        labels.append(QStringLiteral("Alle kassa's"));
    return labels;
}

double cashJournalTabLabelSize(bool compact) {
    return compact ? 12.5 : 0;
}

QString cashJournalEmptyText(int tab) {
    switch (tab) {
    case 0:
        return QStringLiteral("Nog geen afgeronde verkopen gevonden.");
    case 1:
        return QStringLiteral("Geen geparkeerde bonnen.");
    case 2:
        return QStringLiteral("Geen geannuleerde bonnen.");
    // Takes index 3, the network tab, and any index outside the range as well.
    default:
        return QStringLiteral("Nog geen bonnen van het netwerk bij de hoofdkassa.");
    }
}

// One entry per payment, in the given order and without merging, so a sale paid twice with the
// same method shows two icons, each with its own amount in the tooltip.
QVariantList cashJournalPaymentIcons(const QList<PosCashJournalPaymentView>& payments) {
    QVariantList icons;
    for (const PosCashJournalPaymentView& payment : payments)
        icons.append(
            QVariantMap{{QStringLiteral("icon"), cashJournalPaymentIcon(payment.paymentMethodId)},
                        {QStringLiteral("tooltip"), payment.displayName + QLatin1Char(' ') +
                                                        cashJournalAmountText(payment.amountCents)}});
    return icons;
}

// Each row carries both the normal and the compact meta text, so these rows needn't be rebuilt
// when the window width changes. The keys append the sale's id to a fixed prefix and are therefore
// as unique as that id.
QVariantList cashJournalSalesRows(const QList<PosCashJournalSaleView>& sales) {
    QVariantList rows;
    for (const PosCashJournalSaleView& sale : sales)
        rows.append(
            QVariantMap{{QStringLiteral("key"), QStringLiteral("cash-journal-row-") + sale.saleId},
                        {QStringLiteral("id"), sale.saleId},
                        {QStringLiteral("title"), formatPosCashJournalDateTime(sale.createdAt)},
                        {QStringLiteral("meta"), cashJournalSaleMeta(sale)},
                        {QStringLiteral("compactMeta"), cashJournalSaleCompactMeta(sale)},
                        {QStringLiteral("payments"), cashJournalPaymentIcons(sale.payments)},
                        {QStringLiteral("total"), cashJournalAmountText(sale.totalCents)},
                        {QStringLiteral("printKey"), QStringLiteral("cash-journal-print-") + sale.saleId},
                        {QStringLiteral("emailKey"), QStringLiteral("cash-journal-email-") + sale.saleId},
                        {QStringLiteral("receiptLabel"), cashJournalSaleReceiptLabel(sale)}});
    return rows;
}

QVariantList cashJournalOrderRows(const QList<PosCashJournalOrderView>& orders) {
    QVariantList rows;
    for (const PosCashJournalOrderView& order : orders) {
        // This one test decides badge text, both badge colours and the strike-through together.
        // Any status other than "cancelled" is presented as parked.
        const bool cancelled = order.status == QLatin1String("cancelled");
        rows.append(
            QVariantMap{{QStringLiteral("key"), QStringLiteral("cash-journal-order-row-") + order.orderId},
                        {QStringLiteral("id"), order.orderId},
                        {QStringLiteral("title"), formatPosCashJournalDateTime(order.createdAt)},
                        {QStringLiteral("badgeText"), cashJournalBadgeText(cancelled)},
                        {QStringLiteral("badgeColor"), cashJournalBadgeColor(cancelled)},
                        {QStringLiteral("badgeBackground"), cashJournalBadgeBackground(cancelled)},
                        {QStringLiteral("subtitle"), cashJournalOrderSubtitle(order)},
                        {QStringLiteral("total"), cashJournalAmountText(order.totalCents)},
                        {QStringLiteral("struck"), cancelled}});
    }
    return rows;
}

// Unlike the sales rows, these depend on `compact` for the subtitle and the payment icons, so they
// have to be built again when the layout crosses the compact bound.
QVariantList cashJournalNetworkRows(const QList<PosNetworkSaleView>& sales, bool compact) {
    QVariantList rows;
    for (const PosNetworkSaleView& sale : sales)
        rows.append(QVariantMap{
            {QStringLiteral("key"), QStringLiteral("cash-journal-network-row-") + sale.saleId},
            {QStringLiteral("id"), sale.saleId},
            {QStringLiteral("title"), formatPosCashJournalDateTime(sale.createdAt)},
            {QStringLiteral("subtitle"), cashJournalNetworkSubtitle(sale, compact)},
            {QStringLiteral("payments"), compact ? QVariantList() : cashJournalPaymentIcons(sale.payments)},
            {QStringLiteral("total"), cashJournalAmountText(sale.totalCents)},
            {QStringLiteral("printKey"), QStringLiteral("cash-journal-network-print-") + sale.saleId}});
    return rows;
}

// Returns a receipt only for a JSON object whose provider is exactly "ccv_its". Blank text, text
// that isn't JSON and another provider's reference all give none, which the caller treats as an
// ordinary payment.
std::optional<CashJournalCcvReceipt> parseCcvItsReceipt(const std::optional<QString>& reference) {
    if (isBlank(reference))
        return std::nullopt;
    // The last argument turns exceptions off: malformed input yields a discarded value instead,
    // tested on the next line. Without it a reference in plain text would throw out of the
    // detail's construction.
    const nlohmann::json decoded = nlohmann::json::parse(reference->toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object())
        return std::nullopt;
    if (jsonField(decoded, "provider") != QLatin1String("ccv_its"))
        return std::nullopt;
    CashJournalCcvReceipt receipt;
    // Absent or null lines are accepted and leave the list empty, so the separate fields can still
    // be shown. Lines of another type than an array reject the whole receipt.
    if (const auto lines = decoded.find("merchantReceiptLines");
        lines != decoded.end() && !lines->is_null()) {
        if (!lines->is_array())
            return std::nullopt;
        for (const nlohmann::json& line : *lines) {
            const QString text = jsonText(line);
            // Blank lines are dropped, but the others are stored untrimmed, which keeps the spaces
            // that align a printed receipt.
            if (!text.trimmed().isEmpty())
                receipt.merchantReceiptLines.append(text);
        }
    }
    receipt.authCode = jsonField(decoded, "authCode");
    receipt.cardType = jsonField(decoded, "cardType");
    receipt.maskedPan = jsonField(decoded, "maskedPan");
    receipt.terminalId = jsonField(decoded, "terminalId");
    return receipt;
}

// Keeps the fixed order below and skips the fields that parsing left empty; a receipt without any
// of them gives an empty list.
QList<QPair<QString, QString>> ccvReceiptInfoLines(const CashJournalCcvReceipt& receipt) {
    QList<QPair<QString, QString>> lines;
    const QPair<QString, QString> fields[] = {{QStringLiteral("Auth. code"), receipt.authCode},
                                              {QStringLiteral("Kaarttype"), receipt.cardType},
                                              {QStringLiteral("Kaartnr."), receipt.maskedPan},
                                              {QStringLiteral("Terminal"), receipt.terminalId}};
    for (const auto& field : fields)
        if (!field.second.isEmpty())
            lines.append(field);
    return lines;
}

// Names aren't merged: two payments called "Pin" read "Pin + Pin".
QString cashJournalPaymentSummary(const QList<PosCashJournalPaymentView>& payments) {
    if (payments.isEmpty())
        return QStringLiteral("Geen betaalwijze");
    QStringList names;
    for (const PosCashJournalPaymentView& payment : payments)
        names.append(payment.displayName);
    return names.join(QStringLiteral(" + "));
}

QString formatCashJournalQuantity(double quantity) {
    // A whole number is printed without decimals, so 3.0 gives "3" and 1.5 gives "1.50". The
    // finite test has to come first: infinity equals its own truncation, and converting it to an
    // integer is undefined.
    if (std::isfinite(quantity) && quantity == std::trunc(quantity))
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'f', 2);
}

// Basis points are hundredths of a percent: 2100 / 100.0 gives "21.00". The amount in the label is
// the one the tax was reckoned over; the tax itself stands in the row's amount.
QString cashJournalTaxRowLabel(const PosCashJournalTaxLineView& tax) {
    return QStringLiteral("BTW ") + QString::number(double(tax.basisPoints) / 100.0, 'f', 2) +
           QStringLiteral("% over ") + cashJournalAmountText(tax.lineTotalCents);
}

// For display only: ids that share their first eight characters look the same here, so actions
// need the full id.
QString cashJournalShortId(const QString& id) {
    return id.size() > 8 ? id.left(8) : id;
}

// Falls back from the name to the user id and then to a fixed word, so the seller row always has a
// text.
QString cashJournalSellerText(const PosCashJournalSaleDetailView& detail) {
    if (!isBlank(detail.sellerName))
        return *detail.sellerName;
    if (!isBlank(detail.sellerUserId))
        return *detail.sellerUserId;
    return QStringLiteral("Onbekend");
}

QString cashJournalDetailTitle(const QString& dateText, const QString& receiptLabel) {
    QString title = QStringLiteral("Bon ") + dateText;
    if (!receiptLabel.isEmpty())
        title += QStringLiteral(" · ") + receiptLabel;
    return title;
}

// Builds everything the detail dialog shows in one map. When nothing was found the map holds only
// `found` = false, so a reader must test that before using another key.
QVariantMap cashJournalDetailContent(const std::optional<PosCashJournalSaleDetailView>& found) {
    if (!found)
        return QVariantMap{{QStringLiteral("found"), false}};
    const PosCashJournalSaleDetailView& detail = *found;

    // The number and the type appear only when known; id, seller and payment summary are always
    // there.
    QVariantList meta;
    if (const std::optional<QString> bon = detail.bonnummer())
        meta.append(labelValue(QStringLiteral("Bonnummer"), *bon));
    else if (!isBlank(detail.saleNumber))
        meta.append(labelValue(QStringLiteral("Bonnummer"), *detail.saleNumber));
    meta.append(labelValue(QStringLiteral("Interne ID"), cashJournalShortId(detail.id)));
    meta.append(labelValue(QStringLiteral("Verkoper"), cashJournalSellerText(detail)));
    if (!isBlank(detail.orderType))
        meta.append(labelValue(QStringLiteral("Type"), cashJournalOrderTypeName(*detail.orderType)));
    meta.append(labelValue(QStringLiteral("Betaald met"), cashJournalPaymentSummary(detail.payments)));

    QVariantList lines;
    for (const PosCashJournalLineView& line : detail.lines) {
        const QString quantity = formatCashJournalQuantity(line.quantity);
        QVariantMap row{{QStringLiteral("child"), line.isChild}};
        // A child line is written more briefly than its parent: the quantity is added only when it
        // isn't 1, and an amount of zero stays blank. A child "Kaas" with quantity 2 and no price
        // thus reads "Kaas × 2" without an amount.
        if (line.isChild) {
            row.insert(QStringLiteral("name"),
                       line.name + (line.quantity != 1 ? QStringLiteral(" × ") + quantity : QString()));
            row.insert(QStringLiteral("subtitle"), QString());
            row.insert(QStringLiteral("amount"),
                       line.totalCents != 0 ? cashJournalAmountText(line.totalCents) : QString());
        } else {
            row.insert(QStringLiteral("name"), line.name);
            row.insert(QStringLiteral("subtitle"), QStringLiteral("× ") + quantity + QStringLiteral(" · ") +
                                                       cashJournalAmountText(line.unitPriceCents) +
                                                       QStringLiteral(" p/st · ") + line.lineType);
            row.insert(QStringLiteral("amount"), cashJournalAmountText(line.totalCents));
        }
        lines.append(row);
    }

    QVariantList taxes;
    for (const PosCashJournalTaxLineView& tax : detail.taxLines)
        taxes.append(QVariantMap{{QStringLiteral("label"), cashJournalTaxRowLabel(tax)},
                                 {QStringLiteral("amount"), cashJournalAmountText(tax.taxCents)}});

    QVariantList payments;
    for (const PosCashJournalPaymentView& payment : detail.payments) {
        QVariantMap row{{QStringLiteral("icon"), cashJournalPaymentIcon(payment.paymentMethodId)},
                        {QStringLiteral("name"), payment.displayName},
                        {QStringLiteral("amount"), cashJournalAmountText(payment.amountCents)}};
        // Parsed per payment, since a sale can combine a card payment with others; those without a
        // matching reference get hasCcv = false and two empty lists.
        const std::optional<CashJournalCcvReceipt> ccv = parseCcvItsReceipt(payment.terminalReference);
        row.insert(QStringLiteral("hasCcv"), ccv.has_value());
        QVariantList info;
        // The separate fields are a fallback for a receipt without printed lines, so at most one
        // of ccvLines and ccvInfo is filled. Both can be empty while hasCcv is true, when the
        // reference names the provider but nothing else.
        if (ccv && ccv->merchantReceiptLines.isEmpty())
            for (const auto& [label, value] : ccvReceiptInfoLines(*ccv))
                info.append(labelValue(label, value));
        row.insert(QStringLiteral("ccvLines"), ccv ? ccv->merchantReceiptLines : QStringList());
        row.insert(QStringLiteral("ccvInfo"), info);
        payments.append(row);
    }

    // The total is kept out of `amounts` under a key of its own, so it can be placed after the tax
    // rows; it is the only amount marked as emphasised.
    return QVariantMap{
        {QStringLiteral("found"), true},
        {QStringLiteral("meta"), meta},
        {QStringLiteral("lines"), lines},
        {QStringLiteral("amounts"),
         QVariantList{amountRow(QStringLiteral("Subtotaal"), detail.subtotalCents, false),
                      amountRow(QStringLiteral("BTW totaal"), detail.taxCents, false)}},
        {QStringLiteral("taxes"), taxes},
        {QStringLiteral("total"), amountRow(QStringLiteral("Totaal"), detail.totalCents, true)},
        {QStringLiteral("payments"), payments}};
}

} // namespace venquil
