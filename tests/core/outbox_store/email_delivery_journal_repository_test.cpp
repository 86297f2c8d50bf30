/*
 * Checks that the journal of sent mails keeps one row per mail id, with the latest state replacing
 * the earlier one. Tests start from a pending entry, write it through upsert, then read the table
 * directly and compare it with rows built by rowFrom(). Reading past the repository shows what was
 * really stored, including NULLs.
 */
#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/repositories/journals/email_delivery_journal_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace email_delivery_journal_repository_test {

using schema::EmailDeliveryJournalData;
using venquil::testing::TempAppDatabase;

namespace {

// A whole second, so there is no fraction to lose in storage.
QDateTime baseTime() {
    return QDateTime::fromSecsSinceEpoch(1'760'000'000);
}

EmailDeliveryJournalEntry pendingReceiptMail() {
    EmailDeliveryJournalEntry e;
    e.id = QStringLiteral("mail-1");
    e.provider = QStringLiteral("api_core");
    e.purpose = QStringLiteral("customer_receipt_email");
    e.referenceId = QStringLiteral("sale-1");
    e.printDocumentId = QStringLiteral("doc-1");
    e.toAddress = QStringLiteral("gast@example.nl");
    e.subject = QStringLiteral("Venquil kassabon (queued)");
    e.status = QStringLiteral("pending");
    e.attempts = 0;
    e.createdAt = baseTime();
    e.updatedAt = baseTime();
    return e;
}

// The values are matched by position, so their order here must follow the members of the row type.
// Many share a type, and two swapped texts would still compile.
EmailDeliveryJournalData rowFrom(const EmailDeliveryJournalEntry& e) {
    return {e.id,     e.provider, e.purpose,   e.referenceId,       e.printDocumentId, e.toAddress, e.subject,
            e.status, e.attempts, e.lastError, e.externalMessageId, e.createdAt,       e.updatedAt};
}

// Sorted by id, so "mail-1" comes before "mail-2" whatever the order of insertion.
std::vector<EmailDeliveryJournalData> allRows(TempAppDatabase& db) {
    return db.run([](AppDatabase& d) {
        return schema::emailDeliveryJournalTable().select(d.connection(), "ORDER BY id");
    });
}

void upsert(TempAppDatabase& db, const EmailDeliveryJournalEntry& entry) {
    db.run([&](AppDatabase& d) { EmailDeliveryJournalRepository(d).upsert(entry); });
}

} // namespace

TEST(OutboxStoreEmailJournalTest, OutcomeReplacesThePendingRowWhole) {
    auto sent = pendingReceiptMail();
    sent.status = QStringLiteral("sent");
    sent.attempts = 1;
    sent.externalMessageId = QStringLiteral("msg-42");
    auto failedWithoutDocument = pendingReceiptMail();
    failedWithoutDocument.printDocumentId.reset();
    failedWithoutDocument.status = QStringLiteral("failed");
    failedWithoutDocument.attempts = 1;
    failedWithoutDocument.lastError =
        QStringLiteral("email.config_missing: zet VENQUIL_API_CORE_BASE_URL; Postmark "
                       "alleen op server.");
    // The first outcome has no error text and the second no message id or document.
    for (const auto& outcome : {sent, failedWithoutDocument}) {
        SCOPED_TRACE(outcome.status.toStdString());
        TempAppDatabase db;
        auto first = pendingReceiptMail();
        // Values that the outcome does not carry. A merge that skipped absent fields would leave
        // them in the row, so they must be overwritten with NULL.
        first.lastError = QStringLiteral("left over");
        first.externalMessageId = QStringLiteral("stale");
        upsert(db, first);
        upsert(db, outcome);
        EXPECT_EQ(allRows(db), std::vector<EmailDeliveryJournalData>{rowFrom(outcome)});
    }
}

TEST(OutboxStoreEmailJournalTest, AbsentOptionalsAreStoredAsNull) {
    TempAppDatabase db;
    auto report = pendingReceiptMail();
    report.id = QStringLiteral("mail-2");
    report.purpose = QStringLiteral("report_email");
    report.referenceId = QStringLiteral("report-7");
    report.printDocumentId.reset();
    report.toAddress = QStringLiteral("(server default)");
    report.subject = QStringLiteral("Venquil rapportmail (queued)");
    upsert(db, pendingReceiptMail());
    upsert(db, report);
    // Gives 1 only if all three columns are really NULL; an empty string in one of them would make
    // it 0.
    const auto nulls = db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>(
            "SELECT count(*) FROM email_delivery_journal WHERE id = ? AND print_document_id IS NULL AND "
            "last_error IS NULL AND external_message_id IS NULL",
            QStringLiteral("mail-2"));
    });
    EXPECT_EQ(nulls, 1);
    EXPECT_EQ(allRows(db),
              (std::vector<EmailDeliveryJournalData>{rowFrom(pendingReceiptMail()), rowFrom(report)}));
}

TEST(OutboxStoreEmailJournalTest, InvalidTimesAreRefused) {
    // Takes the creation time and the update time in turn, since a single invalid one is enough to
    // refuse the entry.
    for (bool created : {true, false}) {
        TempAppDatabase db;
        auto e = pendingReceiptMail();
        (created ? e.createdAt : e.updatedAt) = QDateTime();
        EXPECT_THROW(upsert(db, e), std::invalid_argument);
        // The entry is refused as a whole, without a partly filled row.
        EXPECT_TRUE(allRows(db).empty());
    }
}

} // namespace email_delivery_journal_repository_test
