// The receipt number texts of the cash journal's views and the network sales.

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"

namespace venquil {

namespace pos_shell_sale_views_detail {

// One helper for the three views, so that each picks its receipt number by the same precedence.
std::optional<QString> bonnummerTekst(const std::optional<QString>& text,
                                      const std::optional<qint64>& number) {
    // Tests presence, not content: a present but empty text is returned too and hides the number.
    if (text) {
        return text;
    }
    // A stored 0 counts as a number and becomes "0"; number 1042 without a text gives "1042".
    if (number) {
        return QString::number(*number);
    }
    return std::nullopt;
}

} // namespace pos_shell_sale_views_detail

std::optional<QString> PosCashJournalSaleView::bonnummer() const {
    return pos_shell_sale_views_detail::bonnummerTekst(receiptNumberText, receiptNumber);
}

std::optional<QString> PosCashJournalSaleDetailView::bonnummer() const {
    return pos_shell_sale_views_detail::bonnummerTekst(receiptNumberText, receiptNumber);
}

std::optional<QString> PosNetworkSaleView::bonnummer() const {
    return pos_shell_sale_views_detail::bonnummerTekst(receiptNumberText, receiptNumber);
}

} // namespace venquil
