#pragma once

// The example shop's controller with a network receipt printer on loopback, stored print documents and a
// way into the receipt steps that a finished sale would otherwise set up. Shared by the receipt, print and
// table bill tests.

#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "pos_shell_controller_fixture.h"
#include "support/fake_escpos_printer.h"

#include <QSignalSpy>
#include <QTest>

namespace venquil {

struct PosShellReceiptsTestAccess {
    static void setState(PosShellController& c, const PosShellStateUpdate& changes) { c.update(changes); }
    static void rememberLastReceipt(PosShellController& c, std::optional<QString> saleId,
                                    std::optional<QString> documentId) {
        PosShellStateUpdate changes;
        changes.lastReceiptSaleId = std::move(saleId);
        changes.lastReceiptPrintDocumentId = std::move(documentId);
        c.update(changes);
    }
    static void maybePrintAutoReceipt(PosShellController& c) { QCoro::waitFor(c._maybePrintAutoReceipt()); }
    static std::optional<QString> failedPrinterLabel(const PosShellController& c, const QString& type) {
        return c._failedPrinterLabel(type);
    }
    static OrderTicketPrintPolicy orderTicketPolicy(PosShellController& c) {
        return QCoro::waitFor(c._resolveOrderTicketPrintPolicy());
    }
};

} // namespace venquil

namespace venquil::pos_shell_controller_print_fixture {

inline QDateTime printTime(int minute) {
    return QDateTime(QDate(2026, 3, 14), QTime(12, minute), Qt::UTC);
}

class PrintShopController : public venquil::pos_shell_controller_fixture::ExampleShopController {
protected:
    // A target of this document type on the fake printer.
    void addTarget(const QString& targetId, const QString& documentType) {
        const QString host = printer.host();
        const qint64 port = printer.port();
        db.run([=](AppDatabase& d) {
            PrintTargetRepository(d).upsert({targetId, documentType, host, port, std::nullopt, printTime(0)});
        });
    }
    // A stored document, with a journal row of `status` when given.
    void addDocument(const QString& id, const QString& type,
                     const std::optional<QString>& status = std::nullopt,
                     const QString& payload = QStringLiteral(R"({"lines":[],"totals":{}})"), int minute = 1) {
        db.run([=](AppDatabase& d) {
            PrintDocumentRepository(d).create({id, type, "ref-" + id, payload, printTime(minute)});
            if (status)
                PrintJournalRepository(d).create(
                    {"pj-" + id, id, printPayloadHash(payload), *status, 1, std::nullopt, printTime(minute)});
        });
    }
    std::optional<PrintJournalEntry> journalOf(const QString& documentId) {
        return db.run([=](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId(documentId); });
    }
    QString feedbackKind() const { return state().feedbackKind().value_or(QString()); }
    // Runs the event loop until the print pipeline handled this many print requests, so none is still
    // printing when the holder goes.
    bool waitForHandledPrintRequests(int count) {
        return QTest::qWaitFor([&] { return handledPrintRequests.count() >= count; }, 5000);
    }

    venquil::testing::FakeEscPosPrinter printer;
    QSignalSpy handledPrintRequests{&publisher, &PrintEventPublisher::completedEvents};
};

} // namespace venquil::pos_shell_controller_print_fixture
