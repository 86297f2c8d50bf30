/*
 * Merges the order lines of a sale into the lines shown on the receipt and formats their amounts
 * and captions. Child lines are first gathered under their parent; each top-level line then gets a
 * key from its own fields and from two fingerprints of its children, and lines with equal keys
 * form one group. Each group is summed into a single receipt line that keeps the ids and children
 * of all its members. The lines passed in are not changed, and the receipt follows the order in
 * which the groups first appear.
 */
#include "app/pos_shell/receipt_line_consolidation.h"

#include "core/domain/sales/tax_amount_math.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace venquil {

namespace receipt_line_consolidation_detail {

// Two top-level lines are one bill line exactly when these twelve parts are equal (absent equals absent).
struct ReceiptMergeKey {
    // Starts with "pid:" for a product id or "legacy:" for a normalised name, so a name can never
    // be taken for an id.
    QString anchor;
    qint64 unitPriceCents = 0;
    std::optional<QString> taxRateId;
    std::optional<QString> revenueGroupId;
    std::optional<QString> reasonCode;
    std::optional<QString> reasonText;
    QString lineType;
    std::optional<QString> appliedProductPriceId;
    std::optional<QString> appliedPriceType;
    std::optional<qint64> priceDeltaCents;
    // The two fingerprints stand for the children, so equal products with different options or
    // notes stay on separate lines.
    QString modifierFingerprint;
    QString attachmentFingerprint;

    // Compares every field, so a new field counts at once. It should be added to qHash as well;
    // left out there, it only causes more collisions, not wrong merges.
    bool operator==(const ReceiptMergeKey&) const = default;
};

// The running seed is mixed into each step, so the order of the fields matters and swapping two
// values generally gives another hash.
size_t combineMergeHash(size_t seed, size_t value) {
    return seed ^ (value + 0x9e3779b9U + (seed << 6) + (seed >> 2));
}

// Absent gives 0. A present value is mixed with 1, so even one that hashes to 0 differs from an
// absent one.
template <typename T> size_t mergeHashOf(const std::optional<T>& value, size_t seed) {
    return value ? combineMergeHash(1, ::qHash(*value, seed)) : 0;
}

// Stands in the namespace of the key so that QHash finds it by argument-dependent lookup. The
// calls inside need the leading "::" because this function hides the overloads of Qt.
size_t qHash(const ReceiptMergeKey& key, size_t seed = 0) {
    size_t h = seed;
    h = combineMergeHash(h, ::qHash(key.anchor, seed));
    h = combineMergeHash(h, ::qHash(key.unitPriceCents, seed));
    h = combineMergeHash(h, mergeHashOf(key.taxRateId, seed));
    h = combineMergeHash(h, mergeHashOf(key.revenueGroupId, seed));
    h = combineMergeHash(h, mergeHashOf(key.reasonCode, seed));
    h = combineMergeHash(h, mergeHashOf(key.reasonText, seed));
    h = combineMergeHash(h, ::qHash(key.lineType, seed));
    h = combineMergeHash(h, mergeHashOf(key.appliedProductPriceId, seed));
    h = combineMergeHash(h, mergeHashOf(key.appliedPriceType, seed));
    h = combineMergeHash(h, mergeHashOf(key.priceDeltaCents, seed));
    h = combineMergeHash(h, ::qHash(key.modifierFingerprint, seed));
    h = combineMergeHash(h, ::qHash(key.attachmentFingerprint, seed));
    return h;
}

// Splits the children between the two fingerprints: each child counts in exactly one of them.
bool isOptionLikeChild(const PosOrderLineView& line) {
    return line.lineType == QLatin1String("modifier") || line.lineType == QLatin1String("deposit");
}

// A blank product id counts as no product, and the line is then recognised by its name.
bool hasProductAnchor(const PosOrderLineView& line) {
    return line.productId && !line.productId->trimmed().isEmpty();
}

// Makes absent and empty text equal within a fingerprint, whereas the optional fields of
// ReceiptMergeKey keep them apart.
QString textOrEmpty(const std::optional<QString>& text) {
    return text.value_or(QString());
}

// Sorting makes the result independent of the order of the children. Repeats stay in, so a line
// with the same option twice does not match a line that has it once.
QString sortedAndJoined(QStringList entries) {
    std::sort(entries.begin(), entries.end());
    return entries.join(QLatin1Char('\n'));
}

// Halves move away from zero: 2.5 becomes 3 and -2.5 becomes -3.
qint64 roundHalfAwayFromZero(double value) {
    return static_cast<qint64>(std::llround(value));
}

} // namespace receipt_line_consolidation_detail

// Lets names that differ only in case or spacing match: "  Extra   Kaas " becomes "extra kaas".
QString posMergeNormalizePromptAnchor(const QString& text) {
    using namespace receipt_line_consolidation_detail;
    // simplified() trims and turns every run of white space into one blank.
    return text.toLower().simplified();
}

// The one source of line amounts in this code: the group totals and the discount caption both use
// it, so they cannot disagree.
qint64 posReceiptLineGrossCents(const PosOrderLineView& line) {
    using namespace receipt_line_consolidation_detail;
    return TaxAmountMath::grossPayableCentsForCatalogBackedLine(
        line.unitPriceCents, line.totalCents, line.taxRatePercentBasisPoints, line.quantity);
}

// A modifier for product p1 at 50 cents with nothing else set gives
// "modifier|pid:p1|unit:50|delta:|ap:|at:|tr:|rg:". The labels keep an empty field recognisable,
// so a value cannot pass for its neighbour.
QString posModifierStructureFingerprintForMerge(const QList<PosOrderLineView>& children) {
    using namespace receipt_line_consolidation_detail;
    QStringList entries;
    for (const PosOrderLineView& child : children) {
        if (!isOptionLikeChild(child))
            continue;
        const QString anchor = hasProductAnchor(child)
                                   ? QStringLiteral("pid:") + *child.productId
                                   : QStringLiteral("prompt:") + posMergeNormalizePromptAnchor(child.name);
        // An absent delta becomes empty text and so differs from a delta of 0.
        const QString delta = child.priceDeltaCents ? QString::number(*child.priceDeltaCents) : QString();
        entries.append(QStringList{child.lineType, anchor,
                                   QStringLiteral("unit:") + QString::number(child.unitPriceCents),
                                   QStringLiteral("delta:") + delta,
                                   QStringLiteral("ap:") + textOrEmpty(child.appliedProductPriceId),
                                   QStringLiteral("at:") + textOrEmpty(child.appliedPriceType),
                                   QStringLiteral("tr:") + textOrEmpty(child.taxRateId),
                                   QStringLiteral("rg:") + textOrEmpty(child.revenueGroupId)}
                           .join(QLatin1Char('|')));
    }
    return sortedAndJoined(entries);
}

// Covers the remaining children, such as notes and discounts. The total and the name count here,
// so two equal products with different notes are not merged.
QString posNonModifierAttachmentFingerprintForMerge(const QList<PosOrderLineView>& children) {
    using namespace receipt_line_consolidation_detail;
    QStringList entries;
    for (const PosOrderLineView& child : children) {
        if (isOptionLikeChild(child))
            continue;
        // The reason of a child is normalised before comparison, while the reason of the top-level
        // line itself goes into the key exactly as stored.
        const QString reasonText =
            child.reasonText ? posMergeNormalizePromptAnchor(*child.reasonText) : QString();
        entries.append(QStringList{child.lineType, QStringLiteral("pid:") + textOrEmpty(child.productId),
                                   QStringLiteral("unit:") + QString::number(child.unitPriceCents),
                                   QStringLiteral("tot:") + QString::number(child.totalCents),
                                   QStringLiteral("rc:") + textOrEmpty(child.reasonCode),
                                   QStringLiteral("rt:") + reasonText,
                                   QStringLiteral("n:") + posMergeNormalizePromptAnchor(child.name)}
                           .join(QLatin1Char('|')));
    }
    return sortedAndJoined(entries);
}

QList<PosReceiptLineView> consolidatePosReceiptLines(const QList<PosOrderLineView>& lines) {
    using namespace receipt_line_consolidation_detail;
    if (lines.isEmpty())
        return {};

    // Children by parent, each list in ascending id order.
    QHash<QString, QList<PosOrderLineView>> childrenByParent;
    // A separate pass over all lines, so a child may come before its parent in the list.
    for (const PosOrderLineView& line : lines) {
        if (line.parentOrderLineId)
            childrenByParent[*line.parentOrderLineId].append(line);
    }
    for (QList<PosOrderLineView>& children : childrenByParent)
        std::stable_sort(children.begin(), children.end(),
                         [](const PosOrderLineView& a, const PosOrderLineView& b) { return a.id < b.id; });

    // Groups of top-level lines, in the order they were opened; a group holds indexes into lines.
    std::vector<std::vector<qsizetype>> groups;
    QHash<ReceiptMergeKey, std::size_t> groupByKey;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PosOrderLineView& line = lines[i];
        if (line.parentOrderLineId)
            continue;
        // A line without children gets an empty list and two empty fingerprints, so plain lines
        // can match each other.
        const QList<PosOrderLineView> children = childrenByParent.value(line.id);
        ReceiptMergeKey key;
        key.anchor = hasProductAnchor(line)
                         ? QStringLiteral("pid:") + *line.productId
                         : QStringLiteral("legacy:") + posMergeNormalizePromptAnchor(line.name);
        key.unitPriceCents = line.unitPriceCents;
        key.taxRateId = line.taxRateId;
        key.revenueGroupId = line.revenueGroupId;
        key.reasonCode = line.reasonCode;
        key.reasonText = line.reasonText;
        key.lineType = line.lineType;
        key.appliedProductPriceId = line.appliedProductPriceId;
        key.appliedPriceType = line.appliedPriceType;
        key.priceDeltaCents = line.priceDeltaCents;
        key.modifierFingerprint = posModifierStructureFingerprintForMerge(children);
        key.attachmentFingerprint = posNonModifierAttachmentFingerprintForMerge(children);
        // The hash holds only positions in groups, which stay valid while that vector grows. Its
        // own unpredictable order never reaches the receipt.
        const auto found = groupByKey.constFind(key);
        if (found == groupByKey.cend()) {
            // The size before the push is the position the new group will get, so these two
            // statements cannot change places.
            groupByKey.insert(key, groups.size());
            groups.push_back({i});
        } else {
            groups[*found].push_back(i);
        }
    }

    QList<PosReceiptLineView> result;
    result.reserve(static_cast<qsizetype>(groups.size()));
    for (const std::vector<qsizetype>& group : groups) {
        // Every group was opened with one line, so front() exists. That line supplies the name
        // shown when members differ in spelling.
        const PosOrderLineView& first = lines[group.front()];
        PosReceiptLineView view;
        view.name = first.name;
        view.lineType = first.lineType;
        view.isWeightLine = first.isWeightLine;
        double quantity = 0.0;
        qint64 total = 0;
        for (const qsizetype index : group) {
            const PosOrderLineView& line = lines[index];
            view.lineIds.append(line.id);
            quantity += line.quantity;
            total += posReceiptLineGrossCents(line);
            for (const PosOrderLineView& child : childrenByParent.value(line.id)) {
                // The amounts of the children are part of the total, and so of the unit price
                // below. Two coffees of 250 cents, each with a 50 cent option, give a total of
                // 600, quantity 2 and unit price 300.
                total += posReceiptLineGrossCents(child);
                view.children.append(child);
            }
        }
        // A line that was not merged keeps its own id; lines a and b together become "a|b".
        view.id = view.lineIds.join(QLatin1Char('|'));
        view.quantity = quantity;
        view.totalCents = total;
        // Rounded for display: 1000 cents over quantity 3 gives 333, and 3 times 333 is not 1000,
        // so totalCents remains the amount to count with. A quantity of zero or less takes the
        // price of the first line and avoids the division.
        view.unitPriceCents = quantity > 0 ? roundHalfAwayFromZero(static_cast<double>(total) / quantity)
                                           : first.unitPriceCents;
        result.append(view);
    }
    return result;
}

QString posFormatEuroNlSignedCents(qint64 cents) {
    using namespace receipt_line_consolidation_detail;
    // The sign is taken off first, because the remainder of a negative number is negative too and
    // would put a second minus in the cents. -1205 becomes "-€ 12,05" and 5 becomes "€ 0,05".
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1€ %2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// Types without a rule of their own show their plain name.
QString posReceiptChildCaptionForUi(const PosOrderLineView& line) {
    using namespace receipt_line_consolidation_detail;
    const QString& type = line.lineType;
    if (type == QLatin1String("note")) {
        const QString name = line.name.trimmed();
        return name.isEmpty() ? QStringLiteral("Opmerking") : QStringLiteral("Opmerking: ") + name;
    }
    // Shows the amount in place of the line's name, with its sign: -150 cents gives "Korting -€
    // 1,50".
    if (type == QLatin1String("discount"))
        return QStringLiteral("Korting ") + posFormatEuroNlSignedCents(posReceiptLineGrossCents(line));
    if (type == QLatin1String("representation") || type == QLatin1String("own_use") ||
        type == QLatin1String("waste")) {
        // A reason of only blanks counts as none, so no loose dash follows the name.
        const QString reason = line.reasonText.value_or(QString()).trimmed();
        return reason.isEmpty() ? line.name : line.name + QStringLiteral(" — ") + reason;
    }
    return line.name;
}

} // namespace venquil
