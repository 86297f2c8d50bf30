// The report and receipt e-mails handed to a fake customer API on loopback: the delivery journal row of
// each outcome (201, 422, 500, time-out, no configuration, no portal link), the request each sends and the
// failures before any row is written.

#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/receipts/queue_email_receipt.h"
#include "app/reporting/queue_report_email.h"
#include "core/domain/print_entries.h"
#include "core/email/email_delivery_journal.h"
#include "core/repositories/journals/report_journal_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "services/email/api_core_email_delivery_provider.h"
#include "services/runtime/task_outcome.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace queue_email_delivery_test {

using namespace venquil;
using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;

// Sends report and receipt e-mails through their command executors to a fake API, then compares
// three things: the command's result, the row in the delivery journal and the request that
// arrived. SetUp stores one Z report and one receipt document for the commands to refer to.
// mailReport and mailReceipt run a command to its end, and rows() reads the journal back. Failures
// fall into two groups: an unknown report or sale or a blank address leaves no row, while a
// delivery that fails later leaves a failed row with one attempt.
const QString kTenant = QStringLiteral("3f1c2a4e-8b7d-4c1e-9a2b-5d6e7f8a9b0c");
// A fixed time, so that command metadata and the stored report do not depend on the day the tests
// run.
const QDateTime kCommandTime = QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);

// The optional fields keep a database NULL apart from an empty text, which matters for lastError:
// a sent mail must have none at all.
struct JournalRow {
    QString purpose, referenceId, toAddress, subject, status;
    qint64 attempts = 0;
    std::optional<QString> lastError, externalMessageId, printDocumentId, createdAt, updatedAt;
};

class QueueEmailDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.run([](AppDatabase& d) {
            ReportJournalEntry report;
            report.id = QStringLiteral("rep-z-1");
            report.tenantId = kTenant;
            report.locationId = QStringLiteral("loc-1");
            report.reportType = QStringLiteral("z");
            // The period runs past midnight, from 06:00 on the 16th to 01:30 on the 17th, and its
            // key is the day on which it starts.
            report.periodStart = QDateTime(QDate(2026, 12, 16), QTime(6, 0), Qt::UTC);
            report.periodEnd = QDateTime(QDate(2026, 12, 17), QTime(1, 30), Qt::UTC);
            report.periodKey = QStringLiteral("2026-12-16");
            // Stored as text, but the request must carry it as real JSON: the test reads omzet
            // back as the number 1250.
            report.payloadJson = QStringLiteral(R"({"omzet":1250})");
            report.payloadHash = QStringLiteral("hash-1");
            report.createdAt = kCommandTime;
            ReportJournalRepository(d).append(report);
            // The payload is deliberately not valid JSON, to show that such a receipt is still
            // sent.
            PrintDocumentRepository(d).create({"doc-1", "receipt", "sale-1", "geen json",
                                               QDateTime(QDate(2026, 12, 17), QTime(8, 0), Qt::UTC)});
        });
    }

    // The id also serves as the idempotency key in the request, so the tests can recognise it
    // there.
    CommandMetadata metadata(const QString& id) {
        return CommandMetadata{id, QStringLiteral("device-1"), kCommandTime, QStringLiteral("user-1"), false};
    }
    ApiCoreEmailDeliveryProvider provider(int timeoutMs = ApiCoreEmailDeliveryProvider::kTimeoutMs) {
        // The extra slash at the end of the base address is intended: the path check then proves
        // that joining the two does not produce a double slash.
        return ApiCoreEmailDeliveryProvider(ApiCoreEmailConfig{api.baseUrl() + "/"}, network, timeoutMs);
    }
    // A null provider stands for a register without mail configuration; the executor then also
    // gets an empty configuration.
    CommandResult<QString> mailReport(ApiCoreEmailDeliveryProvider* p, const QString& tenant = kTenant,
                                      const QString& reportId = "rep-z-1") {
        ReportJournalRepository reports(db.database());
        QueueReportEmailCommandExecutor executor(tenant, "loc-1", "device-1", db.database(), reports,
                                                 p ? p->config() : ApiCoreEmailConfig{}, p);
        // waitFor needs a default-constructible value.
        const auto wrapped =
            [](QueueReportEmailCommandExecutor& e,
               QueueReportEmailCommand c) -> QCoro::Task<std::optional<CommandResult<QString>>> {
            // The task is kept in a local variable, so it stays alive while it is awaited.
            auto running = e.execute(std::move(c));
            co_return co_await running;
        };
        // waitFor blocks until the command is done, so the reference to the local executor stays
        // valid. The optional is filled by then, because the task's only return gives it a result.
        return *QCoro::waitFor(wrapped(executor, QueueReportEmailCommand{metadata("cmd-r"), reportId}));
    }
    // The journal row's id, or the "code: message" of the refusal.
    QString mailReceipt(ApiCoreEmailDeliveryProvider* p, const QString& saleId = "sale-1",
                        const QString& address = "  gast@example.com ") {
        QueueEmailReceiptCommandExecutor executor(kTenant, "loc-1", "device-1", db.database(),
                                                  p ? p->config() : ApiCoreEmailConfig{}, p);
        // The refusal is caught inside the task: waitFor does not hand back an error thrown after a wait.
        const auto wrapped = [](QueueEmailReceiptCommandExecutor& e,
                                QueueEmailReceiptCommand c) -> QCoro::Task<QString> {
            // Turns a thrown PosShellStateError into a failed outcome, so both endings can be
            // returned as plain text.
            auto running = asOutcome<PosShellStateError>(e.execute(std::move(c)));
            const TaskOutcome<QString> outcome = co_await running;
            if (outcome.ok())
                co_return outcome.value();
            QString message = outcome.errorMessage();
            // Cuts off the 11 characters of the prefix, so that tests can compare with "code:
            // message" alone.
            if (message.startsWith(QStringLiteral("Bad state: ")))
                message = message.mid(11);
            co_return message;
        };
        return QCoro::waitFor(
            wrapped(executor, QueueEmailReceiptCommand{metadata("cmd-b"), saleId, address}));
    }
    std::vector<JournalRow> rows() {
        return db.run([](AppDatabase& d) {
            std::vector<JournalRow> result;
            QStringList ids;
            {
                // The ids are read in a scope of their own, so this statement is released before
                // the queries per column run on the same connection.
                auto statement =
                    d.connection().prepareCached("SELECT id FROM email_delivery_journal ORDER BY rowid");
                while (statement->step())
                    ids.push_back(statement->read<QString>(0));
            }
            for (const QString& id : ids) {
                // Reads one column of one row. A column name cannot be bound as a parameter, so it
                // is joined into the SQL from the fixed names below; the id is bound.
                const auto text = [&](const char* column) {
                    return d.connection().queryScalar<QString>(
                        std::string("SELECT ") + column + " FROM email_delivery_journal WHERE id = ?", id);
                };
                JournalRow row;
                row.purpose = text("purpose").value_or("");
                row.referenceId = text("reference_id").value_or("");
                row.toAddress = text("to_address").value_or("");
                row.subject = text("subject").value_or("");
                row.status = text("status").value_or("");
                // A missing number becomes -1, which cannot be mistaken for a real count of
                // attempts.
                row.attempts =
                    d.connection()
                        .queryScalar<qint64>("SELECT attempts FROM email_delivery_journal WHERE id = ?", id)
                        .value_or(-1);
                row.lastError = text("last_error");
                row.externalMessageId = text("external_message_id");
                row.printDocumentId = text("print_document_id");
                row.createdAt = text("created_at");
                row.updatedAt = text("updated_at");
                result.push_back(row);
            }
            return result;
        });
    }
    // Called between cases, so that each can expect exactly one row, or none.
    void clearJournal() {
        db.run([](AppDatabase& d) { d.connection().execute("DELETE FROM email_delivery_journal"); });
    }

    // Every later request of a route gets this answer.
    void answer(const QString& path, CannedResponse response) {
        answers[path] = response;
        // The handler looks the answer up when a request comes in, so a later answer() for the
        // same path replaces the response.
        api.respondWith("POST", path,
                        [this, path](const venquil::testing::RecordedRequest&) { return answers[path]; });
    }

    venquil::testing::TempAppDatabase db;
    QNetworkAccessManager network;
    FakeCustomerApi api;
    // The current response for each path, read by the handlers that answer() installs.
    QMap<QString, CannedResponse> answers;
};

TEST_F(QueueEmailDeliveryTest, EachAnswerOfTheApiGivesItsReportJournalRow) {
    struct Case {
        const char* name;
        CannedResponse response;
        bool ok;
        const char* error; // code of the command's failure
        // The journal stores code and message together, while the command's error has the code in
        // a field of its own.
        const char* lastError;
        std::optional<QString> messageId;
    };
    // With a JSON error body, code and message come from that body: "email.invalid: Geen
    // ontvangers". With plain text the code is made from the status, email.api_http_500, and the
    // body becomes the message. A 201 counts as sent even with an empty body; the message id is
    // then simply absent.
    const std::vector<Case> cases = {
        {"201 empty body", {201, ""}, true, "", "", std::nullopt},
        {"201 with id", {201, R"({"externalMessageId":"m-7"})"}, true, "", "", QStringLiteral("m-7")},
        {"422 JSON",
         {422, R"({"errorCode":"email.invalid","message":"Geen ontvangers"})"},
         false,
         "email.invalid",
         "email.invalid: Geen ontvangers",
         std::nullopt},
        {"500 text",
         {500, "kapot", "text/plain"},
         false,
         "email.api_http_500",
         "email.api_http_500: kapot",
         std::nullopt},
    };
    auto p = provider();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearJournal();
        // Clears the recorded requests, so the count of one below also shows that a 422 or 500 is
        // not tried again within the command.
        api.clearRequests();
        answer("/customer/v1/email/report", c.response);
        const CommandResult<QString> result = mailReport(&p);
        EXPECT_EQ(result.isSuccess(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(result.error().code, c.error);
        }
        const auto journal = rows();
        ASSERT_EQ(journal.size(), 1u);
        const JournalRow& row = journal.front();
        EXPECT_EQ(row.purpose, "report_email");
        EXPECT_EQ(row.referenceId, "rep-z-1");
        // The command names no recipient. The row holds this placeholder, and the request leaves
        // out "to", so the server picks the address.
        EXPECT_EQ(row.toAddress, "(server default)");
        EXPECT_EQ(row.subject, "Venquil rapportmail (queued)");
        EXPECT_EQ(row.status, c.ok ? "sent" : "failed");
        // The attempt is counted whether the delivery succeeded or failed.
        EXPECT_EQ(row.attempts, 1);
        EXPECT_EQ(row.lastError, c.ok ? std::nullopt : std::optional<QString>(c.lastError));
        EXPECT_EQ(row.externalMessageId, c.messageId);
        EXPECT_EQ(row.createdAt, row.updatedAt);

        ASSERT_EQ(api.requests().size(), 1u);
        const auto& request = api.requests().front();
        EXPECT_EQ(request.path, "/customer/v1/email/report"); // one "/" after the base address
        const Json body = Json::parse(request.body.toStdString());
        EXPECT_FALSE(body.contains("to"));
        EXPECT_EQ(body["reportJournalId"], "rep-z-1");
        // The key is the command's id, so sending the same command again would carry the same key.
        EXPECT_EQ(body["idempotencyKey"], "cmd-r");
        // For a report the payload is an object: the journal entry's fields, with the stored
        // report JSON nested under snapshot.
        const Json& payload = body["payloadJson"];
        EXPECT_EQ(payload["id"], "rep-z-1");
        // Times go out as UTC text with milliseconds and a closing Z.
        EXPECT_EQ(payload["periodStart"], "2026-12-16T06:00:00.000Z");
        EXPECT_EQ(payload["snapshot"]["omzet"], 1250);
    }
}

TEST_F(QueueEmailDeliveryTest, TheReceiptEmailJournalsEveryOutcome) {
    auto p = provider();
    answer("/customer/v1/email/receipt", CannedResponse{201, ""});
    const QString id = mailReceipt(&p);
    auto journal = rows();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].purpose, "customer_receipt_email");
    // mailReceipt's default address has spaces around it, so this also checks that they are
    // trimmed before storing and sending.
    EXPECT_EQ(journal[0].toAddress, "gast@example.com");
    EXPECT_EQ(journal[0].subject, "Venquil kassabon (queued)");
    // The command only names the sale; the executor found the stored receipt document that belongs
    // to sale-1.
    EXPECT_EQ(journal[0].printDocumentId, "doc-1");
    EXPECT_EQ(journal[0].status, "sent");
    const Json body = Json::parse(api.requests().back().body.toStdString());
    EXPECT_EQ(body["to"], "gast@example.com");
    EXPECT_EQ(body["payloadJson"], "geen json"); // not JSON: sent as a JSON string

    clearJournal();
    answer("/customer/v1/email/receipt",
           CannedResponse{422, R"({"errorCode":"email.invalid_recipient","message":"Ongeldig adres"})"});
    // The failed command gives the same "code: message" text as the row's lastError checked below.
    EXPECT_EQ(mailReceipt(&p), "email.invalid_recipient: Ongeldig adres");
    journal = rows();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].status, "failed");
    EXPECT_EQ(journal[0].attempts, 1);
    EXPECT_EQ(journal[0].lastError, "email.invalid_recipient: Ongeldig adres");

    clearJournal();
    answer("/customer/v1/email/receipt", CannedResponse{500, "kapot", "text/plain"});
    EXPECT_EQ(mailReceipt(&p), "email.api_http_500: kapot");
    EXPECT_EQ(rows().at(0).lastError, "email.api_http_500: kapot");

    // Refusals before any row.
    clearJournal();
    // Three spaces are trimmed to nothing, so this counts as a missing address.
    EXPECT_EQ(mailReceipt(&p, "sale-1", "   "), "validation.required: E-mailadres ontbreekt.");
    EXPECT_EQ(mailReceipt(&p, "sale-onbekend"),
              "validation.related_record_not_found: Geen kassabon-snapshot gevonden voor deze verkoop.");
    // Both refusals come before the journal is written, so neither leaves a row behind.
    EXPECT_TRUE(rows().empty());
}

TEST_F(QueueEmailDeliveryTest, ATimeOutIsATransportErrorAndNoConfigurationOrPortalLinkFailsWithARow) {
    // The last field makes the fake API hold back its answer, so the request can only end by the
    // provider's time-out.
    answer("/customer/v1/email/report", CannedResponse{200, "", "application/json", true});
    answer("/customer/v1/email/receipt", CannedResponse{200, "", "application/json", true});
    // 300 ms instead of the default keeps the two time-outs in this test short.
    auto slow = provider(300);
    const CommandResult<QString> timedOut = mailReport(&slow);
    ASSERT_TRUE(timedOut.isFailure());
    EXPECT_EQ(timedOut.error().code, "email.transport_error");
    // Only checks that there is a text, because the wording of a network error is not fixed by
    // this code.
    EXPECT_FALSE(timedOut.error().message.isEmpty());
    EXPECT_EQ(rows().at(0).status, "failed");
    EXPECT_TRUE(rows().at(0).lastError->startsWith("email.transport_error: "));
    clearJournal();
    EXPECT_TRUE(mailReceipt(&slow).startsWith("email.transport_error: "));
    // A time-out counts as one attempt and is not repeated.
    EXPECT_EQ(rows().at(0).attempts, 1);

    struct Case {
        const char* name;
        // False means that mailReport gets a null provider.
        bool configured;
        QString tenant;
        const char* code;
        const char* lastError;
    };
    // Both cases fail before anything is sent, for different reasons: one has no base address, the
    // other has a working provider but a tenant id of a register that is not linked to the portal.
    const std::vector<Case> cases = {
        {"no base address", false, kTenant, "email.config_missing",
         EmailDeliveryJournal::kConfigMissingError},
        {"not linked", true, "lokaal-1234", "email.no_cloud_tenant",
         "email.no_cloud_tenant: Deze kassa is niet aan de portal gekoppeld; mailen kan hier nog niet."},
    };
    auto p = provider();
    // Forgets the timed-out requests from above; otherwise the check after the loop, that nothing
    // reached the API, would fail.
    api.clearRequests();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearJournal();
        const CommandResult<QString> result = mailReport(c.configured ? &p : nullptr, c.tenant);
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().code, c.code);
        const auto journal = rows();
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0].status, "failed");
        // The row counts an attempt even though no request went out.
        EXPECT_EQ(journal[0].attempts, 1);
        EXPECT_EQ(journal[0].lastError, c.lastError);
    }
    EXPECT_TRUE(api.requests().empty());

    clearJournal();
    EXPECT_EQ(mailReceipt(nullptr), "email.config_missing: E-mailqueue niet geconfigureerd (api_core "
                                    "base-url). Offline verkoop blijft geldig.");
    // The row gets the fixed text of the journal class, the same as for a report without
    // configuration.
    EXPECT_EQ(rows().at(0).lastError, EmailDeliveryJournal::kConfigMissingError);

    clearJournal();
    // An unknown report id is refused before a row is made, even with a working provider and a
    // linked tenant.
    const CommandResult<QString> missing = mailReport(&p, kTenant, "rep-onbekend");
    EXPECT_EQ(missing.error().message, "Rapportjournaal niet gevonden.");
    EXPECT_TRUE(rows().empty());
}

} // namespace queue_email_delivery_test
