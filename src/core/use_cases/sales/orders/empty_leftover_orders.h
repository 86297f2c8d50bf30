#pragma once

// Orders a close of an earlier run left open without a single line: a product tap had written the order
// and the close came before its line.

#include <QDateTime>
#include <QString>

namespace venquil {

class AppDatabase;

// Inside a database job, at start. Cancels (status "cancelled", its locks released) every order created
// before `before` that is nothing but an empty leftover: open, a direct sale with no table, no line ever
// written (none removed either), no customer, invoice, service mode, printed bill or outside origin, no
// payment and no sale, and no lock of another device. Table, parked, online and customer orders stay, as
// does any bill an operator did something with. One transaction; the number cancelled.
int cancelEmptyLeftoverOrders(AppDatabase& database, const QString& deviceId, const QDateTime& before);

} // namespace venquil
