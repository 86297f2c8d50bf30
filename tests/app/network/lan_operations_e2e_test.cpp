// A main register and an extra register of one location on 127.0.0.1, each built by the composition root
// over its own register database, paired with the code and joined: the operations the main register runs
// for the extra register go over the real hub routes and the extra register's sync outbox. Gift cards
// redeemed once also when answers are lost, a return across registers claimed, refused and booked, stock
// changes reaching both registers, a kitchen ticket printed on the main register's printer by its role,
// customers and invoices with their payments, and an online order accepted once, printed and booked.

#include "app/network/lan_operations_e2e_fixture.h"

#include "app/online/online_bestelling_verwerking.h"
#include "app/pos_shell/service_mode_rules.h"
#include "core/database/sql/connection.h"
#include "core/domain/money/invoice_entries.h"
#include "core/domain/print_entries.h"
#include "core/domain/sales/customer_entry.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/use_cases/gift_cards/gift_card_service.h"
#include "core/use_cases/gift_cards/kadobon_op_hoofdkassa.h"
#include "core/use_cases/invoices/klant_factuur_naar_hoofdkassa.h"
#include "core/use_cases/stock/voorraad_naar_hoofdkassa.h"
#include "services/customer_api/customer_api_client.h"
#include "services/gift_cards/kadobon_via_hoofdkassa.h"
#include "services/online/online_api_transports.h"
#include "services/online/online_orders_service.h"
#include "services/online/online_wachter.h"
#include "services/printing/print_orchestrator.h"
#include "support/fake_escpos_printer.h"
#include "support/fake_online_api.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"

#include <nlohmann/json.hpp>

#include <QUuid>

#include <gtest/gtest.h>

using namespace venquil;

namespace lan_operations_e2e_test {

using venquil::testing::FakeEscPosPrinter;
using venquil::testing::FakeOnlineApi;
using venquil::testing::FakeOnlineRoute;
using venquil::testing::kLanOpsExtraId;
using venquil::testing::kLanOpsLocation;
using venquil::testing::kLanOpsMainId;
using venquil::testing::kLanOpsTenant;
using venquil::testing::LanOpsLocation;
using venquil::testing::LanOpsRegister;
using venquil::testing::LanOpsSatellite;
using venquil::testing::lanWaitUntil;
using venquil::testing::runToEnd;

// Braces are left out so a generated id has the same plain 36-character form as the tenant,
// location and device constants it is stored beside.
QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The time is taken in UTC, so the text has milliseconds and ends in "Z", as in
// 2026-03-01T12:00:00.000Z, whatever time zone the test machine is in.
QString isoNow() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// An outbox row of this register, as its own business step writes it.
void writeOutboxRow(AppDatabase& d, const QString& deviceId, const QString& eventType, qint64 version,
                    const QString& idempotencyKey, const Json& payload) {
    // One fresh id fills the first two fields of the insert, while the idempotency key stays a
    // parameter. A caller can therefore tie the key to a business object, as the gift card test
    // does with "kadobon:" plus the card id, or pass a random one when the row stands alone.
    const QString id = newUuid();
    // The row is stored as pending and nothing is sent here. A test has to call shipOutbox()
    // afterwards before it may expect anything on the main register.
    SyncEventOutboxRepository(d).insertPending(
        SyncEventOutboxInsert{id, id, idempotencyKey, kLanOpsTenant, kLanOpsLocation, deviceId, eventType,
                              version, jsonText(payload), QDateTime::currentDateTimeUtc()});
}

// ---- gift cards ----

std::optional<GiftCardEntry> giftCardOn(LanOpsRegister& reg, const QString& id) {
    // Reads the register's own gift card table directly instead of going through the hub, so a
    // result tells what that one register has stored. The id is captured by value because the
    // lambda is handed over to the register's database.
    return reg.db.run([id](AppDatabase& d) { return GiftCardRepository(d).findById(id); });
}

// A missing card gives -1 and not 0, so a comparison can tell a card that was never stored from
// one that has been redeemed down to nothing.
qint64 balanceOn(LanOpsRegister& reg, const QString& id) {
    const std::optional<GiftCardEntry> card = giftCardOn(reg, id);
    return card ? card->remainingValueCents : -1;
}

// The first card's balance on the main register is followed through every step: 2500, then 1500
// after a redemption of 1000, then 800 after one of 700. Repeated keys must leave those numbers
// alone. A second card starts at 1500 on the extra register and ends at 1100 on the main register.
TEST(LanOperationsThroughTheMainRegister, GiftCardsAreRedeemedOnceAlsoWhenAnswersAreLost) {
    LanOpsLocation location;
    ASSERT_TRUE(location.joined);
    LanOpsRegister& main = location.main;
    LanOpsSatellite& extra = location.extra;
    const QDateTime now = QDateTime::currentDateTimeUtc();

    // The card is made directly by the main register's own service and stored there. The extra
    // register gets no copy, so whatever it learns about this card has to come over the hub.
    const GiftCardEntry card = main.db.run([&](AppDatabase&) {
        return main.deps->giftCards->createGiftCard(std::nullopt, kLanOpsLocation, now, QString(),
                                                    QStringLiteral("sale-kado-1"), kLanOpsTenant,
                                                    std::nullopt, 2500);
    });
    // The hub client is given as a function and not as a pointer, because extra.hub() looks it up
    // again on each call and returns null while the runtime has no client.
    KadobonViaHoofdkassa kadobon([&extra] { return extra.hub(); }, kLanOpsLocation, kLanOpsTenant);

    // Looked up on the extra register: the main register's card, for this location.
    const TaskOutcome<GiftCardValidationResult> found = runToEnd(kadobon.zoekOp(card.code));
    // Two levels are checked: ok() says the call itself went through, valid says the card can be
    // used. An unknown card further down gives ok() with valid false and an error code, so ok()
    // alone would prove little.
    ASSERT_TRUE(found.ok()) << found.errorMessage().toStdString();
    ASSERT_TRUE(found->valid);
    ASSERT_TRUE(found->card.has_value());
    EXPECT_EQ(found->card->id, card.id);
    EXPECT_EQ(found->card->remainingValueCents, 2500);
    EXPECT_EQ(found->card->locationId, kLanOpsLocation);

    // Redeemed once; the same key again gets the same answer and takes nothing more.
    const QString firstKey = newUuid();
    // The first round takes 2500 - 1000 = 1500. The second sends the same key and must report the
    // same 1000 while the balance stays 1500; a key that was ignored would leave 500.
    for (int i = 0; i < 2; ++i) {
        const TaskOutcome<qint64> paid =
            runToEnd(kadobon.wisselIn(card.code, 1000, QStringLiteral("sale-x-1"), firstKey));
        ASSERT_TRUE(paid.ok()) << paid.errorMessage().toStdString();
        EXPECT_EQ(paid.value(), 1000);
        EXPECT_EQ(balanceOn(main, card.id), 1500);
    }

    // Both answers of a redemption lost after the main register took the amount (the extra register sent
    // the request and its retry and heard nothing): a later payment with the same key completes with that
    // deduction and takes nothing more.
    const QString lostKey = newUuid();
    // These calls go straight to the hub client, past the kadobon object, so that object knows
    // nothing of the deduction, just as if the answers had been lost. Both rounds must return the
    // same answer, 700 taken and 1500 - 700 = 800 left, although the second one changes nothing.
    for (int i = 0; i < 2; ++i) {
        const TaskOutcome<std::optional<Json>> lost =
            runToEnd(extra.hub()->kadobonInwisselen(card.code, 700, QStringLiteral("sale-x-2"), lostKey));
        // The outcome wraps an optional, so both layers must be filled before the double
        // dereference on the next line.
        ASSERT_TRUE(lost.ok() && lost->has_value());
        EXPECT_EQ(*lost.value(), (Json{{"deductedCents", 700}, {"balanceAfterCents", 800}}));
    }
    EXPECT_EQ(balanceOn(main, card.id), 800);
    // Key, card, amount and sale are the same as in the lost attempts, so the payment ends as a
    // success with 700. A second deduction would show as a balance of 100 instead of 800.
    const TaskOutcome<qint64> completed =
        runToEnd(kadobon.wisselIn(card.code, 700, QStringLiteral("sale-x-2"), lostKey));
    ASSERT_TRUE(completed.ok()) << completed.errorMessage().toStdString();
    EXPECT_EQ(completed.value(), 700);
    EXPECT_EQ(balanceOn(main, card.id), 800);
    // Nothing of the card is kept on the extra register.
    EXPECT_FALSE(giftCardOn(extra.reg, card.id).has_value());

    // A card issued on the extra register reaches the main register when the outbox ships, and is then
    // redeemed there like its own.
    const GiftCardEntry issued = extra.reg.db.run([&](AppDatabase& d) {
        // The card is stored in the extra register's own database, and the event that carries it
        // is written by the test in the same database call. The payload is the whole card, which
        // is what lets the main register store it under the same id and code.
        GiftCardEntry created = extra.reg.deps->giftCards->createGiftCard(
            std::nullopt, kLanOpsLocation, now, QString(), QStringLiteral("sale-sat-1"), kLanOpsTenant,
            std::nullopt, 1500);
        writeOutboxRow(d, kLanOpsExtraId, QStringLiteral("gift_card.issued.satellite"), 1,
                       QStringLiteral("kadobon:") + created.id, kadobonNaarMap(created));
        return created;
    });
    // The card already exists on the extra register, yet the lookup reports it as not found. That
    // shows the lookup is answered from the main register's cards and does not fall back on local
    // ones.
    const TaskOutcome<GiftCardValidationResult> before = runToEnd(kadobon.zoekOp(issued.code));
    ASSERT_TRUE(before.ok());
    EXPECT_FALSE(before->valid);
    EXPECT_EQ(before->errorCode, "gift_card.not_found");

    extra.reg.shipOutbox();
    // Comparing with a list of one element checks two things at once: there is exactly one row of
    // this type, and it has been delivered.
    EXPECT_EQ(extra.reg.outboxStatuses(QStringLiteral("gift_card.issued.satellite")),
              QStringList{SyncEventOutboxRepository::kSynced()});
    EXPECT_EQ(balanceOn(main, issued.id), 1500);
    // A new key makes this a redemption of its own: 1500 - 400 = 1100 on the main register.
    const TaskOutcome<qint64> redeemed =
        runToEnd(kadobon.wisselIn(issued.code, 400, QStringLiteral("sale-x-3"), newUuid()));
    ASSERT_TRUE(redeemed.ok()) << redeemed.errorMessage().toStdString();
    EXPECT_EQ(redeemed.value(), 400);
    EXPECT_EQ(balanceOn(main, issued.id), 1100);
}

// ---- returns ----

const QString kSoldSaleId = QStringLiteral("7e0c1d2a-3b4c-4d5e-8f60-718293a4b5c6");
// Compared word for word as part of the whole refusal answer. The name in brackets is the name of
// line l1 in soldReceipt(), so renaming that product means changing this text too.
const char* kCoffeeReturnedText = "Deze bon is al teruggeboekt (Koffie), ook als dat op een andere kassa "
                                  "was. Er kan niet meer terug dan er "
                                  "verkocht is.";

// The line total is quantity times unit price, cut off to whole cents: 2 x 280 = 560 for the
// coffees and 1 x 250 = 250 for the tea. The rate is in hundredths of a percent, so 900 stands for
// 9%.
Json soldLine(const char* key, const char* productId, const char* name, double quantity, qint64 unitCents) {
    return Json{{"lineKey", key},
                {"productId", productId},
                {"name", name},
                {"quantity", quantity},
                {"unitPriceCents", unitCents},
                {"lineTotalCents", static_cast<qint64>(quantity * unitCents)},
                {"lineGrossCents", static_cast<qint64>(quantity * unitCents)},
                {"lineType", "product"},
                {"taxRatePercentBasisPoints", 900}};
}

// Receipt 37 of the location series as the main register's sale finalization writes it.
Json soldReceipt() {
    // The totals follow from the two lines: 560 + 250 = 810 including tax, of which 810 x 9 / 109
    // is 67 after rounding, leaving 743. A change to a line has to be carried through to the
    // totals and the payment.
    Json payload = Json::object();
    payload["saleId"] = kSoldSaleId;
    payload["receiptNumber"] = 37;
    payload["receiptSeries"] = "locatie";
    payload["deviceNumber"] = 1;
    payload["deviceSequence"] = 37;
    payload["deviceLabel"] = "Kassa";
    payload["orderId"] = "order-37";
    payload["createdAt"] = isoNow();
    payload["salesChannel"] = "pos";
    payload["order"] = Json{{"orderType", "direct_sale"}, {"salesChannel", "pos"}};
    payload["totals"] =
        Json{{"subtotalCents", 743}, {"taxCents", 67}, {"totalCents", 810}, {"currencyCode", "EUR"}};
    payload["taxes"] = Json::array();
    payload["payments"] =
        Json::array({Json{{"paymentMethodId", "cash"}, {"amountCents", 810}, {"currencyCode", "EUR"}}});
    payload["lines"] =
        Json::array({soldLine("l1", "p-koffie", "Koffie", 2, 280), soldLine("l2", "p-thee", "Thee", 1, 250)});
    return payload;
}

// The extra register's booked return of both coffees, as its linked return writes it.
Json bookedReturn(const QString& retourSaleId) {
    // Quantities and amounts are negative, -2 x 280 = -560. The return points back at the sale
    // through correctionOriginSaleId and at the sold line through originLineKey; its own line key
    // is built from the return's id. The saleId must be the id used in the claim, since that is
    // what lets the booking take the claim's place.
    return Json{{"saleId", retourSaleId},
                {"saleType", "linked_retour"},
                {"correctionOriginSaleId", kSoldSaleId},
                {"receiptNumber", 5},
                {"receiptSeries", "locatie"},
                {"deviceNumber", 2},
                {"createdAt", isoNow()},
                {"lines", Json::array({Json{{"lineKey", retourSaleId.toStdString() + "-l1"},
                                            {"originLineKey", "l1"},
                                            {"productId", "p-koffie"},
                                            {"name", "Koffie"},
                                            {"quantity", -2},
                                            {"unitPriceCents", 280},
                                            {"lineTotalCents", -560},
                                            {"lineType", "product"}}})}};
}

// The regels object maps a line key of the original receipt to the quantity going back, as a
// positive number: {"l1": 2} asks for both coffees, unlike the booked return, which stores -2.
Json claimRequest(const QString& retourSaleId, Json regels) {
    return Json{{"originSaleId", kSoldSaleId},
                {"retourSaleId", retourSaleId},
                {"deviceId", kLanOpsExtraId},
                {"regels", std::move(regels)}};
}

// Of the two coffees sold, the returned quantity must read 2 at every stage after the claim: while
// claimed, once booked, and after the claim is released. Any further coffee is refused throughout,
// while the tea on the same receipt stays returnable.
TEST(LanOperationsThroughTheMainRegister,
     AReturnOfAMainRegisterReceiptIsClaimedRefusedTheSecondTimeAndBooked) {
    LanOpsLocation location;
    ASSERT_TRUE(location.joined);
    LanOpsRegister& main = location.main;
    LanOpsSatellite& extra = location.extra;
    main.db.run([](AppDatabase& d) {
        // The sale is put on the main register solely as an event in its outbox; no sale record is
        // stored. The search below therefore has to find the receipt from that event's payload.
        writeOutboxRow(d, kLanOpsMainId, QStringLiteral("sale.finalized"), 2, newUuid(), soldReceipt());
    });

    // Searches by receipt number 37 without the other search value. EXPECT is used because ASSERT
    // needs a function that returns void; after a failure the empty list makes at(0) throw instead
    // of reading past the end.
    const auto search = [&extra]() -> std::vector<Json> {
        const TaskOutcome<std::optional<std::vector<Json>>> found =
            runToEnd(extra.hub()->retourBonnenZoeken(std::nullopt, 37));
        EXPECT_TRUE(found.ok() && found->has_value());
        return found.ok() && found->has_value() ? *found.value() : std::vector<Json>{};
    };
    // After a failed call this gives a null Json, which equals neither the accepted nor the
    // refused answer, so the comparison at the call site fails as well.
    const auto claim = [&extra](const QString& retourSaleId, Json regels) -> Json {
        const TaskOutcome<std::optional<Json>> answer =
            runToEnd(extra.hub()->retourClaimen(claimRequest(retourSaleId, std::move(regels))));
        EXPECT_TRUE(answer.ok() && answer->has_value());
        return answer.ok() && answer->has_value() ? *answer.value() : Json();
    };
    const Json refused{{"ok", false}, {"melding", kCoffeeReturnedText}};

    // Found on the extra register, with where it was sold and nothing returned yet.
    std::vector<Json> found = search();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].value("saleId", std::string()), kSoldSaleId.toStdString());
    EXPECT_EQ(found[0].value("bronDeviceId", std::string()), kLanOpsMainId.toStdString());
    // alTerug maps line keys to quantities already going back. Before any claim it must be an
    // empty object, not null and not a list of zeros.
    EXPECT_EQ(found[0]["alTerug"], Json::object());
    // soldReceipt() is built a second time here. Its createdAt differs from the stored one, but
    // the lines hold no time, so they can be compared in full.
    EXPECT_EQ(found[0]["lines"], soldReceipt()["lines"]);

    // Both coffees claimed; the same coffees under another return are refused.
    const QString retourSaleId = newUuid();
    // Two were sold and two are claimed, so nothing is left. The next claim, for one coffee under
    // a different return id, would bring the total to 3 of 2 and is refused. The claim already
    // counts in alTerug although nothing has been booked yet.
    EXPECT_EQ(claim(retourSaleId, Json{{"l1", 2}}), (Json{{"ok", true}}));
    EXPECT_EQ(claim(newUuid(), Json{{"l1", 1}}), refused);
    EXPECT_EQ(search().at(0)["alTerug"], (Json{{"l1", 2.0}}));

    // The return is booked on the extra register; once its sale event is in the main register's outbox
    // the return counts and its claim no longer does (not twice, and not after it is released).
    extra.reg.db.run([&](AppDatabase& d) {
        // The booking uses the claimed retourSaleId and not a new id. With another id, claim and
        // booking would be two separate returns of the same coffees.
        writeOutboxRow(d, kLanOpsExtraId, QStringLiteral("sale.finalized"), 2, newUuid(),
                       bookedReturn(retourSaleId));
    });
    extra.reg.shipOutbox();
    EXPECT_EQ(extra.reg.outboxStatuses(QStringLiteral("sale.finalized")),
              QStringList{SyncEventOutboxRepository::kSynced()});
    // The two rows are the main register's own sale and the return that has just arrived from the
    // extra register.
    EXPECT_EQ(main.outboxRows(QStringLiteral("sale.finalized")), 2);
    // The quantity stays 2 and does not become 4, so the claim and its booking are not added
    // together.
    EXPECT_EQ(search().at(0)["alTerug"], (Json{{"l1", 2.0}}));
    // Releasing the claim after the booking must not hand the coffees back: the quantity stays 2,
    // now resting on the booked return alone.
    EXPECT_TRUE(runToEnd(extra.hub()->retourVrijgeven(retourSaleId)).ok());
    EXPECT_EQ(search().at(0)["alTerug"], (Json{{"l1", 2.0}}));
    const QString later = newUuid();
    // The refused coffee claim leaves nothing behind under this return id, so the same id can
    // still claim the tea, of which one was sold and none returned.
    EXPECT_EQ(claim(later, Json{{"l1", 1}}), refused);
    // The tea of the same receipt can still go back.
    EXPECT_EQ(claim(later, Json{{"l2", 1}}), (Json{{"ok", true}}));
}

// ---- stock ----

constexpr auto stockOf = &venquil::testing::lanOpsStockOf;
// Short names for the fixture's helpers. Texts have the form "low/5", "sold_out" or "in_stock"; a
// product without a stored entry also reads as "in_stock".
constexpr auto stockText = &venquil::testing::lanOpsStockText;

// Changes the stock through the register's sales-side store.
template <typename Change> void changeStock(LanOpsRegister& reg, Change change) {
    // The lambda ignores its AppDatabase because the store comes from the register's dependencies,
    // but the change still runs inside db.run, like the other database work in these tests.
    reg.db.run([&reg, change](AppDatabase&) { change(*reg.deps->voorraadNaarHoofdkassa); });
}

// Stock travels two different ways. Extra to main goes through the outbox and moves when the test
// ships it; main to extra arrives as a LAN event at its own pace. Checks on the main register can
// therefore follow shipOutbox() directly, while checks on the extra register of what the main
// register sent have to wait.
TEST(LanOperationsThroughTheMainRegister, StockChangesReachTheMainRegisterOnceAndComeBackToTheExtraRegister) {
    LanOpsLocation location;
    ASSERT_TRUE(location.joined);
    LanOpsRegister& main = location.main;
    LanOpsSatellite& extra = location.extra;
    const QString stateEvent = QStringLiteral("stock.availability.state");
    // Polls until both registers show the same text and returns false on a timeout, because the
    // main register's list reaches the extra register some time after the outbox has shipped.
    const auto both = [&](const QString& productId, const QString& expected) {
        return lanWaitUntil([&] {
            return stockText(main, productId) == expected && stockText(extra.reg, productId) == expected;
        });
    };

    // Sold out on the extra register: local at once, on the main register once the outbox shipped, and
    // back on the extra register with the main register's list.
    changeStock(extra.reg, [](VoorraadNaarHoofdkassa& stock) {
        stock.setStatus(kLanOpsTenant, kLanOpsLocation, QStringLiteral("p-koffie"),
                        ProductAvailabilityStatus::soldOut,
                        AvailabilityChange{.actorName = QStringLiteral("Bram")});
    });
    EXPECT_EQ(stockText(extra.reg, QStringLiteral("p-koffie")), "sold_out");
    // Still in stock here, since the change waits in the extra register's outbox and no other path
    // carries it to the main register.
    EXPECT_EQ(stockText(main, QStringLiteral("p-koffie")), "in_stock");
    extra.reg.shipOutbox();
    EXPECT_EQ(extra.reg.outboxStatuses(QStringLiteral("stock.availability.reported")),
              QStringList{SyncEventOutboxRepository::kSynced()});
    EXPECT_EQ(stockText(main, QStringLiteral("p-koffie")), "sold_out");
    EXPECT_EQ(stockOf(main, QStringLiteral("p-koffie"))->updatedByName, std::optional<QString>("Bram"));
    // The main register's whole list, as the extra register received it.
    const auto lastStateItems = [&extra, &stateEvent] {
        // Searched from the newest event backwards, because several lists may have arrived and an
        // earlier one no longer describes the stock. Without a suitable event the result is a null
        // Json, which does not match the expected list, so the caller keeps waiting.
        for (auto e = extra.events.rbegin(); e != extra.events.rend(); ++e)
            if (e->eventType == stateEvent && e->payload.contains("items"))
                return e->payload["items"];
        return Json();
    };
    const Json soldOutCoffee =
        Json::array({Json{{"productId", "p-koffie"}, {"status", "sold_out"}, {"updatedByName", "Bram"}}});
    const auto withoutTimes = [](Json items) {
        // The update time differs on each run and the remaining count is not part of the expected
        // object, so both are removed from a copy; the received event stays as it was.
        for (Json& item : items)
            if (item.is_object()) {
                item.erase("remainingCount");
                item.erase("updatedAt");
            }
        return items;
    };
    EXPECT_TRUE(lanWaitUntil([&] { return withoutTimes(lastStateItems()) == soldOutCoffee; }))
        << lastStateItems().dump();

    // A count on the extra register is applied once, also when its event is delivered again.
    changeStock(extra.reg, [](VoorraadNaarHoofdkassa& stock) {
        // A count of 5 is set first, so that the deduction below has a known start: 5 - 2 = 3 on
        // both registers.
        stock.setStatus(kLanOpsTenant, kLanOpsLocation, QStringLiteral("p-thee"),
                        ProductAvailabilityStatus::low, AvailabilityChange{.remainingCount = 5});
    });
    extra.reg.shipOutbox();
    ASSERT_TRUE(both(QStringLiteral("p-thee"), QStringLiteral("low/5")));
    changeStock(extra.reg, [](VoorraadNaarHoofdkassa& stock) {
        stock.telAf(2, kLanOpsTenant, kLanOpsLocation, QStringLiteral("p-thee"));
    });
    extra.reg.shipOutbox();
    ASSERT_TRUE(both(QStringLiteral("p-thee"), QStringLiteral("low/3")));
    // Setting the delivered row back to pending makes the outbox send the very same event again,
    // with its original ids and key. If the main register applied it a second time, the tea would
    // go from 3 to 1.
    extra.reg.db.run([](AppDatabase& d) {
        d.connection().exec("UPDATE sync_event_outbox SET sync_status = 'pending' "
                            "WHERE event_type = 'stock.availability.counted'");
    });
    extra.reg.shipOutbox();
    EXPECT_EQ(extra.reg.outboxStatuses(QStringLiteral("stock.availability.counted")),
              QStringList{SyncEventOutboxRepository::kSynced()});
    EXPECT_EQ(stockText(main, QStringLiteral("p-thee")), "low/3");

    // Changes on the main register reach the extra register and write no event there; a product missing
    // from the main register's list is in stock again on the extra register.
    changeStock(main, [](VoorraadNaarHoofdkassa& stock) {
        // No outbox is shipped after these changes: they are made on the main register, which
        // sends its list to the extra register by itself.
        stock.setStatus(kLanOpsTenant, kLanOpsLocation, QStringLiteral("p-cola"),
                        ProductAvailabilityStatus::low, AvailabilityChange{.remainingCount = 4});
        stock.setStatus(kLanOpsTenant, kLanOpsLocation, QStringLiteral("p-koffie"),
                        ProductAvailabilityStatus::inStock);
    });
    EXPECT_TRUE(both(QStringLiteral("p-cola"), QStringLiteral("low/4")));
    EXPECT_TRUE(both(QStringLiteral("p-koffie"), QStringLiteral("in_stock")));
    // The tea was not touched in this step. It must survive the new list with its count, which
    // shows that taking over a list does not reset products still on it.
    EXPECT_EQ(stockText(extra.reg, QStringLiteral("p-thee")), "low/3");
    EXPECT_EQ(main.outboxRows(QStringLiteral("stock.availability.reported")), 0);
    // Taking the main register's list over reports nothing back.
    EXPECT_EQ(extra.reg.outboxRows(QStringLiteral("stock.availability.reported")), 2);
}

// ---- print relay ----

// The main register's printer routing: one printer slot, on the fake printer.
void routeSlotOneTo(LanOpsRegister& main, const FakeEscPosPrinter& printer) {
    // The slot's id is "keuken", while the ticket asks for the role p1. The role therefore refers
    // to the position in this list and not to the id, and with a single slot p2 does not exist.
    NetworkPrinterRoutingConfigV2 routing;
    NetworkPrinterSlotV1 slot;
    slot.id = QStringLiteral("keuken");
    slot.label = QStringLiteral("Keuken");
    slot.host = printer.host();
    slot.port = printer.port();
    routing.printers.push_back(slot);
    const QDateTime at = QDateTime::currentDateTimeUtc();
    main.db.run([&](AppDatabase& d) {
        PrintRoutingSettingEntry settings;
        settings.id = PrintRoutingSettingsRepository::kDefaultId();
        settings.updatedAt = at;
        settings.extendedRoutingJson = routing.encode();
        PrintRoutingSettingsRepository(d).upsert(settings);
        // The printer is stored twice, in the routing and as a print target whose id is derived
        // from the slot's id. Both must carry the same host and port.
        PrintTargetRepository(d).upsert({NetworkPrinterMaterializer::receiptTargetId(slot.id),
                                         QStringLiteral("receipt"), printer.host(), printer.port(),
                                         std::nullopt, at});
    });
}

// A kitchen ticket stored on the extra register for a printer "via de hoofdkassa" with this role.
QString storeKitchenTicket(LanOpsSatellite& extra, const QString& targetId, const QString& roleAddress) {
    UuidIdSource& ids = UuidIdSource::instance();
    const QDateTime at = QDateTime::currentDateTimeUtc();
    return extra.reg.db.run([&](AppDatabase& d) {
        // The address is a role such as "hub:p1" with port 0, not a network address, so the extra
        // register has nothing it could connect to itself and must hand the ticket to the main
        // register.
        PrintTargetRepository(d).upsert(
            {targetId, QStringLiteral("order_ticket"), roleAddress, 0, std::nullopt, at});
        const Json payload{{"targetId", targetId},
                           {"tableName", "Tafel 5"},
                           {"lines", Json::array({Json{{"name", "Tosti kaas"}, {"quantity", 2}}})}};
        // Returns the id of the stored document. Nothing is printed yet; the test passes that id
        // to the print orchestrator and uses it again to look up the journal.
        return enqueuePrintDocument(
            d, ids, {QStringLiteral("order_ticket"), QStringLiteral("order-1"), jsonText(payload), at});
    });
}

std::optional<PrintJournalEntry> journalOf(LanOpsSatellite& extra, const QString& documentId) {
    return extra.reg.db.run(
        [documentId](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId(documentId); });
}

TEST(LanOperationsThroughTheMainRegister, AKitchenTicketByPrinterRoleComesOutOfTheMainRegistersPrinter) {
    LanOpsLocation location;
    ASSERT_TRUE(location.joined);
    FakeEscPosPrinter printer;
    routeSlotOneTo(location.main, printer);
    LanOpsSatellite& extra = location.extra;

    const QString ticket =
        storeKitchenTicket(extra, QStringLiteral("keuken-via-hoofdkassa"), QStringLiteral("hub:p1"));
    const TaskOutcome<PrintOrchestratorResult> printed =
        runToEnd(extra.reg.deps->printOrchestrator->handlePrintDocument(ticket));
    // ok() means that handling the document ran to its end. Whether paper came out is in the
    // status, and a refused ticket below is also ok() but has status "failed".
    ASSERT_TRUE(printed.ok()) << printed.errorMessage().toStdString();
    EXPECT_EQ(printed->status, "printed")
        << journalOf(extra, ticket)->lastError.value_or(QString()).toStdString();
    // The job reaches the fake printer over a connection of its own, so the test waits for it
    // before reading. The text is compared in lower case, so capitals used in the ticket layout do
    // not matter.
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(printer.jobs().front().toLower().contains("tosti kaas"))
        << printer.jobs().front().toStdString();

    // A role the main register does not have fails on the extra register with the main register's text.
    const QString missing =
        storeKitchenTicket(extra, QStringLiteral("bar-via-hoofdkassa"), QStringLiteral("hub:p2"));
    const TaskOutcome<PrintOrchestratorResult> refused =
        runToEnd(extra.reg.deps->printOrchestrator->handlePrintDocument(missing));
    ASSERT_TRUE(refused.ok()) << refused.errorMessage().toStdString();
    EXPECT_EQ(refused->status, "failed");
    const QString error = journalOf(extra, missing)->lastError.value_or(QString());
    // The journal text has two parts: the extra register's own prefix with the HTTP status, then
    // the reason given by the main register. They are checked apart, so whatever stands between
    // them is left open.
    EXPECT_TRUE(error.startsWith(QStringLiteral("hub.print_failed: 502"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral(
        "hub_print.role_not_configured: rol p2 bestaat niet op de hoofdkassa (1 printer(s) ingericht).")))
        << error.toStdString();
    // Still the one job from the first ticket, so the refused ticket did not come out on the
    // printer that does exist.
    EXPECT_EQ(printer.jobs().size(), 1u);
}

// ---- customers and invoices ----

const QString kCustomerId = QStringLiteral("0c9d8e7f-6a5b-4c3d-9e2f-1a0b9c8d7e6f");
const QString kInvoiceId = QStringLiteral("5d4c3b2a-1f0e-4d9c-8b7a-6f5e4d3c2b1a");

// The fixed id links the three records: the invoice and both payments refer to this customer
// through kCustomerId.
CustomerEntry satelliteCustomer(const QDateTime& at) {
    CustomerEntry customer;
    customer.id = kCustomerId;
    customer.tenantId = kLanOpsTenant;
    customer.locationId = kLanOpsLocation;
    customer.name = QStringLiteral("Bakkerij De Korf");
    customer.email = QStringLiteral("administratie@dekorf.example");
    customer.allowAccountSales = true;
    customer.recordNr = 1;
    customer.isActive = true;
    customer.version = 1;
    customer.createdAt = customer.updatedAt = at;
    return customer;
}

// The amounts include 9% tax: 1000 x 9 / 109 is 83 after rounding, leaving 917. No paid amount is
// set and the status is "issued", so the paid amount and status checked later must come from the
// payments.
InvoiceEntry satelliteInvoice(const QDateTime& at) {
    InvoiceEntry invoice;
    invoice.id = kInvoiceId;
    invoice.tenantId = kLanOpsTenant;
    invoice.locationId = kLanOpsLocation;
    invoice.customerId = kCustomerId;
    invoice.invoiceNumber = QStringLiteral("F-2026-0007");
    invoice.invoiceDate = at;
    invoice.dueDate = at.addDays(30);
    invoice.status = QStringLiteral("issued");
    invoice.subtotalCents = 917;
    invoice.taxCents = 83;
    invoice.totalCents = 1000;
    invoice.currencyCode = QStringLiteral("EUR");
    invoice.version = 1;
    invoice.createdAt = invoice.updatedAt = at;
    return invoice;
}

// Each call makes a new payment id and command id, so 400 and 600 count as two payments and not as
// one that is sent twice.
InvoicePaymentEntry satellitePayment(qint64 cents, const QDateTime& at) {
    InvoicePaymentEntry payment;
    payment.id = newUuid();
    payment.tenantId = kLanOpsTenant;
    payment.locationId = kLanOpsLocation;
    payment.deviceId = kLanOpsExtraId;
    payment.invoiceId = kInvoiceId;
    payment.customerId = kCustomerId;
    payment.amountCents = cents;
    payment.paidVia = QStringLiteral("card");
    payment.receivedAt = at;
    payment.commandId = newUuid();
    payment.createdAt = at;
    return payment;
}

// The report writes its events through a reporter on the extra register's database, and the outbox
// is shipped right after. When this returns the events have been delivered, so callers can check
// the main register without waiting.
template <typename Report> void reportFromExtra(LanOpsSatellite& extra, Report report) {
    extra.reg.db.run([report](AppDatabase& d) {
        KlantFactuurNaarHoofdkassa reporter(d, kLanOpsTenant, kLanOpsLocation, kLanOpsExtraId);
        report(reporter);
    });
    extra.reg.shipOutbox();
}

TEST(LanOperationsThroughTheMainRegister,
     CustomersInvoicesAndPaymentsOfTheExtraRegisterArriveWithTheirPaidStatus) {
    LanOpsLocation location;
    ASSERT_TRUE(location.joined);
    LanOpsRegister& main = location.main;
    LanOpsSatellite& extra = location.extra;
    const QDateTime at = QDateTime::currentDateTimeUtc();
    const auto invoiceOnMain = [&main] {
        return main.db.run([](AppDatabase& d) { return InvoiceRepository(d).findById(kInvoiceId); });
    };

    reportFromExtra(extra, [at](KlantFactuurNaarHoofdkassa& r) { r.meldKlant(satelliteCustomer(at)); });
    const std::optional<CustomerEntry> customer =
        main.db.run([](AppDatabase& d) { return CustomerRepository(d).findById(kCustomerId); });
    ASSERT_TRUE(customer.has_value());
    EXPECT_EQ(customer->name, "Bakkerij De Korf");
    EXPECT_EQ(customer->email, std::optional<QString>("administratie@dekorf.example"));
    EXPECT_TRUE(customer->allowAccountSales);

    // A payment shipped before its invoice is kept and counts once the invoice arrives.
    reportFromExtra(extra,
                    [at](KlantFactuurNaarHoofdkassa& r) { r.meldOntvangst(satellitePayment(400, at)); });
    // The early payment must not create an invoice by itself; it waits on the main register until
    // the invoice with its id arrives.
    EXPECT_FALSE(invoiceOnMain().has_value());
    reportFromExtra(extra, [at](KlantFactuurNaarHoofdkassa& r) {
        r.meldFactuur(satelliteInvoice(at), satelliteCustomer(at));
    });
    std::optional<InvoiceEntry> invoice = invoiceOnMain();
    ASSERT_TRUE(invoice.has_value());
    EXPECT_EQ(invoice->customerId, kCustomerId);
    EXPECT_EQ(invoice->invoiceNumber, std::optional<QString>("F-2026-0007"));
    EXPECT_EQ(invoice->totalCents, 1000);
    // The invoice was sent without a paid amount, so these 400 come from the payment that was
    // already there: 400 of 1000 gives "partially_paid" and not the "issued" it was sent with.
    EXPECT_EQ(invoice->paidCents, 400);
    EXPECT_EQ(invoice->status, "partially_paid");

    // The rest paid later: paid in full.
    reportFromExtra(extra,
                    [at](KlantFactuurNaarHoofdkassa& r) { r.meldOntvangst(satellitePayment(600, at)); });
    invoice = invoiceOnMain();
    ASSERT_TRUE(invoice.has_value());
    // 400 + 600 = 1000, exactly the total, which turns the status into "paid".
    EXPECT_EQ(invoice->paidCents, 1000);
    EXPECT_EQ(invoice->status, "paid");
    // One row is expected for each type. The invoice report was also given the customer, yet the
    // customer still has a single event of its own.
    for (const QString& type :
         {KlantFactuurNaarHoofdkassa::kCustomerEvent(), KlantFactuurNaarHoofdkassa::kInvoiceEvent()})
        EXPECT_EQ(extra.reg.outboxStatuses(type), QStringList{SyncEventOutboxRepository::kSynced()})
            << type.toStdString();
    EXPECT_EQ(extra.reg.outboxStatuses(KlantFactuurNaarHoofdkassa::kPaymentEvent()),
              (QStringList{SyncEventOutboxRepository::kSynced(), SyncEventOutboxRepository::kSynced()}));

    // The extra register lists the invoice through the main register as paid.
    const TaskOutcome<std::optional<Json>> listed = runToEnd(
        extra.hub()->facturenOpvragen(HubFacturenVraag{.alleenOpen = false, .customerId = kCustomerId}));
    // The request sets alleenOpen to false because the invoice has been paid in full by now and
    // the list must not be limited to open ones.
    ASSERT_TRUE(listed.ok() && listed->has_value());
    const std::string listing = listed.value()->dump();
    EXPECT_NE(listing.find(kInvoiceId.toStdString()), std::string::npos) << listing;
}

// ---- online orders ----

// A prepaid pickup order of the online shop, waiting for acceptance.
Json onlineOrder() {
    // Two lattes at 350 make 700, already paid online. Sequence number 12 comes back as "A12" in
    // the notice and on the printed ticket, and the product id must match the product seeded on
    // the main register.
    return Json{{"id", "web-1"},
                {"publicCode", "K3F9"},
                {"seqNo", 12},
                {"status", "awaiting_acceptance"},
                {"fulfillmentType", "pickup"},
                {"paymentMode", "online_prepaid"},
                {"paymentStatus", "paid"},
                {"customerName", "Eva de Vries"},
                {"createdAt", isoNow()},
                {"subtotalCents", 700},
                {"totalCents", 700},
                {"lines", Json::array({Json{{"productId", "p-latte"},
                                            {"name", "Latte"},
                                            {"quantity", 2},
                                            {"unitPriceCents", 350},
                                            {"lineTotalCents", 700}}})}};
}

// One register's watcher with the booking service as its booking operation, as the sales session owns it.
struct OnlineWatch {
    // The watcher keeps a plain pointer to the service and callbacks that capture this object, so
    // an OnlineWatch must not be moved after construction. The watcher is declared after service
    // and booking, which means it is destroyed before them.
    OnlineWatch(LanOpsRegister& reg, std::unique_ptr<OnlineOrdersService> orders, bool mayAccept)
        : service(std::move(orders)), booking(*reg.deps, modes, bookingOptions(reg)) {
        OnlineWachter::Deps deps;
        deps.service = service.get();
        deps.deviceId = reg.deviceId;
        deps.magZelfAccepteren = mayAccept;
        AppDatabase* database = &reg.db.database();
        // Tells whether a marker is stored on this register. The key is taken by value, because
        // the coroutine may be suspended while the database works and a reference could be gone by
        // then.
        deps.markerBestaat = [database](QString key) -> QCoro::Task<bool> {
            auto reading = database->run(
                [key](AppDatabase& d) { return PosLocalKvRepository(d).getString(key).has_value(); });
            const bool exists = co_await reading;
            co_return exists;
        };
        // Both registers answer yes here, so whether one accepts an order is decided by
        // magZelfAccepteren alone: true for the main register, false for the extra one.
        deps.automatischAccepteren = []() -> QCoro::Task<bool> { co_return true; };
        deps.melding = [this](QString text) { notices << text; };
        deps.verwerk = [this](OnlineOrderDetail detail) {
            return booking.verwerkOnlineBestellingEenmalig(std::move(detail));
        };
        deps.annuleer = [](OnlineOrderDetail) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        // The dependencies are moved into the watcher, so every callback has to be set before this
        // line.
        wachter = std::make_unique<OnlineWachter>(std::move(deps));
    }

    // Documents go into the folder of the register's own database, which keeps the files of the
    // two registers apart.
    static OnlineBestellingVerwerkingOpties bookingOptions(LanOpsRegister& reg) {
        OnlineBestellingVerwerkingOpties options;
        options.documentsFolder = reg.db.folder();
        return options;
    }

    // Runs one round and returns its count. Here that is 1 while the order waits for acceptance
    // and 0 once it has been accepted; a failed round gives no value, which differs from both.
    std::optional<int> pass() {
        const TaskOutcome<std::optional<int>> counted = runToEnd(wachter->ronde());
        EXPECT_TRUE(counted.ok()) << counted.errorMessage().toStdString();
        return counted.ok() ? counted.value() : std::nullopt;
    }

    std::unique_ptr<OnlineOrdersService> service;
    PosServiceModeStore modes;
    OnlineBestellingVerwerking booking;
    std::unique_ptr<OnlineWachter> wachter;
    QStringList notices;
};

std::optional<QString> markerOn(LanOpsRegister& reg, const QString& key) {
    return reg.db.run([key](AppDatabase& d) { return PosLocalKvRepository(d).getString(key); });
}

// Counts directly in one register's database. A query without a result counts as 0, so a "nothing
// stored" check relies on the table name in the SQL being right.
qint64 countOn(LanOpsRegister& reg, const char* sqlText) {
    return reg.db.run(
        [sqlText](AppDatabase& d) { return d.connection().queryScalar<qint64>(sqlText).value_or(0); });
}

TEST(LanOperationsThroughTheMainRegister,
     AnOnlineOrderIsAcceptedOnceByTheMainRegisterPrintedAndBookedAsAWebshopSale) {
    // The shop and the printer are declared before the location, so they are destroyed after it
    // and still exist while the registers shut down.
    FakeOnlineApi shop;
    shop.setFulfillment(Json{{"autoAcceptEnabled", true}});
    shop.addOrder(onlineOrder());
    FakeEscPosPrinter counterPrinter;

    LanOpsLocation location;
    ASSERT_TRUE(location.joined);
    LanOpsRegister& main = location.main;
    LanOpsSatellite& extra = location.extra;
    main.db.run([&](AppDatabase& d) {
        // Booking needs the ordered product with its tax rate on the main register, so both are
        // stored there under this test's tenant. The sample product takes the id p-latte, the one
        // named in the order line.
        TaxRateEntry rate = venquil::testing::sampleTaxRate(QStringLiteral("btw-9"), 900);
        rate.tenantId = kLanOpsTenant;
        venquil::testing::seedTaxRate(d, rate);
        ProductEntry coffee =
            venquil::testing::sampleProduct(QStringLiteral("p-latte"), QStringLiteral("Latte"));
        coffee.tenantId = kLanOpsTenant;
        coffee.taxRateId = QStringLiteral("btw-9");
        venquil::testing::seedProduct(d, coffee);
        PrintTargetRepository(d).upsert({QStringLiteral("bon-1"), QStringLiteral("receipt"),
                                         counterPrinter.host(), counterPrinter.port(), std::nullopt,
                                         QDateTime::currentDateTimeUtc()});
    });
    // The main register reaches the online shop with its customer API client; the extra register only
    // through the main register.
    main.deps->customerApi =
        std::make_unique<CustomerApiClient>(shop.baseUrl(), kLanOpsMainId, kLanOpsTenant);
    // This watcher talks to the shop directly and may accept, while the one below reaches the same
    // shop through the main register's hub and may not.
    OnlineWatch onMain(
        main,
        OnlineOrdersService::tryCreate(kLanOpsMainId, kLanOpsLocation, kLanOpsTenant, {}, shop.baseUrl()),
        true);
    OnlineWatch onExtra(extra.reg,
                        std::make_unique<OnlineOrdersService>(
                            std::make_unique<OnlineApiViaHoofdkassa>([&extra] { return extra.hub(); })),
                        false);
    // tryCreate can return nothing, so the service is checked before the first round uses it.
    ASSERT_TRUE(onMain.service);

    // The extra register sees the new order through the main register and leaves it.
    EXPECT_EQ(onExtra.pass(), std::optional<int>(1));
    EXPECT_TRUE(shop.requestsOf(FakeOnlineRoute::accept).empty());

    // The main register accepts it automatically, prints its counter ticket and books it.
    EXPECT_EQ(onMain.pass(), std::optional<int>(0));
    // The extra register has already done its round, so the single accept request is the main
    // register's, which the device id on the shop's order confirms.
    ASSERT_EQ(shop.requestsOf(FakeOnlineRoute::accept).size(), 1u);
    EXPECT_EQ(shop.order(QStringLiteral("web-1"))->value("acceptedByDeviceId", std::string()),
              kLanOpsMainId.toStdString());
    EXPECT_EQ(onMain.notices, QStringList{QStringLiteral("Online bestelling A12 automatisch geaccepteerd.")});
    EXPECT_EQ(countOn(main, "SELECT COUNT(*) FROM print_documents WHERE type = 'online_order_ticket' "
                            "AND reference_id = 'web-1'"),
              1);
    ASSERT_TRUE(counterPrinter.waitForJobs(1));
    EXPECT_TRUE(std::any_of(counterPrinter.jobs().begin(), counterPrinter.jobs().end(),
                            [](const QByteArray& job) { return job.contains("A12"); }));

    // This marker links the shop's order to the sale by holding the sale's id. An empty value
    // means that nothing was booked, and the checks below would have no sale to read.
    const QString saleId = markerOn(main, QStringLiteral("online.verkoop.web-1")).value_or(QString());
    ASSERT_FALSE(saleId.isEmpty());
    const std::optional<SaleEntry> sale =
        main.db.run([saleId](AppDatabase& d) { return SalesRepository(d).findById(saleId); });
    ASSERT_TRUE(sale.has_value());
    EXPECT_EQ(sale->status, "finalized");
    EXPECT_EQ(sale->salesChannelSnapshot, std::optional<QString>("webshop"));
    EXPECT_EQ(sale->totalCents, 700);
    const std::vector<SalePaymentEntry> payments =
        main.db.run([saleId](AppDatabase& d) { return SalesRepository(d).listSalePayments(saleId); });
    // One payment for the full 700 under the method "online", so the order counts as paid in the
    // shop and not as money received at the counter.
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].paymentMethodId, "online");
    EXPECT_EQ(payments[0].amountCents, 700);
    EXPECT_TRUE(markerOn(main, QStringLiteral("online.verwerkt.web-1")).has_value());

    // Later passes on both registers accept, print and book nothing more.
    const qint64 documents = countOn(main, "SELECT COUNT(*) FROM print_documents");
    EXPECT_EQ(onMain.pass(), std::optional<int>(0));
    onExtra.pass();
    EXPECT_EQ(shop.requestsOf(FakeOnlineRoute::accept).size(), 1u);
    EXPECT_EQ(countOn(main, "SELECT COUNT(*) FROM sales"), 1);
    EXPECT_EQ(countOn(main, "SELECT COUNT(*) FROM print_documents"), documents);
    EXPECT_EQ(countOn(extra.reg, "SELECT COUNT(*) FROM sales"), 0);
    EXPECT_EQ(countOn(extra.reg, "SELECT COUNT(*) FROM print_documents"), 0);
    // The marker for a processed order belongs to the register that booked it; the extra register
    // has looked at the order twice without marking it.
    EXPECT_FALSE(markerOn(extra.reg, QStringLiteral("online.verwerkt.web-1")).has_value());
    EXPECT_TRUE(onExtra.notices.isEmpty());
}

} // namespace lan_operations_e2e_test
