#pragma once

// The payment attempts a checkout covers. A bill on a table can hold several orders: its checkout counts
// the attempts of the order on the screen and those of the bill's other orders that no sale has taken yet.

#include "app/pos_shell/pos_shell_views.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace venquil {

class AppDatabase;

// Inside a database job. The attempts of `orderId` and the attempts without a sale of every other order in
// `otherBillOrderIds` (`orderId` itself there is ignored), oldest first; equal times keep that order.
QList<PosPaymentAttemptView> loadCheckoutBillAttempts(AppDatabase& database, const QString& orderId,
                                                      const QStringList& otherBillOrderIds);

} // namespace venquil
