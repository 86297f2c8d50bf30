/*
 * Reads what the cash journal needs around a sale: names of payment methods, sellers and tables,
 * and the payments with their terminal references. The name loaders return maps keyed by id, which
 * the caller passes on to the payment functions or looks up itself. Payments can be read for one
 * sale or for a whole list; both ways end in pairCashJournalPayments, so a sale shows the same
 * references in either case. That pairing works on rows already read and does not touch the
 * database.
 */
#include "app/pos_shell/cash_journal/cash_journal_loaders.h"

#include "app/pos_shell/cash_journal/cash_journal_lines.h"
#include "core/database/app_database.h"
#include "core/database/schema/floor_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/sales/order_entries.h"
#include "core/domain/sales/sale_entries.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_document_repository.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace cash_journal_loaders_detail {

// The method a completed attempt is booked under on the sale: its payment method id, else its method.
QString cashJournalAttemptMethodKey(const PaymentAttemptEntry& attempt) {
    // An empty id counts as absent, so the method name then has to match the payment's method id.
    return attempt.paymentMethodId && !attempt.paymentMethodId->isEmpty() ? *attempt.paymentMethodId
                                                                          : attempt.method;
}

std::optional<QString> cashJournalAttemptReference(const PaymentAttemptEntry& attempt) {
    if (!attempt.externalReference || attempt.externalReference->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return attempt.externalReference;
}

} // namespace cash_journal_loaders_detail

QHash<QString, QString> loadCashJournalPaymentNames(AppDatabase& database, const QString& tenantId,
                                                    const QString& locationId) {
    QHash<QString, QString> names;
    // Inactive and deleted methods are included so that an older payment still shows the name of
    // its method.
    for (const PaymentMethodEntry& method : PaymentMethodRepository(database).listAll(true)) {
        if (method.tenantId != tenantId) {
            continue;
        }
        // A method without a location, stored as null or as empty text, applies to every location
        // of the tenant.
        if (method.locationId && !method.locationId->isEmpty() && *method.locationId != locationId) {
            continue;
        }
        names.insert(method.id, method.name);
    }
    return names;
}

QHash<QString, QString> loadCashJournalSellerNames(AppDatabase& database, const QString& tenantId,
                                                   const QString& locationId) {
    QHash<QString, QString> names;
    // Absent locations occur as NULL and as empty text, and SQL does not treat these as equal, so
    // both are tested. The values bind to the question marks in order: tenant first, then
    // location.
    const std::vector<schema::LocalUser> users =
        schema::localUsersTable().select(database.connection(),
                                         "WHERE \"tenant_id\" = ? AND (\"location_id\" IS NULL OR "
                                         "\"location_id\" = '' OR \"location_id\" = ?)",
                                         tenantId, locationId);
    for (const schema::LocalUser& user : users) {
        names.insert(user.id, user.displayName);
    }
    return names;
}

QHash<QString, QString> loadCashJournalTableNames(AppDatabase& database, const QString& tenantId,
                                                  const QString& locationId) {
    QHash<QString, QString> names;
    // Unlike users and payment methods, a floor table must carry exactly this location; one
    // without a location is not returned.
    const std::vector<schema::FloorTable> tables = schema::floorTablesTable().select(
        database.connection(), "WHERE \"tenant_id\" = ? AND \"location_id\" = ?", tenantId, locationId);
    for (const schema::FloorTable& table : tables) {
        names.insert(table.id, table.name);
    }
    return names;
}

std::optional<QString> receiptDocumentTableName(const QString& payloadJson) {
    // With exceptions switched off, malformed text yields a discarded value instead of a throw, so
    // one bad receipt does not stop the whole list.
    const nlohmann::json payload = nlohmann::json::parse(payloadJson.toStdString(), nullptr, false);
    if (payload.is_discarded() || !payload.is_object())
        return std::nullopt;
    const auto table = payload.find("table");
    if (table == payload.end() || !table->is_object())
        return std::nullopt;
    const auto name = table->find("name");
    // The type check comes before get, which throws on anything but a string. {"table":{"name":"
    // 12 "}} gives "12", while a numeric 12 gives none.
    if (name == table->end() || !name->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(name->get<std::string>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QHash<QString, QString> loadCashJournalSaleTableNames(AppDatabase& database,
                                                      const std::vector<SaleEntry>& sales) {
    QHash<QString, QString> names;
    PrintDocumentRepository documents(database);
    OrderFoundationRepository orders(database);
    // Loaded at the first sale that needs it, and not at all when the receipts name every table.
    // It is read for that sale's tenant and location and reused for the rest, so the sales passed
    // in must share both.
    std::optional<QHash<QString, QString>> floorNames;
    for (const SaleEntry& sale : sales) {
        if (!sale.orderTypeSnapshot || sale.orderTypeSnapshot->trimmed() != QLatin1String("table"))
            continue;
        // The receipt goes first because it keeps the name from when it was made, while the floor
        // table may have been renamed since. A receipt without a usable name falls through to the
        // order.
        const std::optional<PrintDocumentEntry> receipt =
            documents.findLatestByReferenceIdAndType(QStringLiteral("receipt"), sale.id);
        if (receipt) {
            if (const std::optional<QString> name = receiptDocumentTableName(receipt->payloadJson)) {
                names.insert(sale.id, *name);
                continue;
            }
        }
        const std::optional<OrderFoundationEntry> order = orders.findById(sale.orderId);
        // Without an order or a table id the sale gets no entry, so callers must expect missing
        // ids in the result.
        if (!order || !order->tableId)
            continue;
        if (!floorNames)
            floorNames = loadCashJournalTableNames(database, sale.tenantId, sale.locationId);
        const auto found = floorNames->constFind(*order->tableId);
        if (found != floorNames->constEnd() && !found->trimmed().isEmpty())
            names.insert(sale.id, found->trimmed());
    }
    return names;
}

QList<PosCashJournalPaymentView> loadCashJournalPayments(AppDatabase& database, const QString& saleId,
                                                         const QHash<QString, QString>& paymentNames) {
    const std::vector<SalePaymentEntry> payments = SalesRepository(database).listSalePayments(saleId);
    // Only completed attempts are read, so a failed one cannot lend its reference to a payment.
    const std::vector<PaymentAttemptEntry> attempts =
        PaymentAttemptRepository(database).listBySaleIdAndStatus(saleId, QStringLiteral("completed"));
    return pairCashJournalPayments(payments, attempts, paymentNames);
}

CashJournalPaymentRows loadCashJournalPaymentRows(AppDatabase& database,
                                                  const std::vector<QString>& saleIds) {
    CashJournalPaymentRows rows;
    // Two queries serve the whole list, instead of two for each sale.
    rows.payments = SalesRepository(database).listSalePaymentsOfSales(saleIds);
    rows.attempts =
        PaymentAttemptRepository(database).listBySaleIdsAndStatus(saleIds, QStringLiteral("completed"));
    return rows;
}

QList<PosCashJournalPaymentView>
CashJournalPaymentRows::paymentsOf(const QString& saleId, const QHash<QString, QString>& paymentNames) const {
    // Named empty vectors let both sides of the conditionals below be references; a temporary
    // there would force a copy of the stored rows. A sale without rows thus gives an empty list.
    static const std::vector<SalePaymentEntry> noPayments;
    static const std::vector<PaymentAttemptEntry> noAttempts;
    const auto paid = payments.find(saleId);
    const auto tried = attempts.find(saleId);
    return pairCashJournalPayments(paid == payments.end() ? noPayments : paid->second,
                                   tried == attempts.end() ? noAttempts : tried->second, paymentNames);
}

QList<PosCashJournalPaymentView> pairCashJournalPayments(const std::vector<SalePaymentEntry>& payments,
                                                         const std::vector<PaymentAttemptEntry>& attempts,
                                                         const QHash<QString, QString>& paymentNames) {
    using namespace cash_journal_loaders_detail;
    // Both vectors run parallel to their input: used marks attempts already taken, and
    // pairedAttempt holds an index into attempts for each payment.
    std::vector<bool> used(attempts.size(), false);
    std::vector<std::optional<size_t>> pairedAttempt(payments.size());

    // First every payment with the oldest unused attempt of its amount and method, so an earlier payment
    // cannot take the attempt a later one of another method made.
    for (size_t p = 0; p < payments.size(); ++p) {
        for (size_t a = 0; a < attempts.size(); ++a) {
            // With payments of 1000 by "card" and 1000 by "voucher", and attempts of 1000 by
            // "voucher" and then "card", the first payment skips the first attempt and takes the
            // second. Matching on amount alone would swap the references.
            if (!used[a] && attempts[a].amountCents == payments[p].amountCents &&
                cashJournalAttemptMethodKey(attempts[a]) == payments[p].paymentMethodId) {
                used[a] = true;
                pairedAttempt[p] = a;
                break;
            }
        }
    }
    // Then a payment still alone takes an attempt of its amount only when exactly one is left.
    for (size_t p = 0; p < payments.size(); ++p) {
        if (pairedAttempt[p]) {
            continue;
        }
        std::optional<size_t> candidate;
        bool ambiguous = false;
        for (size_t a = 0; a < attempts.size(); ++a) {
            if (!used[a] && attempts[a].amountCents == payments[p].amountCents) {
                // A second match makes the choice ambiguous and ends the search. With one attempt
                // of 1000 left, a lone payment of 1000 takes it whatever its method; with two left
                // it takes neither, and both stay unused.
                ambiguous = candidate.has_value();
                candidate = a;
                if (ambiguous) {
                    break;
                }
            }
        }
        if (candidate && !ambiguous) {
            used[*candidate] = true;
            pairedAttempt[p] = candidate;
        }
    }

    QList<PosCashJournalPaymentView> views;
    views.reserve(static_cast<qsizetype>(payments.size()));
    // Every payment gets a view in its input order, paired or not; an attempt that matched no
    // payment is not shown.
    for (size_t p = 0; p < payments.size(); ++p) {
        const SalePaymentEntry& payment = payments[p];
        PosCashJournalPaymentView view;
        view.paymentMethodId = payment.paymentMethodId;
        view.displayName = cashJournalPaymentDisplayName(payment.paymentMethodId, paymentNames);
        view.amountCents = payment.amountCents;
        if (pairedAttempt[p]) {
            view.terminalReference = cashJournalAttemptReference(attempts[*pairedAttempt[p]]);
        }
        views.append(view);
    }
    return views;
}

} // namespace venquil
