#pragma once

// The reads the cash journal and the receipt report to the main register share. Synchronous: call them
// inside a register database job. Read errors are thrown to the caller.

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"
#include "core/domain/sales/order_entries.h"
#include "core/domain/sales/sale_entries.h"

#include <QHash>
#include <QList>
#include <QString>

#include <unordered_map>
#include <vector>

namespace venquil {

class AppDatabase;

// Payment method id → name: every method of the tenant whose location is this one or none, inactive and
// deleted methods included.
QHash<QString, QString> loadCashJournalPaymentNames(AppDatabase& database, const QString& tenantId,
                                                    const QString& locationId);

// User id → display name: every local user of the tenant whose location is this one or none.
QHash<QString, QString> loadCashJournalSellerNames(AppDatabase& database, const QString& tenantId,
                                                   const QString& locationId);

// Table id → name: every floor table of the tenant and location.
QHash<QString, QString> loadCashJournalTableNames(AppDatabase& database, const QString& tenantId,
                                                  const QString& locationId);

// The table a receipt document names ("table": {"name": …}), trimmed; none when it names none or is no
// JSON object.
std::optional<QString> receiptDocumentTableName(const QString& payloadJson);

// Sale id → the table as its receipt names it, for the table sales among them: from the sale's latest
// receipt document, else the current name of its order's floor table. Other sales are not listed.
QHash<QString, QString> loadCashJournalSaleTableNames(AppDatabase& database,
                                                      const std::vector<SaleEntry>& sales);

// The payments of a sale, oldest first, each with its display name and the terminal reference of the
// completed attempt that made it (see pairCashJournalPayments).
QList<PosCashJournalPaymentView> loadCashJournalPayments(AppDatabase& database, const QString& saleId,
                                                         const QHash<QString, QString>& paymentNames);

// The payments and completed attempts of many sales, each read in one query (a list's worth of ids).
struct CashJournalPaymentRows {
    std::unordered_map<QString, std::vector<SalePaymentEntry>> payments;
    std::unordered_map<QString, std::vector<PaymentAttemptEntry>> attempts;

    // As loadCashJournalPayments for one of the sales.
    QList<PosCashJournalPaymentView> paymentsOf(const QString& saleId,
                                                const QHash<QString, QString>& paymentNames) const;
};
CashJournalPaymentRows loadCashJournalPaymentRows(AppDatabase& database, const std::vector<QString>& saleIds);

// Pairs each payment (oldest first) with at most one completed attempt (oldest first); an attempt is used
// once. A payment takes the oldest unused attempt of the same amount and the same method (the attempt's
// payment method id, else its method name, as the sale stores it); failing that, the one unused attempt of
// the same amount when exactly one is left. The reference is the attempt's external reference as stored,
// none when blank.
QList<PosCashJournalPaymentView> pairCashJournalPayments(const std::vector<SalePaymentEntry>& payments,
                                                         const std::vector<PaymentAttemptEntry>& attempts,
                                                         const QHash<QString, QString>& paymentNames);

} // namespace venquil
