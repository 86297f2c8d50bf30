/*
 * Signals each set after storing the id, even an unchanged one.
 */
#include "app/pos_shell/catalogue/pos_price_context_notifier.h"

namespace venquil {

void PosPriceContextNotifier::setPriceListId(const std::optional<QString>& id) {
    _activePriceListId = id;
    Q_EMIT changed();
}

} // namespace venquil
