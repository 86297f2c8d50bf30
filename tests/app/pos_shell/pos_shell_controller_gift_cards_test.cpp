// Gift cards and invoices of a finalized sale, the gift-card line and lookup, and the drawer button, through
// the controller over the example shop's register.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/domain/money/invoice_entries.h"
#include "core/domain/sales/customer_entry.h"
#include "core/domain/sales/gift_card_entry.h"
#include "core/domain/sales/sale_entries.h"
#include "core/json/qt_json.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/use_cases/gift_cards/gift_card_service.h"
#include "platform/raw_printer_spooler.h"
#include "pos_shell_controller_gift_cards_fixture.h"
#include "services/customer_api/customer_api_client.h"
#include "services/customer_api/customer_ar_cloud_push.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/printing/cash_drawer_kick_service.h"
#include "services/printing/internal_printer_print_adapter.h"
#include "services/printing/print_event_publisher.h"
#include "services/printing/serial_print_adapter.h"
#include "support/fake_customer_api.h"
#include "support/fake_escpos_printer.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <vector>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_gift_cards_test {

using venquil::testing::FakeCustomerApi;
using venquil::testing::FakeEscPosPrinter;
using venquil::testing::kSalesLocation;
using venquil::testing::kSalesTenant;

// Three groups of four characters, without I, O, 0 and 1. "ABCD-2345-WXYZ" matches; a lower-case
// code, or one with other text around it, does not.
const QRegularExpression
    kCodePattern(QStringLiteral("^[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$"));

// Runs the event loop in slices of at most 20 ms, because replies are delivered there. The
// condition is asked once more at the end, so one that came true in the last slice still counts.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// One row of gift_cards. storedCards() fills it by position, so the fields and the columns of its
// SELECT have to keep the same order. A location, product or scope that is NULL reads as an empty
// string.
struct StoredCard {
    QString id;
    QString code;
    QString location;
    qint64 value = 0;
    QString sale;
    QString product;
    QString scope;
};

// Fixes the gift-card settings before a controller exists, records what is sent to the printers'
// publisher, and reads back the cards, documents and invoices that the after-sale steps store.
class PosGiftCardsTest : public venquil::pos_shell_controller_gift_cards_fixture::SaleAfterCheckout {
protected:
    PosGiftCardsTest() {
        // The base constructor gave this same publisher to the dependencies, so the documents the
        // controller publishes through it are recorded here by id.
        QObject::connect(&publisher, &PrintEventPublisher::events,
                         [this](const QString& documentId, bool) { published.push_back(documentId); });
        // With the clock at 2 March 2026, 365 days lead to 2 March 2027, the expiry date in the
        // expected payloads.
        deps->giftCardSettings.validityDays = 365;
        deps->giftCardSettings.redemptionScope = QStringLiteral("location");
    }
    // The controller points at the clock of SaleAfterCheckout, which is destroyed before the base
    // destructor body runs. Without this reset the controller would outlive its clock.
    ~PosGiftCardsTest() override { controller.reset(); }

    void setShopName(const QString& name) {
        // The first header line is the one the tests expect as the shop name on a card; the second
        // is there to show that it stays out. The job does not use its database argument, as the
        // configuration is saved through the dependencies.
        db.run([&](AppDatabase&) {
            ReceiptConfig config;
            config.locationId = kSalesLocation;
            config.tenantId = kSalesTenant;
            config.headerLines = {name, QStringLiteral("Dorpsstraat 1")};
            deps->receiptConfig->save(config);
        });
    }

    std::vector<StoredCard> storedCards() {
        return db.run([](AppDatabase& d) {
            std::vector<StoredCard> cards;
            // Ordered by rowid, so the first element is the card that was stored first. Tests pair
            // cards with documents and audit events by this order.
            sql::Statement st = d.connection().prepare(
                "SELECT id, code, coalesce(location_id, ''), initial_value_cents, issued_by_sale_id, "
                "coalesce(linked_product_id, ''), coalesce(redemption_scope, '') FROM gift_cards ORDER BY "
                "rowid");
            while (st.step())
                cards.push_back({st.readText(0), st.readText(1), st.readText(2), st.readInt64(3),
                                 st.readText(4), st.readText(5), st.readText(6)});
            return cards;
        });
    }

    // The gift-card print documents as (reference id, payload), oldest first.
    std::vector<std::pair<QString, QString>> giftCardDocuments() {
        // The reference id of such a document is the id of its card. The filter on type keeps
        // other print documents, such as receipts, out of the comparison.
        return db.run([](AppDatabase& d) {
            std::vector<std::pair<QString, QString>> documents;
            sql::Statement st =
                d.connection().prepare("SELECT reference_id, payload_json FROM print_documents WHERE type = "
                                       "'gift_card' ORDER BY rowid");
            while (st.step())
                documents.emplace_back(st.readText(0), st.readText(1));
            return documents;
        });
    }

    QStringList giftCardDocumentIds() {
        return texts("SELECT id FROM print_documents WHERE type = 'gift_card' ORDER BY rowid");
    }

    QString expectedPayload(const QString& code, qint64 value, const QString& expiresAt,
                            const QString& shop = QStringLiteral("Kadoshop Centrum")) {
        // Compared as text, so the order of the keys and the absence of spaces count too. "bon" is
        // the target id the tests pass to addReceiptPrinter(). The value stays in cents: a card of
        // 25 euros has 2500.
        return QStringLiteral(
                   R"({"code":"%1","initialValueCents":%2,"shopName":"%3","expiresAt":"%4","targetId":"bon"})")
            .arg(code)
            .arg(value)
            .arg(shop, expiresAt);
    }

    QString saleOf(const CommandResult<QString>& result) {
        // A failed command marks the test as failed and gives an empty id; the test itself goes
        // on.
        EXPECT_TRUE(result.isSuccess()) << (result.isFailure() ? result.error().message.toStdString() : "");
        return result.isSuccess() ? result.value() : QString();
    }

    void addCustomer(const QString& id, const std::function<void(CustomerEntry&)>& fill) {
        CustomerEntry customer;
        customer.id = id;
        customer.tenantId = kSalesTenant;
        customer.name = id;
        customer.isActive = true;
        customer.allowAccountSales = true;
        // The account sale takes its due date from this term: 30 days after 2 March is 1 April.
        // `fill` runs after all defaults and can override each of them.
        customer.defaultPaymentTermDays = 30;
        customer.createdAt = customer.updatedAt = venquil::testing::salesCommandTime();
        fill(customer);
        db.run([customer](AppDatabase& d) { CustomerRepository(d).create(customer); });
    }

    std::optional<SaleEntry> sale(const QString& id) {
        return db.run([id](AppDatabase& d) { return SalesRepository(d).findById(id); });
    }
    std::optional<InvoiceEntry> invoiceOfSale(const QString& saleId) {
        // Goes through the invoice id stored on the sale, so a result also proves that the sale
        // was linked to its invoice. Gives nothing when the sale is unknown or has no invoice.
        const std::optional<SaleEntry> stored = sale(saleId);
        if (!stored || !stored->invoiceId)
            return std::nullopt;
        const QString invoiceId = *stored->invoiceId;
        return db.run([invoiceId](AppDatabase& d) { return InvoiceRepository(d).findById(invoiceId); });
    }

    // The only printer, "Lade" with the id "lade", is the drawer's.
    void useDrawerPrinter(NetworkPrinterSlotV1 slot) {
        // The slot is a copy: a test sets only the transport and its address, and the id and label
        // are overwritten here.
        slot.id = QStringLiteral("lade");
        slot.label = QStringLiteral("Lade");
        db.run([&](AppDatabase& d) {
            NetworkPrinterRoutingConfigV2 routing;
            routing.printers = {slot};
            PrintRoutingSettingEntry settings;
            settings.id = PrintRoutingSettingsRepository::kDefaultId();
            settings.updatedAt = clock.nowUtc();
            settings.extendedRoutingJson = routing.encode();
            PrintRoutingSettingsRepository(d).upsert(settings);
            // The drawer is found in two steps: this preference names a slot id for the location,
            // and the routing stored above has the printer with that id. Both have to say "lade".
            LocalPosPresentationPrefsRepository(d).upsertCashDrawerPrinterSlotId(kSalesLocation,
                                                                                 QStringLiteral("lade"));
        });
    }

    // Ids of published documents of any type, since the finalize command gets the same publisher.
    // A test that expects some cards printed therefore looks up their ids; one that expects no
    // printing checks that the list is empty.
    QStringList published;
};

// One line of quantity 2 has to become two separate cards, each with its own code, issue
// transaction, document and print job. The price is per card: 2 times 2500 makes the 5000 paid in
// cash, and each card holds 2500.
TEST_F(PosGiftCardsTest, AGiftCardLineOfTwoIssuesTwoCardsAMillisecondApartAndPrintsBoth) {
    FakeEscPosPrinter printer;
    addReceiptPrinter(QStringLiteral("bon"), printer.host(), printer.port());
    setShopName(QStringLiteral("Kadoshop Centrum"));
    PosShellController& c = startedWith({});

    // Here the controller makes the order and the line itself, so no seedOrder() is needed and the
    // line's name, price and selection can be checked as the screen would show them.
    QCoro::waitFor(c.addGiftCardToSale(2500, 2, QStringLiteral("prod-cadeaubon")));
    ASSERT_EQ(error(), QString());
    const QString orderId = activeOrder();
    const std::vector<OrderLineEntry> lines = storedLines(orderId);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].lineType, QStringLiteral("gift_card"));
    EXPECT_EQ(lines[0].name, QStringLiteral("Kadobon € 25,00"));
    EXPECT_EQ(lines[0].quantity, 2.0);
    EXPECT_EQ(lines[0].unitPriceCents, 2500);
    EXPECT_EQ(lines[0].productId, std::optional<QString>("prod-cadeaubon"));
    EXPECT_EQ(state().selectedLineId(), std::optional<QString>(lines[0].id));

    const QString saleId = saleOf(finalize(orderId, 5000));
    issueGiftCards(saleId);

    const std::vector<StoredCard> cards = storedCards();
    ASSERT_EQ(cards.size(), 2u);
    for (const StoredCard& card : cards) {
        EXPECT_TRUE(kCodePattern.match(card.code).hasMatch()) << card.code.toStdString();
        EXPECT_EQ(card.value, 2500);
        EXPECT_EQ(card.sale, saleId);
        EXPECT_EQ(card.location, kSalesLocation);
        EXPECT_EQ(card.product, QStringLiteral("prod-cadeaubon"));
        EXPECT_EQ(card.scope, QStringLiteral("location"));
    }
    EXPECT_NE(cards[0].code, cards[1].code);
    EXPECT_EQ(
        count("SELECT count(*) FROM gift_card_transactions WHERE type = 'issued' AND amount_cents = 2500"),
        2);

    // The issue times (visible in the expiry a year later) are one step apart, in the order of the cards.
    const auto documents = giftCardDocuments();
    ASSERT_EQ(documents.size(), 2u);
    // The clock stands still at 12:00:05.250, so the step comes from the issuing itself: the first
    // card gets .250 and the second .251, each moved on by 365 days.
    EXPECT_EQ(documents[0].first, cards[0].id);
    EXPECT_EQ(documents[0].second,
              expectedPayload(cards[0].code, 2500, QStringLiteral("2027-03-02T12:00:05.250Z")));
    EXPECT_EQ(documents[1].first, cards[1].id);
    EXPECT_EQ(documents[1].second,
              expectedPayload(cards[1].code, 2500, QStringLiteral("2027-03-02T12:00:05.251Z")));
    // The print journal holds a hash of the exact payload text. Joining on the document id shows
    // that each document has its own entry and that the text was not changed between the two.
    EXPECT_EQ(texts("SELECT j.hash FROM print_journal j JOIN print_documents p ON p.id = j.document_id "
                    "WHERE p.type = 'gift_card' ORDER BY p.rowid"),
              QStringList({printPayloadHash(documents[0].second), printPayloadHash(documents[1].second)}));
    ASSERT_EQ(giftCardDocumentIds().size(), 2);
    for (const QString& documentId : giftCardDocumentIds())
        EXPECT_TRUE(published.contains(documentId)) << documentId.toStdString();

    // Both reach the receipt printer.
    ASSERT_TRUE(printer.waitForJobs(2));
    for (const StoredCard& card : cards) {
        // Each code is looked for in all jobs, so the check does not depend on the order in which
        // the printer received them.
        bool printed = false;
        for (const QByteArray& job : printer.jobs())
            printed = printed || job.contains(card.code.toLatin1());
        EXPECT_TRUE(printed) << card.code.toStdString();
    }
    EXPECT_TRUE(audits(QStringLiteral("gift_card.issue_failed")).empty());
    EXPECT_EQ(error(), QString());
}

// The receipt printer is set up on purpose: with it in place, missing documents can only mean that
// no card was issued, not that there was nowhere to print.
TEST_F(PosGiftCardsTest, AReturnedOrValuelessGiftCardLineIssuesNothing) {
    FakeEscPosPrinter printer;
    addReceiptPrinter(QStringLiteral("bon"), printer.host(), printer.port());
    startedWith({});
    struct Case {
        const char* name;
        std::vector<OrderLineEntry> lines;
        qint64 cash;
    };
    const std::vector<Case> cases = {
        {"returned gift card", {giftCardLine(-1, 2500)}, -2500},
        {"gift card of no value", {giftCardLine(1, 0)}, 0},
    };
    int n = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Numbered ids ("o-none-1", "o-none-2") keep the sales and command ids of the cases apart,
        // as they share one database. The tables are checked as a whole, so a card left by the
        // first case would show in the second as well.
        const QString orderId = QStringLiteral("o-none-%1").arg(++n);
        seedOrder(orderId, test.lines);
        const QString saleId = saleOf(finalize(orderId, test.cash));
        issueGiftCards(saleId);
        EXPECT_TRUE(storedCards().empty());
        EXPECT_TRUE(giftCardDocuments().empty());
    }
    EXPECT_TRUE(published.isEmpty());
}

// No print target is stored here. That is no failure: the card exists, no document is made, and
// neither an audit event nor a message to the operator follows.
TEST_F(PosGiftCardsTest, WithoutAReceiptPrinterTheCardIsIssuedButNotPrinted) {
    startedWith({});
    seedOrder(QStringLiteral("o-1"), {giftCardLine(1, 1000)});
    const QString saleId = saleOf(finalize(QStringLiteral("o-1"), 1000));
    issueGiftCards(saleId);

    EXPECT_EQ(storedCards().size(), 1u);
    EXPECT_TRUE(giftCardDocuments().empty());
    EXPECT_TRUE(published.isEmpty());
    EXPECT_EQ(feedback(), QString());
    EXPECT_TRUE(audits(QStringLiteral("gift_card.issue_failed")).empty());
}

// Three cards in one sale, of which the second fails to be stored and the third fails to be
// printed. One failure must not stop the cards after it, and both end up in a single message.
TEST_F(PosGiftCardsTest, CardsThatCannotBeIssuedOrPrintedAreAuditedAndNamedWhileTheOthersGoThrough) {
    FakeEscPosPrinter printer;
    addReceiptPrinter(QStringLiteral("bon"), printer.host(), printer.port());
    startedWith({});
    seedOrder(QStringLiteral("o-1"), {giftCardLine(1, 2500), giftCardLine(1, 775), giftCardLine(1, 1000)});
    // 2500 + 775 + 1000 = 4275. The three different values let the triggers below pick out one
    // card each.
    const QString saleId = saleOf(finalize(QStringLiteral("o-1"), 4275));
    // The card of 7,75 cannot be stored; the card of 10,00 is stored but its print document cannot be.
    db.run([](AppDatabase& d) {
        // Both triggers are created after the sale was finalized, so they can affect only the
        // after-sale steps and not the sale itself.
        d.connection().exec(
            "CREATE TRIGGER refuse_card BEFORE INSERT ON gift_cards WHEN NEW.initial_value_cents = 775 "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        // Matches the payload text. The comma after 1000 ends the number, so a value such as 10000
        // would not match, and the card of 2500 is printed as usual.
        d.connection().exec("CREATE TRIGGER refuse_print BEFORE INSERT ON print_documents "
                            "WHEN NEW.payload_json LIKE '%\"initialValueCents\":1000,%' "
                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    });
    issueGiftCards(saleId);

    const std::vector<StoredCard> cards = storedCards();
    std::vector<qint64> values;
    for (const StoredCard& card : cards)
        values.push_back(card.value);
    // 775 is missing, but 1000 comes after it: issuing went on past the failed card.
    EXPECT_EQ(values, (std::vector<qint64>{2500, 1000}));
    const auto documents = giftCardDocuments();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].first, cards[0].id);

    const std::vector<Json> failures = audits(QStringLiteral("gift_card.issue_failed"));
    ASSERT_EQ(failures.size(), 2u);
    // The card was not stored, so its code is found only in the audit event and the message. It
    // must differ from the codes of the two cards that do exist.
    const QString lostCode = QString::fromStdString(failures[0]["code"].get<std::string>());
    EXPECT_TRUE(kCodePattern.match(lostCode).hasMatch()) << lostCode.toStdString();
    EXPECT_NE(lostCode, cards[0].code);
    EXPECT_NE(lostCode, cards[1].code);
    EXPECT_EQ(failures[0]["saleId"], saleId.toStdString());
    EXPECT_EQ(failures[0]["valueCents"], 775);
    EXPECT_EQ(failures[0]["step"], "issue");
    // Nothing was stored at the "issue" step, so there is no card id to report. The failure at the
    // "print" step does carry one, because that card exists.
    EXPECT_TRUE(failures[0]["giftCardId"].is_null());
    EXPECT_EQ(failures[1]["code"], cards[1].code.toStdString());
    EXPECT_EQ(failures[1]["giftCardId"], cards[1].id.toStdString());
    EXPECT_EQ(failures[1]["step"], "print");
    // The codes appear in the order of the failures: first the card that was not stored, then the
    // one that was not printed.
    EXPECT_EQ(feedback(), QStringLiteral("Kadobonnen %1, %2 konden niet worden uitgegeven of afgedrukt.")
                              .arg(lostCode, cards[1].code));
    EXPECT_EQ(state().feedbackKind(), std::optional<QString>("error"));
    // The sale stays final.
    EXPECT_EQ(sale(saleId)->status, QStringLiteral("finalized"));
}

// With a main register, the cards are not stored in this register's gift_cards table but put in
// the outbox as one event per card. Printing still happens here, and the invoice is both stored
// here and sent on.
TEST_F(PosGiftCardsTest, AnExtraRegisterHandsCardsAndTheInvoiceToItsMainRegister) {
    FakeEscPosPrinter printer;
    addReceiptPrinter(QStringLiteral("bon"), printer.host(), printer.port());
    setShopName(QStringLiteral("Kadoshop Centrum"));
    addCustomer(QStringLiteral("cust-1"), [](CustomerEntry&) {});
    startedWith([](PosShellReaders& readers) {
        // The ids of the main register differ from this shop's own, so the rows below show which
        // of the two was written to the events.
        readers.usesMainRegister = [] { return true; };
        readers.hubTenantId = [] { return std::optional<QString>("tenant-hub"); };
        readers.hubLocationId = [] { return std::optional<QString>("loc-hub"); };
    });
    seedOrder(QStringLiteral("o-1"), {giftCardLine(2, 1000)}, QStringLiteral("cust-1"));
    const QString saleId = saleOf(finalize(QStringLiteral("o-1"), 0, QStringLiteral("account")));
    issueGiftCards(saleId);
    createInvoice(saleId);

    EXPECT_TRUE(storedCards().empty());
    const auto events = db.run([](AppDatabase& d) {
        std::vector<QStringList> rows;
        // The columns are read by position into a list of strings: 0 and 1 are the two ids, 2 to 6
        // the key, tenant, location, device and version, and 7 the payload. The checks below
        // depend on this order.
        sql::Statement st = d.connection().prepare(
            "SELECT id, event_id, idempotency_key, tenant_id, location_id, device_id, event_version, "
            "payload_json "
            "FROM sync_event_outbox WHERE event_type = 'gift_card.issued.satellite' ORDER BY rowid");
        while (st.step())
            rows.push_back({st.readText(0), st.readText(1), st.readText(2), st.readText(3), st.readText(4),
                            st.readText(5), QString::number(st.readInt64(6)), st.readText(7)});
        return rows;
    });
    ASSERT_EQ(events.size(), 2u);
    const auto documents = giftCardDocuments();
    ASSERT_EQ(documents.size(), 2u);
    const QStringList createdAt = {QStringLiteral("2026-03-02T12:00:05.250Z"),
                                   QStringLiteral("2026-03-02T12:00:05.251Z")};
    for (std::size_t i = 0; i < events.size(); ++i) {
        const QStringList& row = events[i];
        const QString cardId = row[0];
        EXPECT_EQ(row[1], cardId);
        // mid(2, 5) takes columns 2 to 6. The key is "kadobon:" followed by the card id, so each
        // card has a key of its own, and tenant and location are those of the main register.
        EXPECT_EQ(row.mid(2, 5), QStringList({QStringLiteral("kadobon:") + cardId,
                                              QStringLiteral("tenant-hub"), QStringLiteral("loc-hub"),
                                              QStringLiteral("device-main"), QStringLiteral("1")}));
        const Json card = Json::parse(row[7].toStdString());
        // The keys are collected in the order they stand in the payload, and that order is part of
        // the check. It works because Json keeps the order of insertion; a sorted object would
        // begin with "code".
        std::vector<std::string> keys;
        for (const auto& item : card.items())
            keys.push_back(item.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"id", "code", "initialValueCents", "remainingValueCents",
                                                  "currencyCode", "status", "expiresAt", "issuedBySaleId",
                                                  "issuedByProductId", "redemptionScope", "linkedProductId",
                                                  "createdAt"}));
        EXPECT_EQ(card["id"], cardId.toStdString());
        EXPECT_EQ(card["initialValueCents"], 1000);
        EXPECT_EQ(card["remainingValueCents"], 1000);
        EXPECT_EQ(card["status"], "active");
        EXPECT_EQ(card["issuedBySaleId"], saleId.toStdString());
        EXPECT_EQ(card["linkedProductId"], "prod-cadeaubon");
        EXPECT_EQ(card["redemptionScope"], "location");
        EXPECT_EQ(card["createdAt"], createdAt[qsizetype(i)].toStdString());
        // Still printed here.
        const QString code = QString::fromStdString(card["code"].get<std::string>());
        EXPECT_EQ(documents[i].first, cardId);
        // Validity is 365 days and no leap day falls in between, so the expiry is the creation
        // time with the year changed from 2026 to 2027.
        EXPECT_EQ(documents[i].second,
                  expectedPayload(code, 1000, QString(createdAt[qsizetype(i)]).replace("2026", "2027")));
    }

    const std::optional<InvoiceEntry> invoice = invoiceOfSale(saleId);
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->status, QStringLiteral("issued"));
    // texts() reads one column, so the key and the location are joined into one string. The single
    // expected row also shows that one invoice event was written, not two.
    EXPECT_EQ(texts("SELECT idempotency_key || ' ' || location_id FROM sync_event_outbox "
                    "WHERE event_type = 'invoice.issued.satellite'"),
              QStringList({QStringLiteral("factuur:") + invoice->id + QStringLiteral(" loc-hub")}));
    EXPECT_EQ(feedback(), QString());
}

// Each case finalizes its own account sale for its own customer and makes the invoice. Checked are
// the due date, the push to the customer service, and whether a mail is asked for.
TEST_F(PosGiftCardsTest, AnAccountSaleIsInvoicedWithItsDueDateAndMailedWhenTheCustomerHasAnAddress) {
    FakeCustomerApi api;
    api.respondToOthers([](const venquil::testing::RecordedRequest&) {
        return venquil::testing::CannedResponse{200, "{}"};
    });
    // Put in place before startedWith(), so the controller starts with a push that talks to the
    // fake service.
    deps->customerArCloudPush = std::make_shared<CustomerArCloudPush>(
        std::make_unique<CustomerApiClient>(api.baseUrl(), QStringLiteral("device-main"),
                                            QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b")));
    startedWith({});

    const QDateTime saleTime = clock.nowUtc();
    // The stored due date has two levels of optional. An empty outer one leaves the sale as it was
    // finalized; a filled outer one with an empty inner one writes NULL.
    struct Case {
        const char* name;
        std::function<void(CustomerEntry&)> customer;
        // Changes the stored sale before the invoice is made (none: as finalized).
        std::optional<std::optional<QDateTime>> storedDueDate;
        // Before milliseconds are dropped: 30 days after the sale from the customer's term, the
        // time of the sale itself when the stored date lies before it, and 14 days after the sale
        // when none is stored.
        QDateTime dueDate;
        bool mailed;
    };
    // An invoice address or, without one, the general address leads to a mail. An address of only
    // spaces counts as none: the invoice is still issued and pushed, but not mailed.
    const std::vector<Case> cases = {
        {"invoice address", [](CustomerEntry& c) { c.invoiceEmail = QStringLiteral("facturen@bedrijf.nl"); },
         std::nullopt, saleTime.addDays(30), true},
        {"general address only", [](CustomerEntry& c) { c.email = QStringLiteral("info@bedrijf.nl"); },
         std::nullopt, saleTime.addDays(30), true},
        {"blank addresses", [](CustomerEntry& c) { c.email = QStringLiteral("  "); }, std::nullopt,
         saleTime.addDays(30), false},
        {"stored due date before the sale", [](CustomerEntry&) {},
         std::optional<QDateTime>(saleTime.addDays(-3)), saleTime, false},
        {"no stored due date", [](CustomerEntry& c) { c.invoiceEmail = QStringLiteral("a@b.nl"); },
         std::optional<QDateTime>(), saleTime.addDays(14), true},
    };
    QStringList expectedMails;
    int n = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString customerId = QStringLiteral("cust-%1").arg(++n);
        addCustomer(customerId, test.customer);
        const QString orderId = QStringLiteral("o-%1").arg(n);
        seedOrder(orderId, {giftCardLine(1, 1000)}, customerId);
        const QString saleId = saleOf(finalize(orderId, 0, QStringLiteral("account")));
        if (test.storedDueDate) {
            // For the case of 3 days before the sale this writes 27 February; an empty value makes
            // due_date NULL. It has to happen between finalizing and invoicing, since the invoice
            // takes its due date from the stored sale.
            const std::optional<QDateTime> due = *test.storedDueDate;
            db.run([&](AppDatabase& d) {
                d.connection()
                    .prepare("UPDATE sales SET due_date = ? WHERE id = ?")
                    .bindAll(due, saleId)
                    .execute();
            });
        }
        createInvoice(saleId);

        const std::optional<InvoiceEntry> invoice = invoiceOfSale(saleId);
        ASSERT_TRUE(invoice);
        EXPECT_EQ(invoice->status, QStringLiteral("issued"));
        EXPECT_EQ(invoice->customerId, customerId);
        EXPECT_EQ(invoice->invoiceNumber, QStringLiteral("INV-") + invoice->id.left(8));
        // The clock stands at 12:00:05.250 and the stored invoice dates have no milliseconds, so
        // 250 ms are taken off on the expected side. The due date below needs the same.
        EXPECT_EQ(invoice->invoiceDate.toUTC(), saleTime.addMSecs(-250));
        EXPECT_EQ(invoice->dueDate.toUTC(), test.dueDate.addMSecs(-250));
        if (test.mailed)
            expectedMails.push_back(
                QStringLiteral("/customer/v1/ar/invoices/%1/send-email").arg(invoice->id));
        // The cases call the same two paths, so the path alone proves nothing; the id in the body
        // ties a request to the customer or invoice of this case.
        const auto pushed = [&](const QString& path, const QString& id) {
            for (const auto& request : api.requests())
                if (request.path == path && request.body.contains(id.toUtf8()))
                    return true;
            return false;
        };
        // Both pushes are expected as soon as createInvoice() returns. The mails are not: they are
        // only collected here and waited for after the loop.
        EXPECT_TRUE(pushed(QStringLiteral("/customer/v1/ar/customers/upsert"), customerId));
        EXPECT_TRUE(pushed(QStringLiteral("/customer/v1/ar/invoices/upsert"), invoice->id));
    }
    const auto mails = [&] {
        QStringList paths;
        for (const auto& request : api.requests())
            if (request.path.endsWith(QStringLiteral("/send-email")))
                paths.push_back(request.path);
        return paths;
    };
    // Waits until enough mail requests have come in; the comparison of the whole list after it
    // then also fails on a mail too many, one for the wrong invoice, or a different order.
    EXPECT_TRUE(waitUntil([&] { return mails().size() >= expectedMails.size(); }));
    EXPECT_EQ(mails(), expectedMails);
    EXPECT_TRUE(audits(QStringLiteral("invoice.create_failed")).empty());
}

// The invoice is made in steps, and the last one fails here. The audit event and the message have
// to name the invoice that was left behind, while the sale remains finalized.
TEST_F(PosGiftCardsTest, AnInvoiceThatCannotBeCompletedIsAuditedAndNamedAndTheSaleStaysFinal) {
    addCustomer(QStringLiteral("cust-1"), [](CustomerEntry&) {});
    startedWith({});
    seedOrder(QStringLiteral("o-1"), {giftCardLine(1, 1000)}, QStringLiteral("cust-1"));
    const QString saleId = saleOf(finalize(QStringLiteral("o-1"), 0, QStringLiteral("account")));
    db.run([](AppDatabase& d) {
        // Refuses only the change to "issued". Creating the invoice still succeeds, which is why
        // the failure below has an invoice id and number and reports the step "issue".
        d.connection().exec(
            "CREATE TRIGGER refuse_issue BEFORE UPDATE ON invoices WHEN NEW.status = 'issued' "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    });
    createInvoice(saleId);

    const std::vector<Json> failures = audits(QStringLiteral("invoice.create_failed"));
    ASSERT_EQ(failures.size(), 1u);
    const QString invoiceId = QString::fromStdString(failures[0]["invoiceId"].get<std::string>());
    EXPECT_EQ(failures[0]["saleId"], saleId.toStdString());
    EXPECT_EQ(failures[0]["step"], "issue");
    EXPECT_EQ(failures[0]["invoiceNumber"], (QStringLiteral("INV-") + invoiceId.left(8)).toStdString());
    EXPECT_EQ(feedback(), QStringLiteral("Factuur INV-%1 kon niet worden voltooid.").arg(invoiceId.left(8)));
    EXPECT_EQ(state().feedbackKind(), std::optional<QString>("error"));
    EXPECT_EQ(sale(saleId)->status, QStringLiteral("finalized"));
}

// The same card is looked up by a register on its own and by one that has a main register. The
// second must ask the main register and may not fall back on its own table.
TEST_F(PosGiftCardsTest, ALookupChecksLocallyOrAtTheMainRegister) {
    PosShellController& local = startedWith({});
    // Stored directly through the service, without a sale, so the lookup can be tested apart from
    // issuing. The card has the location and tenant of the example shop.
    const GiftCardEntry issued = db.run([](AppDatabase& d) {
        return GiftCardService(d).createGiftCard(std::nullopt, kSalesLocation,
                                                 QDateTime::currentDateTimeUtc(), QStringLiteral("location"),
                                                 QStringLiteral("sale-x"), kSalesTenant, std::nullopt, 1500);
    });
    // The code is given in lower case, although codes are stored in capitals: the lookup must not
    // depend on how the operator types it.
    const GiftCardValidationResult found = QCoro::waitFor(local.lookupGiftCard(issued.code.toLower()));
    EXPECT_TRUE(found.valid);
    ASSERT_TRUE(found.card);
    EXPECT_EQ(found.card->id, issued.id);
    EXPECT_EQ(found.card->remainingValueCents, 1500);
    // This code has the right form but was not issued, so the answer is "not found" and not a
    // complaint about its form.
    const GiftCardValidationResult unknown =
        QCoro::waitFor(local.lookupGiftCard(QStringLiteral("AAAA-BBBB-CCCC")));
    EXPECT_FALSE(unknown.valid);
    EXPECT_EQ(unknown.errorCode, std::optional<QString>("gift_card.not_found"));

    // An extra register whose main register does not answer: no client, or nobody listening.
    QTcpServer closed;
    // Port 0 lets the system choose a free port. After close() nobody listens on it, which gives
    // an address that is well-formed but does not answer.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString deadAddress = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    VenquilHubHttpClientOptions options;
    // Bounds the wait for a main register that does not answer to two seconds.
    options.timeoutOverride = std::chrono::milliseconds(2000);
    const auto client = std::make_shared<VenquilHubHttpClient>(deadAddress, QStringLiteral("device-main"),
                                                               kSalesLocation, kSalesTenant, options);
    for (const bool withClient : {false, true}) {
        SCOPED_TRACE(withClient ? "client without answer" : "no client");
        // Replaces the controller, so `local` must not be used from here on; in the second round
        // the same holds for the first `satellite`.
        PosShellController& satellite = startedWith([&](PosShellReaders& readers) {
            readers.usesMainRegister = [] { return true; };
            readers.hubHttpClient = [withClient, client]() -> std::shared_ptr<VenquilHubHttpClient> {
                return withClient ? client : nullptr;
            };
        });
        // The card is present in this register's own database, and the answer is still
        // "unreachable" without a card. A local hit here would mean that the main register was
        // passed over.
        const GiftCardValidationResult answer = QCoro::waitFor(satellite.lookupGiftCard(issued.code));
        EXPECT_FALSE(answer.valid);
        EXPECT_EQ(answer.card, std::nullopt);
        EXPECT_EQ(answer.errorCode, std::optional<QString>("gift_card.hub_unreachable"));
    }
}

// Opening the drawer without a sale must first be recorded in both the audit events and the fiscal
// journal. If the record cannot be stored, the drawer stays shut.
TEST_F(PosGiftCardsTest, TheDrawerButtonLeavesAnAuditAndFiscalTraceBeforeTheDrawerIsKicked) {
    FakeEscPosPrinter drawer;
    NetworkPrinterSlotV1 slot;
    slot.transport = QStringLiteral("network");
    slot.host = drawer.host();
    slot.port = drawer.port();
    useDrawerPrinter(slot);
    PosShellController& c = startedWith({});
    // Gives the number of audit events and of fiscal journal entries as a pair, so both are
    // compared in one step: (0, 0) after the refusal and (1, 1) after the successful try.
    const auto traces = [this] {
        return std::make_pair(
            count("SELECT count(*) FROM audit_events WHERE type = 'cash_drawer.opened_without_sale'"),
            count("SELECT count(*) FROM fiscal_journal_entries WHERE entry_type = 'cash_drawer_opened' "
                  "AND payload_json LIKE '%\"soort\":\"zonder_verkoop\"%'"));
    };

    // A refused command stores nothing and does not kick.
    db.run([](AppDatabase& d) {
        // Only the audit row is refused. That the journal count stays 0 as well shows that the two
        // are stored together or not at all.
        d.connection().exec(
            "CREATE TRIGGER refuse_drawer BEFORE INSERT ON audit_events "
            "WHEN NEW.type = 'cash_drawer.opened_without_sale' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    });
    QCoro::waitFor(c.openCashDrawer());
    EXPECT_NE(error(), QString());
    EXPECT_EQ(traces(), std::make_pair(qint64(0), qint64(0)));

    // With the trigger gone the same button works, and the error of the first try has to be
    // cleared from the state.
    db.run([](AppDatabase& d) { d.connection().exec("DROP TRIGGER refuse_drawer"); });
    QCoro::waitFor(c.openCashDrawer());
    EXPECT_EQ(error(), QString());
    EXPECT_EQ(traces(), std::make_pair(qint64(1), qint64(1)));
    ASSERT_TRUE(drawer.waitForJobs(1));
    // Exactly one job, so the refused try sent no pulse. The length of 5 is given because the
    // third byte is zero, and without it the array would end after two bytes.
    EXPECT_EQ(drawer.jobs(), std::vector<QByteArray>({QByteArray("\x1B\x70\x00\x32\x32", 5)}));
    EXPECT_FALSE(state().isBusy());
}

// A system printer's queue that holds every job (a paused queue): the pulse is taken back out.
class HoldingSpooler final : public platform::RawPrinterSpooler {
public:
    // Reports job 9 as accepted but held. The test expects the same number back in `withdrawn`.
    platform::RawSpoolerJob sendRawBytes(const QByteArray&, const QString&) override { return {9, true}; }
    // Records the id and reports success, so the caller may take the pulse as removed from the
    // queue.
    bool withdrawJob(const QString&, int jobId) override {
        withdrawn.push_back(jobId);
        return true;
    }
    QStringList listPrinters() override { return {QStringLiteral("EPSON")}; }
    std::vector<int> withdrawn;
};

// The drawer's serial printer is gone: the kick fails and the screen says so, with the port's reason.
TEST_F(PosGiftCardsTest, ADrawerOnASerialPrinterThatIsGoneIsSaidNotToHaveOpened) {
    NetworkPrinterSlotV1 slot;
    slot.transport = QStringLiteral("serial");
    // A device path that does not exist, so opening the port fails and the reason names this path
    // in the message.
    slot.comPort = QStringLiteral("/dev/venquil-printer-gone");
    slot.baudRate = 9600;
    useDrawerPrinter(slot);
    PosShellController& c = startedWith({});

    QCoro::waitFor(c.openCashDrawer());
    // The result of the kick can come after openCashDrawer() has ended, so the event loop runs
    // until the message appears, for at most 10 seconds. The full text is compared only after
    // that.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return feedback().startsWith(QStringLiteral("Lade niet geopend")); }, 10000))
        << feedback().toStdString();
    EXPECT_EQ(feedback(),
              "Lade niet geopend: kan poort /dev/venquil-printer-gone niet openen. Open de lade met "
              "de sleutel.");
    EXPECT_EQ(c.state().feedbackKind(), std::optional<QString>(QStringLiteral("error")));
}

// A pulse left in a paused queue would open the drawer whenever the queue resumes. It has to be
// taken out, and the operator must read that the drawer did not open.
TEST_F(PosGiftCardsTest, ADrawerPulseThePrintersQueueHoldsIsWithdrawnAndTheOperatorTold) {
    NetworkPrinterSlotV1 slot;
    slot.transport = QStringLiteral("windows");
    slot.windowsPrinterName = QStringLiteral("EPSON");
    useDrawerPrinter(slot);
    const auto spooler = std::make_shared<HoldingSpooler>();
    // Replaces the kick service before the controller starts, so the pulse goes to the spooler
    // above. The test keeps a shared pointer to that spooler to read afterwards what was
    // withdrawn; the print lanes remain those of the dependencies.
    deps->cashDrawerKick =
        std::make_unique<CashDrawerKickService>(db.database(), spooler, createSerialPrinterService(),
                                                std::make_shared<DesktopSunmiInternalPrinterService>(),
                                                std::make_shared<NoopUsbPrinterService>(), deps->printLanes);
    PosShellController& c = startedWith({});

    QCoro::waitFor(c.openCashDrawer());
    // The pulse was taken out of the queue, so it never opens the drawer later; the screen says so.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return feedback().startsWith(QStringLiteral("Lade niet geopend")); }, 10000))
        << feedback().toStdString();
    // One withdrawal, with the id that sendRawBytes() gave out: the pulse was sent once and that
    // same job was removed.
    EXPECT_EQ(spooler->withdrawn, std::vector<int>{9});
    EXPECT_EQ(c.state().feedbackKind(), std::optional<QString>(QStringLiteral("error")));
}

} // namespace pos_shell_controller_gift_cards_test
