#include "app/kds/kds_order_card.h"

namespace venquil {

QVariantMap kdsOrderCardView(const KdsOrderCardInputs& inputs) {
    QVariantMap view;
    view.insert(QStringLiteral("orderId"), inputs.order.kitchenOrderId);
    return view;
}

} // namespace venquil
