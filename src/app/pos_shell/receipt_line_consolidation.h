#pragma once

// The bill as the screens show it: stored order lines grouped into bill lines. The same article tapped three
// times is stored as three product lines but shown as one line of quantity 3, as long as the lines agree on
// product, price, VAT, revenue group, reason, price list and on their options and attachments. Pure: no
// store, no clock, no state.

#include "app/pos_shell/pos_shell_views.h"

#include <QList>
#include <QString>

namespace venquil {

// The bill lines of a bill's order lines (given oldest first), in the order their oldest line stood.
QList<PosReceiptLineView> consolidatePosReceiptLines(const QList<PosOrderLineView>& lines);

// The options ("modifier" and "deposit" children) of a product line as one text: equal when the options are
// the same whatever order they were added in and whatever their quantities.
QString posModifierStructureFingerprintForMerge(const QList<PosOrderLineView>& children);

// The other children (notes, discounts, reason lines) of a product line as one text; a line with a note or
// a discount never merges with one without, two discounts only when their amounts are equal.
QString posNonModifierAttachmentFingerprintForMerge(const QList<PosOrderLineView>& children);

// Trimmed, lower case, every run of white space made one blank. The thermal receipt layout merges its
// printed lines with the same normalisation.
QString posMergeNormalizePromptAnchor(const QString& text);

// The caption under which a child line is shown below its bill line.
QString posReceiptChildCaptionForUi(const PosOrderLineView& line);

// What the customer pays for one line, VAT included (net-priced lines get their VAT added).
qint64 posReceiptLineGrossCents(const PosOrderLineView& line);

// "€ 1234,56", with "-" in front of a negative amount: "-€ 2,50".
QString posFormatEuroNlSignedCents(qint64 cents);

} // namespace venquil
