/*
 * Lays out the receipt or bill as a list of strings from the JSON payload, top to bottom: heading,
 * order and sale details, sale lines, total, taxes, payments, settlement and footer. The
 * characters per line are read once from the payload and passed to every block. Sale lines are
 * first split into top-level and attached lines, then equal ones are merged, and only then
 * printed. A style change is a separate one-character element that the renderer turns into printer
 * commands, so each "on" marker needs its "off" marker further down. Optional blocks drop out when
 * their data is missing, while missing lines or totals raise an exception.
 */
#include "core/use_cases/printing/receipt_thermal_text_layout.h"

#include "core/domain/sales/bonnummer.h"
#include "core/json/peer_json.h"
#include "core/use_cases/printing/receipt_thermal_text_layout_helpers.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace venquil {

namespace {

using H = ReceiptTextHelpers;

// Used when the payload names no width or one outside the accepted range.
constexpr int kDefaultCharsPerLine = 40;

// The marker has to be an element of its own: the renderer looks for it only in elements of one
// character, and inside a longer line it would be sent as text.
QString marker(char16_t code) {
    return QString(QChar(code));
}

QString dashLine(int width) {
    return H::fill(width, QLatin1Char('-'));
}

QString receiptThermalTextLayoutTrimmedText(const Json& object, const char* key) {
    return H::valueText(H::member(object, key)).trimmed();
}

// Absent and JSON null count as the same thing throughout this layout.
bool isPresent(const Json* value) {
    return value != nullptr && !value->is_null();
}

// Clamps at the limits of qint64 instead of overflowing, which would be undefined for signed
// numbers. Overflow needs two operands of the same sign, so the sign of b alone tells which limit
// applies.
qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// The text entries of a list, trimmed, empty ones dropped.
QStringList brandTexts(const Json* list) {
    QStringList texts;
    if (list == nullptr || !list->is_array())
        return texts;
    for (const Json& entry : *list) {
        // Entries that are no strings are skipped and not converted, so a number in the list does
        // not print.
        if (!entry.is_string())
            continue;
        const QString text = QString::fromStdString(entry.get<std::string>()).trimmed();
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

// The first text that is left after blank entries are dropped gets the large style, so a list of
// "", "Shop", "Street" prints "Shop" large. Large text is wrapped at the same width as normal
// text.
QStringList centeredHeaderBrandLines(const Json* list, int width) {
    QStringList lines;
    const QStringList texts = brandTexts(list);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i == 0) {
            lines.append(marker(kReceiptMarkerLargeOn));
            lines.append(H::wrapCenter(texts.at(i), width));
            lines.append(marker(kReceiptMarkerLargeOff));
        } else {
            lines.append(H::wrapCenter(texts.at(i), width));
        }
    }
    return lines;
}

// The footer variant: the same filtering and centring, but without a large first line.
QStringList centeredBrandLines(const Json* list, int width) {
    QStringList lines;
    for (const QString& text : brandTexts(list))
        lines.append(H::wrapCenter(text, width));
    return lines;
}

// Puts rate, net amount and tax on one line in columns of 10, width - 21 and 11 characters, which
// together fill the width.
QString compactTaxRateLine(qint64 baseCents, qint64 basisPoints, qint64 taxCents, int width) {
    const QString a = QStringLiteral("BTW ") + H::formatTaxPercentLabel(basisPoints) + QLatin1Char('%');
    const QString b = QStringLiteral("EX BTW ") + H::formatCurrency(baseCents);
    const QString c = QStringLiteral("BTW ") + H::formatCurrency(taxCents);
    // The middle column must hold the net text plus one blank. At width 40 it has 19 positions, so
    // 18 characters fit and 19 do not. At width 32 it has 11, which leaves 3 characters for the
    // amount after "EX BTW ". When it does not fit, the three parts follow each other with single
    // blanks.
    if (width <= 21 || width - 21 < b.size() + 1)
        return H::padRight(a + QLatin1Char(' ') + b + QLatin1Char(' ') + c, width);
    return H::padRight(a, 10) + H::padRight(b, width - 21) + H::padLeft(c, 11);
}

// The display name from the payload wins over the built-in Dutch names; an id that is not in the
// list is printed as it stands.
QString paymentMethodLabel(const Json& payment) {
    const QString displayName = receiptThermalTextLayoutTrimmedText(payment, "paymentMethodDisplayName");
    if (!displayName.isEmpty())
        return displayName;
    const QString id = H::valueText(H::member(payment, "paymentMethodId"));
    if (id == QLatin1String("cash"))
        return QStringLiteral("Contant");
    if (id == QLatin1String("card"))
        return QStringLiteral("Pin");
    if (id == QLatin1String("voucher"))
        return QStringLiteral("Voucher");
    if (id == QLatin1String("account"))
        return QStringLiteral("Op rekening");
    return id;
}

// Appends "label: value" when the trimmed value is not empty.
void appendWhenNotBlank(QStringList& lines, const Json& reference, const QString& label, const char* key,
                        int width) {
    const QString value = receiptThermalTextLayoutTrimmedText(reference, key);
    if (!value.isEmpty())
        lines.append(H::labelValueLine(label, value, width));
}

// Builds the card terminal's block below a payment. The reference is JSON stored as text inside
// the payload, so it is parsed separately; text that does not parse, is no object or names another
// provider adds nothing, and the receipt still prints.
QStringList providerReceiptLines(const QString& referenceText, int width) {
    QStringList lines;
    // This parser reports bad input through a discarded value, so a broken reference does not end
    // the receipt as a broken payload does in the renderer.
    const Json reference = parsePeerJson(referenceText);
    if (reference.is_discarded() || !reference.is_object())
        return lines;
    const QString provider = H::valueText(H::member(reference, "provider"));
    if (provider == QLatin1String("multisafepay")) {
        lines.append(dashLine(width));
        lines.append(H::padRight(QStringLiteral("PIN (MultiSafepay)"), width));
        appendWhenNotBlank(lines, reference, QStringLiteral("Terminal (TID)"), "terminalId", width);
        appendWhenNotBlank(lines, reference, QStringLiteral("Order ref."), "merchantOrderId", width);
        appendWhenNotBlank(lines, reference, QStringLiteral("Transactie"), "transactionId", width);
    } else if (provider == QLatin1String("ccv_its")) {
        const Json* receiptLines = H::member(reference, "customerReceiptLines");
        // The terminal's own text is preferred. The short summary in the else branch is for a list
        // that is absent, empty or no array.
        if (receiptLines != nullptr && receiptLines->is_array() && !receiptLines->empty()) {
            QStringList terminalLines;
            for (const Json& entry : *receiptLines) {
                if (entry.is_null())
                    continue;
                const QString text = H::valueText(&entry);
                // Trimming serves the blank test only; the line is added with its own spaces,
                // which keeps the terminal's alignment.
                if (!text.trimmed().isEmpty())
                    terminalLines.append(text);
            }
            // Leaves before the dash line and the small-font marker are added, so a list of blank
            // entries gives neither an empty frame nor a style that stays switched on.
            if (terminalLines.isEmpty())
                return lines;
            lines.append(dashLine(width));
            lines.append(marker(kReceiptMarkerSmallOn));
            lines.append(terminalLines);
            lines.append(marker(kReceiptMarkerSmallOff));
            lines.append(dashLine(width));
        } else {
            lines.append(dashLine(width));
            lines.append(marker(kReceiptMarkerSmallOn));
            lines.append(H::padRight(QStringLiteral("PIN (CCV ITS)"), width));
            appendWhenNotBlank(lines, reference, QStringLiteral("Auth."), "authCode", width);
            const Json* cardType = H::member(reference, "cardType");
            const Json* maskedPan = H::member(reference, "maskedPan");
            // Card type and masked number form one label and value, so the line needs both.
            if (isPresent(cardType) && isPresent(maskedPan))
                lines.append(H::labelValueLine(H::valueText(cardType).trimmed(),
                                               H::valueText(maskedPan).trimmed(), width));
            lines.append(marker(kReceiptMarkerSmallOff));
        }
    } else if (provider == QLatin1String("viva")) {
        lines.append(dashLine(width));
        lines.append(H::padRight(QStringLiteral("PIN (Viva)"), width));
        appendWhenNotBlank(lines, reference, QStringLiteral("Terminal (TID)"), "terminalId", width);
        appendWhenNotBlank(lines, reference, QStringLiteral("Transactie"), "transactionId", width);
        appendWhenNotBlank(lines, reference, QStringLiteral("Verificatie"), "verificationMethod", width);
    }
    return lines;
}

// A text value, "null" when absent (as the consolidation key spells it).
QString keyText(const Json& line, const char* key) {
    // Spelling out "null" gives lines without a price the same key part, so they can still match
    // each other.
    const Json* value = H::member(line, key);
    return isPresent(value) ? H::valueText(value) : QStringLiteral("null");
}

QString normalized(const Json& line, const char* key) {
    return H::normalizeText(H::valueText(H::member(line, key)));
}

// Identifies what an attached line is, leaving its quantity out but its total in. Two attached
// lines with the same signature therefore have the same total, and only their quantities may
// differ.
QString attachedLineSignature(const Json& line) {
    const QStringList parts = {
        H::valueText(H::member(line, "lineType")),
        H::valueText(H::member(line, "productId")),
        keyText(line, "unitPriceCents"),
        keyText(line, "totalCents"),
        H::valueText(H::member(line, "reasonCode")),
        normalized(line, "reasonText"),
        normalized(line, "name"),
    };
    return parts.join(QLatin1Char('|'));
}

// A copy of the first line whose "quantity" and "totalCents" are the sums over all of them.
Json receiptLayoutSummedLine(const std::vector<const Json*>& members) {
    // Every field other than the two sums, such as name, unit price and id, comes from the first
    // line; the grouping has already made sure that the fields in the key agree.
    Json merged = *members.front();
    // A single line is returned unchanged, so its quantity keeps the JSON type it had.
    if (members.size() == 1)
        return merged;
    double quantity = 0.0;
    qint64 total = 0;
    for (const Json* line : members) {
        // Example: quantity 2 for 500 cents and quantity 1 for 250 cents become quantity 3 for 750
        // cents. The quantity is added as a floating-point number, the money in whole cents.
        quantity += H::asDoubleQuantity(H::member(*line, "quantity"));
        total = saturatingAdd(total, H::asInt(H::member(*line, "totalCents")));
    }
    merged["quantity"] = quantity;
    merged["totalCents"] = total;
    return merged;
}

// Lines that agree on everything but quantity, own total and weight flag merge into one printed line.
QString receiptLineConsolidationKey(const Json& line, const std::vector<const Json*>& attached) {
    const QString productId = H::valueText(H::member(line, "productId"));
    QStringList signatures;
    for (const Json* child : attached)
        signatures.append(attachedLineSignature(*child));
    // Sorted, so that the same attached lines in another order still give the same key.
    std::sort(signatures.begin(), signatures.end());
    // A line without a product id is matched by its normalised name. The prefixes "legacy:" and
    // "pid:" keep such a name from matching a product id with the same text. The attached
    // signatures are part of the key, so the same product with different extras stays on separate
    // lines.
    const QStringList parts = {
        productId.isEmpty() ? QStringLiteral("legacy:") + normalized(line, "name")
                            : QStringLiteral("pid:") + productId,
        QStringLiteral("unit:") + keyText(line, "unitPriceCents"),
        QStringLiteral("tr:") + H::valueText(H::member(line, "taxRateId")),
        QStringLiteral("rg:") + H::valueText(H::member(line, "revenueGroupId")),
        QStringLiteral("rc:") + H::valueText(H::member(line, "reasonCode")),
        QStringLiteral("rt:") + normalized(line, "reasonText"),
        QStringLiteral("lt:") + keyText(line, "lineType"),
        QStringLiteral("ap:") + H::valueText(H::member(line, "appliedProductPriceId")),
        QStringLiteral("at:") + H::valueText(H::member(line, "appliedPriceType")),
        QStringLiteral("children:") + signatures.join(QLatin1Char('\n')),
    };
    return parts.join(QLatin1Char('|'));
}

// Prints the sale lines with their attached lines below them, merging equal ones. It works with
// pointers into the payload's array, which must stay unchanged until the function returns.
QStringList saleLines(const Json& lines, int width) {
    std::vector<const Json*> topLevel;
    QHash<QString, std::vector<const Json*>> attachedByParent;
    for (const Json& entry : lines) {
        if (!entry.is_object())
            continue;
        const Json* parent = H::member(entry, "parentOrderLineId");
        // An absent or null parent makes a line top-level; a parent id that is a non-empty text
        // makes it an attachment of that line. The attachment may come before its parent in the
        // array, since both are collected before anything is matched.
        if (!isPresent(parent)) {
            topLevel.push_back(&entry);
        } else if (parent->is_string() && !parent->get<std::string>().empty()) {
            attachedByParent[QString::fromStdString(parent->get<std::string>())].push_back(&entry);
        }
        // Any other parent reference is neither a line nor an attachment: it is not printed.
    }
    for (auto& children : attachedByParent) {
        // Attached lines print in the order of their ids, compared as text, so "10" comes before
        // "2". The order in the payload decides only between equal ids.
        std::stable_sort(children.begin(), children.end(), [](const Json* a, const Json* b) {
            return H::valueText(H::member(*a, "id")) < H::valueText(H::member(*b, "id"));
        });
    }

    // An empty list that outlives the lambda's calls, so that a line without attachments can also
    // be answered with a reference.
    const std::vector<const Json*> none;
    const auto attachedOf = [&](const Json& line) -> const std::vector<const Json*>& {
        const Json* id = H::member(line, "id");
        if (id == nullptr || !id->is_string())
            return none;
        const auto it = attachedByParent.constFind(QString::fromStdString(id->get<std::string>()));
        return it == attachedByParent.cend() ? none : *it;
    };

    // Groups of equal keys, in the order of their first lines.
    std::vector<std::vector<const Json*>> groups;
    // Holds the position in the list of groups and not a pointer, because adding a group may move
    // the groups in memory.
    QHash<QString, std::size_t> groupByKey;
    for (const Json* line : topLevel) {
        const QString key = receiptLineConsolidationKey(*line, attachedOf(*line));
        const auto it = groupByKey.constFind(key);
        // The first line with a key fixes the place of its group. Lines A, B, A therefore print as
        // A, with both sums, and then B.
        if (it == groupByKey.cend()) {
            groupByKey.insert(key, groups.size());
            groups.push_back({line});
        } else {
            groups[*it].push_back(line);
        }
    }

    QStringList result;
    for (const auto& group : groups) {
        const Json& first = *group.front();
        if (group.size() == 1) {
            result.append(H::productLines(first, width));
        } else {
            result.append(H::productLines(receiptLayoutSummedLine(group), width));
        }
        const Json* id = H::member(first, "id");
        // Without a usable id there can be no attached lines: they are filed under non-empty text
        // ids only.
        if (id == nullptr || !id->is_string() || id->get<std::string>().empty())
            continue;
        const std::vector<const Json*>& firstAttached = attachedOf(first);
        // An unmerged line prints its attached lines as they are; the pairing below is needed for
        // merged lines alone.
        if (group.size() == 1) {
            for (const Json* child : firstAttached)
                result.append(H::attachedReceiptLineLines(*child, width));
            continue;
        }
        // A merged line carries its attached lines summed over the group, so the printed amounts add up to
        // the total. Equal keys mean every line of the group has attached lines of the same signatures; each
        // attached line of the first line is paired with one of the same signature on every other line.
        std::vector<std::vector<const Json*>> unpaired;
        // Copies the lists, since the pairing removes entries and the originals must stay whole.
        for (std::size_t i = 1; i < group.size(); ++i)
            unpaired.push_back(attachedOf(*group[i]));
        for (const Json* child : firstAttached) {
            // Example: two equal lines, each with a deposit of quantity 1 and 15 cents, print one
            // deposit line with quantity 2 and 30 cents.
            const QString signature = attachedLineSignature(*child);
            std::vector<const Json*> members = {child};
            for (auto& others : unpaired) {
                const auto match = std::find_if(others.begin(), others.end(), [&](const Json* other) {
                    return attachedLineSignature(*other) == signature;
                });
                if (match != others.end()) {
                    members.push_back(*match);
                    // Each attached line is used once. If a line has two deposits with the same
                    // signature but quantities 1 and 2, the next search finds the other one and no
                    // quantity is counted twice.
                    others.erase(match);
                }
            }
            result.append(H::attachedReceiptLineLines(receiptLayoutSummedLine(members), width));
        }
    }
    return result;
}

std::optional<QString> receiptNumberShown(const Json& payload) {
    // The device number, receipt number and series go together to the shared formatter; when it
    // gives no value, the caller leaves out the "Bonnr:" line.
    const std::optional<QString> series = H::textMember(payload, "receiptSeries");
    return bonnummerWeergave(H::asIntOrNull(H::member(payload, "deviceNumber")),
                             H::asIntOrNull(H::member(payload, "receiptNumber")), series);
}

} // namespace

int readReceiptCharsPerLine(const Json& payload) {
    const Json* format = H::member(payload, "format");
    if (format == nullptr || !format->is_object())
        return kDefaultCharsPerLine;
    const Json* chars = H::member(*format, "charsPerLine");
    if (chars == nullptr || !chars->is_number_integer())
        return kDefaultCharsPerLine;
    const qint64 value = H::asInt(chars);
    // Accepts 17 to 63 characters. 16 and 64 fall back to 40, as does a width that is no integer,
    // such as 42.5 or "42". Values in between are used as given.
    return value > 16 && value < 64 ? static_cast<int>(value) : kDefaultCharsPerLine;
}

// Joins the cashier's name and the device label with " | ". With only one of them that part stands
// alone without a separator, and with neither there is no value and so no line.
std::optional<QString> receiptKassierRegel(const Json& payload) {
    QStringList parts;
    const Json* cashier = H::member(payload, "cashier");
    if (cashier != nullptr && cashier->is_object()) {
        const QString name = receiptThermalTextLayoutTrimmedText(*cashier, "displayName");
        if (!name.isEmpty())
            parts.append(name);
    }
    const QString label = receiptThermalTextLayoutTrimmedText(payload, "deviceLabel");
    if (!label.isEmpty())
        parts.append(label);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" | "));
}

QStringList buildReceiptReferenceTrailerLines(const Json& payload, const QString& fallbackReferenceId) {
    const Json* saleId = H::member(payload, "saleId");
    // The fallback applies to an absent or null sale id. A sale id that is an empty text is not
    // replaced and gives no trailer.
    QString reference = isPresent(saleId) ? H::valueText(saleId) : fallbackReferenceId;
    if (reference.isEmpty())
        return {};
    // Only the first 8 characters are printed: "abcdef1234" becomes "abcdef12". Shorter references
    // stay whole.
    if (reference.size() > 8)
        reference.truncate(8);
    const int width = readReceiptCharsPerLine(payload);
    return {dashLine(width), H::labelValueLine(QStringLiteral("Ref:"), reference, width)};
}

// The order of the appends is the order on paper. The reference trailer is not part of the result:
// the renderer adds it later, so that it can stand below the footer logo.
QStringList buildReceiptThermalTextLines(const Json& payload) {
    const Json* lines = H::member(payload, "lines");
    const Json* totals = H::member(payload, "totals");
    // Checked before anything is laid out, so an unusable payload gives an exception and not half
    // a receipt. An empty array of lines is accepted.
    if (lines == nullptr || !lines->is_array() || totals == nullptr || !totals->is_object())
        throw ReceiptPayloadStateError(
            QStringLiteral("print.invalid_payload: Missing lines/totals in receipt payload."));
    const int width = readReceiptCharsPerLine(payload);
    const auto labelValue = [width](const QString& label, const QString& value) {
        return H::labelValueLine(label, value, width);
    };

    QStringList out;

    const Json* header = H::member(payload, "header");
    if (header != nullptr && header->is_object()) {
        out.append(centeredHeaderBrandLines(H::member(*header, "brandLines"), width));
        for (const char* key : {"storeName", "locationName"}) {
            const QString text = receiptThermalTextLayoutTrimmedText(*header, key);
            if (!text.isEmpty())
                out.append(H::wrapCenter(text, width));
        }
    }
    out.append(dashLine(width));

    const Json* orderNumber = H::member(payload, "orderNumber");
    // The receipt number stands in when there is no order number. It may then appear twice, here
    // and in the "Bonnr:" line.
    const Json* orderSource = isPresent(orderNumber) ? orderNumber : H::member(payload, "receiptNumber");
    const std::optional<QString> pager = H::textMember(payload, "buzzerNumber");
    const bool hasPager = pager && !pager->isEmpty();
    // Either value is enough for the line; the other column then stays empty. Without both, the
    // markers are left out as well.
    if (isPresent(orderSource) || hasPager) {
        const QString left =
            isPresent(orderSource) ? QStringLiteral("ORDER: ") + H::valueText(orderSource) : QString();
        const QString right = hasPager ? QStringLiteral("PAGER: ") + *pager : QString();
        out.append(marker(kReceiptMarkerLargeOn));
        out.append(H::twoColumnLine(left, right, width));
        out.append(marker(kReceiptMarkerLargeOff));
    }

    const Json* createdAt = H::member(payload, "createdAt");
    // This line is printed even without a creation time; the formatter is then given no value and
    // decides what appears.
    out.append(labelValue(QStringLiteral("Datum/tijd:"),
                          H::formatReceiptDateTime(
                              isPresent(createdAt) ? std::optional(H::valueText(createdAt)) : std::nullopt)));
    if (const auto number = receiptNumberShown(payload))
        out.append(labelValue(QStringLiteral("Bonnr:"), *number));
    if (const auto kassier = receiptKassierRegel(payload))
        out.append(labelValue(QStringLiteral("Kassier:"), *kassier));

    const std::optional<QString> customerName = H::textMember(payload, "customerName");
    if (customerName && !customerName->isEmpty()) {
        out.append(QString());
        out.append(H::wrapCenter(*customerName, width));
        out.append(QString());
    }

    // The banner is judged and printed in trimmed form, so one of blanks alone adds no empty lines
    // or markers.
    const std::optional<QString> banner = H::textMember(payload, "proformaBanner");
    if (banner && !banner->trimmed().isEmpty()) {
        out.append(QString());
        out.append(marker(kReceiptMarkerLargeOn));
        out.append(H::wrapCenter(banner->trimmed(), width));
        out.append(marker(kReceiptMarkerLargeOff));
        out.append(QString());
    }

    const Json* table = H::member(payload, "table");
    if (table != nullptr && table->is_object()) {
        const Json* name = H::member(*table, "name");
        const Json* tableId = H::member(*table, "tableId");
        // The table's name is preferred, its id is the substitute, and a table object with neither
        // prints nothing.
        if (isPresent(name) || isPresent(tableId))
            out.append(labelValue(QStringLiteral("Tafel:"), H::valueText(isPresent(name) ? name : tableId)));
    }
    out.append(dashLine(width));

    out.append(saleLines(*lines, width));

    out.append(dashLine(width));
    // The total is taken from the payload and not added up from the printed lines, so merging
    // lines cannot change it.
    out.append(
        labelValue(QStringLiteral("Totaal:"), H::formatCurrency(H::asInt(H::member(*totals, "totalCents")))));

    const Json* taxes = H::member(payload, "taxes");
    if (taxes != nullptr && taxes->is_array() && !taxes->empty()) {
        out.append(dashLine(width));
        for (const Json& tax : *taxes) {
            if (!tax.is_object())
                continue;
            // The tax amounts are printed as supplied too; no tax is calculated here. The rate is
            // in basis points, so 2100 stands for 21%.
            out.append(compactTaxRateLine(H::asInt(H::member(tax, "baseCents")),
                                          H::asInt(H::member(tax, "taxRatePercentBasisPoints")),
                                          H::asInt(H::member(tax, "taxCents")), width));
        }
    }

    const Json* payments = H::member(payload, "payments");
    if (payments != nullptr && payments->is_array() && !payments->empty()) {
        out.append(dashLine(width));
        for (const Json& payment : *payments) {
            if (!payment.is_object())
                continue;
            out.append(labelValue(paymentMethodLabel(payment) + QLatin1Char(':'),
                                  H::formatCurrency(H::asInt(H::member(payment, "amountCents")))));
            // The terminal block follows directly below its own payment, which keeps the two
            // together when a sale has several payments.
            const QString reference =
                receiptThermalTextLayoutTrimmedText(payment, "providerExternalReferenceJson");
            if (!reference.isEmpty())
                out.append(providerReceiptLines(reference, width));
        }
    }

    const Json* settlement = H::member(payload, "settlement");
    if (settlement != nullptr && settlement->is_object()) {
        const auto cents = [&](const char* key) { return H::asInt(H::member(*settlement, key)); };
        // Change, tip and cashback are printed only when positive, so a zero or a missing amount
        // that reads as zero takes no paper.
        if (const qint64 change = cents("changeCents"); change > 0)
            out.append(labelValue(QStringLiteral("Wisselgeld:"), H::formatCurrency(change)));
        if (const qint64 tip = cents("tipCents"); tip > 0)
            out.append(labelValue(QStringLiteral("Fooi:"), H::formatCurrency(tip)));
        if (const qint64 cashback = cents("cashbackCents"); cashback > 0)
            out.append(labelValue(QStringLiteral("Cashback (niet-omzet):"), H::formatCurrency(cashback)));
        // Rounding can go either way, so both signs are printed. 2 cents gets an explicit plus in
        // front; for -2 cents nothing is added and the sign is left to the currency formatter.
        if (const qint64 rounding = cents("roundingCents"); rounding != 0)
            out.append(
                labelValue(QStringLiteral("Afronding:"),
                           (rounding > 0 ? QStringLiteral("+") : QString()) + H::formatCurrency(rounding)));
    }

    const Json* footer = H::member(payload, "footer");
    if (footer != nullptr && footer->is_object()) {
        const QStringList footerLines = centeredBrandLines(H::member(*footer, "brandLines"), width);
        // The blank line that separates the footer is added only when there is footer text to
        // follow it.
        if (!footerLines.isEmpty()) {
            out.append(QString());
            out.append(footerLines);
        }
    }
    return out;
}

} // namespace venquil
