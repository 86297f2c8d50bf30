// Booking the remaining counts of counted products against the lines of orders: each line remembers what it
// took, so reconciling again changes nothing, and lines that leave the order or return goods count back.

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace venquil;

namespace voorraad_boeking_test {

using venquil::testing::kSalesLocation;
using venquil::testing::kSalesTenant;
using venquil::testing::TempAppDatabase;

namespace {

// The scene holds one order, and its helpers fall back to this line and product, so most cases
// need to name neither.
const QString kOrder = QStringLiteral("o-1");
const QString kLine = QStringLiteral("l-1");
const QString kCola = QStringLiteral("p-cola");

// Builds a product line that has not been booked yet. The quantity is a double because weighed
// goods and returns are lines too, as 0.35 or -2.
OrderLineEntry boekingLine(const QString& id, const std::optional<QString>& productId, double quantity,
                           int second = 0) {
    OrderLineEntry line;
    line.id = id;
    line.tenantId = kSalesTenant;
    line.locationId = kSalesLocation;
    line.orderId = kOrder;
    line.productId = productId;
    line.lineType = QStringLiteral("product");
    line.name = QStringLiteral("Cola");
    line.quantity = quantity;
    line.unitPriceCents = 250;
    line.version = 1;
    // The offset in seconds sets the age of lines on one order. The booking starts with the
    // oldest, so it decides who gets the last units when there are too few.
    line.createdAt = venquil::testing::salesCommandTime().addSecs(second);
    line.updatedAt = line.createdAt;
    return line;
}

// One register database with an open order of the sales location and the booking over the plain store.
struct BoekingScene {
    // The order is seeded without lines or counts; a test adds those itself, in the order its
    // story needs.
    BoekingScene() {
        db.run([](AppDatabase& d) {
            venquil::testing::seedOrder(d, venquil::testing::sampleOrder(kOrder, std::nullopt, std::nullopt));
        });
    }

    // Runs a job with a store and a booking made for that one call. Both are gone when the job
    // returns, so it may hand back values but no reference to them. The clock and id source come
    // from the scene and carry on across jobs.
    template <typename Job> auto inJob(Job job) {
        return db.run([this, job](AppDatabase& d) {
            ProductAvailabilityRepository store(d, ids, clock);
            OrderVoorraadBoeking booking(d, store);
            return job(d, store, booking);
        });
    }
    // Writes through the repository and not through the report command, so states can be set up
    // directly without a bus, an audit trail or a fresh command id.
    void setCount(const QString& productId, std::optional<qint64> remaining,
                  ProductAvailabilityStatus status = ProductAvailabilityStatus::low) {
        inJob([&](AppDatabase&, ProductAvailabilityRepository& store, OrderVoorraadBoeking&) {
            store.setStatus(kSalesTenant, kSalesLocation, productId, status,
                            AvailabilityChange{.remainingCount = remaining});
        });
    }
    // Only stores the line. The count does not move until stemAf or bijAfrekenen runs, which lets
    // a step check the state in between.
    void addLine(const OrderLineEntry& line) {
        db.run([&](AppDatabase& d) { OrderLineRepository(d).create(line); });
    }
    // Reads the stored line, changes it and writes it back whole, so the booked quantity of
    // earlier steps is kept. A line built afresh would lose it. The id must exist, as the result
    // is dereferenced unchecked.
    void changeLine(const std::function<void(OrderLineEntry&)>& change, const QString& id = kLine) {
        db.run([&](AppDatabase& d) {
            OrderLineEntry line = *OrderLineRepository(d).findById(id);
            change(line);
            OrderLineRepository(d).update(line);
        });
    }
    // Changes the order without any booking, so a cancelled order still holds its units until the
    // next reconciliation.
    void changeOrder(const std::function<void(OrderFoundationEntry&)>& change) {
        db.run([&](AppDatabase& d) {
            OrderFoundationEntry order = *OrderFoundationRepository(d).findById(kOrder);
            change(order);
            OrderFoundationRepository(d).update(order);
        });
    }
    // With alleenTerugboeken true, units are only given back, never taken; false does both.
    void stemAf(bool alleenTerugboeken = false) {
        inJob([&](AppDatabase&, ProductAvailabilityRepository&, OrderVoorraadBoeking& booking) {
            booking.stemAf({kOrder}, alleenTerugboeken);
        });
    }
    // The checkout path. It books sale lines as stemAf does and also counts return lines back,
    // which stemAf leaves alone.
    void bijAfrekenen() {
        inJob([&](AppDatabase&, ProductAvailabilityRepository&, OrderVoorraadBoeking& booking) {
            booking.bijAfrekenen(kOrder);
        });
    }
    // "low/3", "sold_out/0", "sold_out", "in_stock".
    QString stock(const QString& productId = kCola) {
        return inJob([&](AppDatabase&, ProductAvailabilityRepository& store, OrderVoorraadBoeking&) {
            const auto entry = store.findByProduct(kSalesTenant, kSalesLocation, productId);
            // No row at all stands for in stock, which is also why nothing can be booked against
            // it.
            if (!entry)
                return QStringLiteral("in_stock");
            // The enum value is the index into the table of stored names, so the table must follow
            // the order of the enum.
            const QString status = QString::fromLatin1(
                EnumNames<ProductAvailabilityStatus>::storage[static_cast<int>(entry->status)].data());
            // Tests whether there is a count, not whether it is above 0. Thus "sold_out/0"
            // (counted, none left) stays apart from "sold_out" (not counted), and the booking
            // treats these two differently.
            return entry->remainingCount ? status + QLatin1Char('/') + QString::number(*entry->remainingCount)
                                         : status;
        });
    }
    // Also used for soft-deleted lines, whose row must stay readable to show that their units went
    // back.
    qint64 booked(const QString& id = kLine) {
        return db.run([id](AppDatabase& d) { return OrderLineRepository(d).findById(id)->stockBookedQty; });
    }

    TempAppDatabase db;
    FixedClock clock{venquil::testing::salesCommandTime()};
    SequenceIdSource ids{QStringLiteral("av")};
};

// Looks for a part of the message, so a test can check the fixed opening and the cause separately.
// Entries of earlier tests may match too unless the log is cleared first.
bool diagnosed(const QString& text) {
    for (const PilotDiagEntry& entry : PilotDiag::recent())
        if (entry.message.contains(text))
            return true;
    return false;
}

} // namespace

TEST(OrderVoorraadBoeking, DesiredBookingIsTheQuantityRoundedUpOfLiveProductLines) {
    // The cancelled and deleted orders are copies of this one with a single field changed, so that
    // field alone explains a different outcome.
    OrderFoundationEntry open = venquil::testing::sampleOrder(kOrder, std::nullopt, std::nullopt);
    OrderFoundationEntry cancelled = open;
    cancelled.status = QStringLiteral("cancelled");
    OrderFoundationEntry deleted = open;
    deleted.deletedAt = venquil::testing::salesCommandTime();
    OrderLineEntry removed = boekingLine(kLine, kCola, 2);
    removed.deletedAt = venquil::testing::salesCommandTime();
    struct Case {
        const char* name;
        OrderFoundationEntry order;
        OrderLineEntry line;
        qint64 expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Quantities are rounded up to whole units: 2.01 wants 3 and 0.35 wants 1. Returns, zero,
    // infinity and not-a-number want 0. 1e300 is finite but does not fit a qint64, and converting
    // it directly would be undefined behaviour in C++, so it is held at the maximum. A product id
    // can be missing in two ways, as no value or as an empty text.
    const std::vector<Case> cases = {
        {"one", open, boekingLine(kLine, kCola, 1), 1},
        {"just above two", open, boekingLine(kLine, kCola, 2.01), 3},
        {"weighed", open, boekingLine(kLine, kCola, 0.35), 1},
        {"return line", open, boekingLine(kLine, kCola, -2), 0},
        {"zero", open, boekingLine(kLine, kCola, 0), 0},
        {"infinite", open, boekingLine(kLine, kCola, inf), 0},
        {"not a number", open, boekingLine(kLine, kCola, std::nan("")), 0},
        {"no product", open, boekingLine(kLine, std::nullopt, 2), 0},
        {"empty product", open, boekingLine(kLine, QString(), 2), 0},
        {"deleted line", open, removed, 0},
        {"cancelled order", cancelled, boekingLine(kLine, kCola, 2), 0},
        {"deleted order", deleted, boekingLine(kLine, kCola, 2), 0},
        {"too large to count", open, boekingLine(kLine, kCola, 1e300), std::numeric_limits<qint64>::max()},
    };
    // gewenst needs only the order and the line, so this check runs without a database.
    for (const Case& c : cases)
        EXPECT_EQ(OrderVoorraadBoeking::gewenst(c.order, c.line), c.expected) << c.name;
}

// Each case is a story of one line of "p-cola" on order "o-1": after every step the stock and the line's
// booked quantity are as listed.
TEST(OrderVoorraadBoeking, ReconcilesTheCountsStepByStep) {
    using Act = std::function<void(BoekingScene&)>;
    // One action and the state expected right after it; the stock text has the form that
    // BoekingScene::stock returns.
    struct Step {
        const char* what;
        Act act;
        const char* stock;
        qint64 booked;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The small factories below return actions that run later, after the factory call has ended.
    // They therefore capture their arguments by value; a reference would be dangling by then.
    const auto count = [](std::optional<qint64> n,
                          ProductAvailabilityStatus status = ProductAvailabilityStatus::low) {
        return [n, status](BoekingScene& s) { s.setCount(kCola, n, status); };
    };
    const auto line = [](double quantity) {
        return [quantity](BoekingScene& s) { s.addLine(boekingLine(kLine, kCola, quantity)); };
    };
    const auto quantity = [](double q) {
        return [q](BoekingScene& s) { s.changeLine([q](OrderLineEntry& l) { l.quantity = q; }); };
    };
    // Soft delete: the row stays and keeps its booked quantity, which is how the booking knows how
    // much to count back.
    const Act removeLine = [](BoekingScene& s) {
        s.changeLine([](OrderLineEntry& l) { l.deletedAt = venquil::testing::salesCommandTime(); });
    };
    // Keeps only the pointer to the text, which works because the cases pass string literals, and
    // those live as long as the program.
    const auto status = [](const char* text) {
        return [text](BoekingScene& s) {
            s.changeOrder([text](OrderFoundationEntry& o) { o.status = QString::fromLatin1(text); });
        };
    };
    const Act full = [](BoekingScene& s) { s.stemAf(false); };
    const Act backOnly = [](BoekingScene& s) { s.stemAf(true); };
    const Act checkout = [](BoekingScene& s) { s.bijAfrekenen(); };

    // Each reconciliation moves the difference between what a line wants and what it has booked.
    // In the first story a line of 2 brings 5 to 3. Raised to 4, it takes only the 2 it lacks,
    // leaving 1. Once deleted it wants 0, so its 4 go back and the count is 5 again.
    const std::vector<Case> cases = {
        {"taken once, raised, removed",
         {{"counted at 5, a line of 2",
           [&](BoekingScene& s) {
               // Counting and adding the line move nothing by themselves, hence 5 left and 0
               // booked after this step.
               count(5)(s);
               line(2)(s);
           },
           "low/5", 0},
          {"reconciled", full, "low/3", 2},
          {"reconciled again", full, "low/3", 2},
          {"raised to 4", quantity(4), "low/3", 2},
          {"book-back only takes nothing", backOnly, "low/3", 2},
          {"the next full reconciliation takes 2 more", full, "low/1", 4},
          {"soft-deleted", removeLine, "low/1", 4},
          {"its 4 units counted back", backOnly, "low/5", 0}}},
        {"more than is left",
         {{"counted at 2, a line of 3",
           [&](BoekingScene& s) {
               // The line wants 3 but only 2 are left. It books the 2 it got, not the 3 it wants,
               // so the shortage is remembered: after a new count of 4 it takes the one still
               // missing and leaves 3.
               count(2)(s);
               line(3)(s);
           },
           "low/2", 0},
          {"2 taken, sold out", full, "sold_out/0", 2},
          {"nothing more while at 0", full, "sold_out/0", 2},
          {"a new count", count(4), "low/4", 2},
          {"the missing unit taken", full, "low/3", 3}}},
        {"weighed line",
         {{"counted at 2, 0.35 kg",
           [&](BoekingScene& s) {
               // A weighed line takes a whole unit however little it weighs: 0.35 is rounded up to
               // 1, so 2 becomes 1.
               count(2)(s);
               line(0.35)(s);
           },
           "low/2", 0},
          {"books one unit", full, "low/1", 1}}},
        {"cancelled order",
         {{"counted at 6, a line of 2",
           [&](BoekingScene& s) {
               // Lines of a cancelled order want nothing. Their 2 booked units go back even when
               // only counting back is allowed: 4 + 2 = 6.
               count(6)(s);
               line(2)(s);
           },
           "low/6", 0},
          {"reconciled", full, "low/4", 2},
          {"cancelled", status("cancelled"), "low/4", 2},
          {"every unit back", backOnly, "low/6", 0}}},
        {"not counted",
         {{"in stock, a line of 2", line(2), "in_stock", 0},
          {"nothing booked", full, "in_stock", 0},
          {"sold out without a count", count(std::nullopt, ProductAvailabilityStatus::soldOut), "sold_out",
           0},
          {"still nothing booked", full, "sold_out", 0},
          {"a count set later", count(5), "low/5", 0},
          {"the open order takes its units", full, "low/3", 2}}},
        {"count lost after booking",
         {{"counted at 5, a line of 2",
           [&](BoekingScene& s) {
               // When the count is lost there is no number to add the 2 units to. The line's
               // booked quantity still goes to 0; otherwise a count set later would be raised by
               // units it never included.
               count(5)(s);
               line(2)(s);
           },
           "low/5", 0},
          {"reconciled", full, "low/3", 2},
          {"count lost", count(std::nullopt, ProductAvailabilityStatus::soldOut), "sold_out", 2},
          {"removed", removeLine, "sold_out", 2},
          {"nothing counted back, booked 0", backOnly, "sold_out", 0}}},
        {"return at checkout",
         {{"sold out at 0, a return line of -2",
           [&](BoekingScene& s) {
               // A return line wants 0 and has booked 0, so reconciling finds no difference. Only
               // checkout counts its 2 units back, which also turns sold out into low.
               count(0, ProductAvailabilityStatus::soldOut)(s);
               line(-2)(s);
           },
           "sold_out/0", 0},
          {"book-back only leaves return lines alone", backOnly, "sold_out/0", 0},
          {"finalized: 2 counted back", checkout, "low/2", 0}}},
        {"sale at checkout",
         {{"counted at 7, a line of 2",
           [&](BoekingScene& s) {
               // Checkout takes the units of a line that was never reconciled: 7 - 2 = 5. The line
               // remembers them, so the full reconciliation after it finds nothing left to do.
               count(7)(s);
               line(2)(s);
           },
           "low/7", 0},
          {"finalized", checkout, "low/5", 2},
          {"a second reconciliation", full, "low/5", 2}}},
        {"transferred",
         {{"counted at 5, a line of 2, transferred",
           [&](BoekingScene& s) {
               // A transferred order is passed over altogether, unlike a cancelled one, whose
               // lines count as wanting 0. Here its line of 2 takes nothing, not even at checkout.
               count(5)(s);
               line(2)(s);
               status("transferred")(s);
           },
           "low/5", 0},
          {"untouched", full, "low/5", 0},
          {"untouched at checkout", checkout, "low/5", 0}}},
        {"no location",
         {{"counted at 5, a line of 2, no location",
           [&](BoekingScene& s) {
               count(5)(s);
               line(2)(s);
               // Counts are kept per location, so an order without one has no count to book
               // against.
               s.changeOrder([](OrderFoundationEntry& o) { o.locationId.clear(); });
           },
           "low/5", 0},
          {"untouched", full, "low/5", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database for each story, while the steps within one share it: every step builds
        // on the state left by the one before, so their order matters.
        BoekingScene scene;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            step.act(scene);
            // EXPECT and not ASSERT, so the remaining steps and stories still run. After a first
            // mismatch the later steps of the same story may fail as a result of it.
            EXPECT_EQ(scene.stock(), QString::fromLatin1(step.stock));
            EXPECT_EQ(scene.booked(), step.booked);
        }
    }
}

TEST(OrderVoorraadBoeking, ReconcilesEachOrderOnceAndCountsReturnsPerProduct) {
    BoekingScene scene;
    // Only 3 units for two lines that want 2 each, so the outcome shows which line was served
    // first.
    scene.setCount(kCola, 3);
    scene.setCount(QStringLiteral("p-bier"), 1, ProductAvailabilityStatus::low);
    scene.addLine(boekingLine(kLine, kCola, 2, 0));
    scene.addLine(boekingLine(QStringLiteral("l-2"), kCola, 2, 1));
    // Two return lines of the same product, one of them a fraction: 1.5 is rounded up to 2, and
    // together with the other that makes 3 units back.
    scene.addLine(boekingLine(QStringLiteral("l-3"), QStringLiteral("p-bier"), -1.5, 2));
    scene.addLine(boekingLine(QStringLiteral("l-4"), QStringLiteral("p-bier"), -1, 3));
    // An id twice and an unknown order: the order is reconciled once, oldest line first.
    scene.inJob([](AppDatabase&, ProductAvailabilityRepository&, OrderVoorraadBoeking& booking) {
        booking.stemAf({kOrder, QStringLiteral("o-onbekend"), kOrder});
    });
    // The oldest line takes its 2 and the second gets the 1 that is left. Had the repeated id
    // started a second round, it would have found both lines settled or the stock empty.
    EXPECT_EQ(scene.stock(), "sold_out/0");
    EXPECT_EQ(scene.booked(kLine), 2);
    EXPECT_EQ(scene.booked(QStringLiteral("l-2")), 1);
    // Returns: 2 + 1 of "p-bier" back; an empty location or a zero amount books nothing.
    scene.bijAfrekenen();
    // The return lines played no part in stemAf, so the count was still 1 before checkout: 1 + 3 =
    // 4.
    EXPECT_EQ(scene.stock(QStringLiteral("p-bier")), "low/4");
    // Calls the count-back directly with amounts that must do nothing. A negative one in
    // particular must not take units: -3 would otherwise bring "p-bier" from 4 down to 1.
    scene.inJob([](AppDatabase&, ProductAvailabilityRepository&, OrderVoorraadBoeking& booking) {
        booking.boekTerug(QString(), {{kCola, 5}}, kSalesTenant);
        booking.boekTerug(kSalesLocation, {{kCola, 0}, {QStringLiteral("p-bier"), -3}}, kSalesTenant);
    });
    EXPECT_EQ(scene.stock(), "sold_out/0");
    EXPECT_EQ(scene.stock(QStringLiteral("p-bier")), "low/4");
}

// A failing booked-quantity write undoes that line's counter change; the order's later lines wait for the
// next reconciliation. A failing count-back of one product leaves the others going.
TEST(OrderVoorraadBoeking, AFailingLineUndoesItsCounterChangeAndLogs) {
    BoekingScene scene;
    scene.setCount(kCola, 5);
    scene.setCount(QStringLiteral("p-bier"), 4);
    scene.addLine(boekingLine(kLine, kCola, 2, 0));
    scene.addLine(boekingLine(QStringLiteral("l-2"), QStringLiteral("p-bier"), 1, 1));
    // Makes SQLite refuse the booked quantity of "l-1" only. The counter in product_availability
    // can still be written, which creates the half-finished state that has to be undone.
    scene.db.run([](AppDatabase& d) {
        d.connection().exec("CREATE TRIGGER fail_booking BEFORE UPDATE OF stock_booked_qty ON order_lines "
                            "WHEN NEW.id = 'l-1' BEGIN SELECT RAISE(ABORT, 'schijf vol'); END");
    });
    // Empties the log so the messages found below can only come from this test.
    PilotDiag::clearForTests();
    // Runs inside a transaction that is already open, unlike the scene's own stemAf. The counter
    // change of the failing line must thus be undone by itself, while the surrounding transaction
    // goes on to its end.
    scene.db.run([&scene](AppDatabase& d) {
        d.connection().transaction([&] {
            ProductAvailabilityRepository store(d, scene.ids, scene.clock);
            OrderVoorraadBoeking(d, store).stemAf({kOrder});
        });
    });
    // The 2 units for "l-1" are back in the count. Without that the stock would be 3 with no line
    // that knows it took them, and they could never be counted back.
    EXPECT_EQ(scene.stock(), "low/5");
    EXPECT_EQ(scene.booked(kLine), 0);
    // "l-2" is one second younger and comes after the failing line, so it was not booked although
    // nothing was wrong with it.
    EXPECT_EQ(scene.stock(QStringLiteral("p-bier")), "low/4");
    EXPECT_EQ(scene.booked(QStringLiteral("l-2")), 0);
    // The message names the order, and the text of the database error is logged with it.
    EXPECT_TRUE(diagnosed(QStringLiteral("afstemmen bon o-1 mislukt: ")));
    EXPECT_TRUE(diagnosed(QStringLiteral("schijf vol")));

    // Once the fault is gone the next reconciliation books both.
    scene.db.run([](AppDatabase& d) { d.connection().exec("DROP TRIGGER fail_booking"); });
    // Nothing was marked as done for the failed lines, so a plain new run catches up: 5 - 2 = 3
    // and 4 - 1 = 3.
    scene.stemAf();
    EXPECT_EQ(scene.stock(), "low/3");
    EXPECT_EQ(scene.stock(QStringLiteral("p-bier")), "low/3");

    // This time the counter itself cannot be written, and only for "p-bier".
    scene.db.run([](AppDatabase& d) {
        d.connection().exec("CREATE TRIGGER fail_bier BEFORE UPDATE ON product_availability "
                            "WHEN NEW.product_id = 'p-bier' BEGIN SELECT RAISE(ABORT, 'bier kapot'); END");
    });
    // The failing product comes first in the list, so the test shows that the one after it is
    // still handled.
    scene.inJob([](AppDatabase&, ProductAvailabilityRepository&, OrderVoorraadBoeking& booking) {
        booking.boekTerug(kSalesLocation, {{QStringLiteral("p-bier"), 1}, {kCola, 1}}, kSalesTenant);
    });
    // Cola gets its unit, 3 + 1 = 4, while "p-bier" stays at 3. Unlike the lines of one order,
    // products counted back do not wait for each other.
    EXPECT_EQ(scene.stock(), "low/4");
    EXPECT_EQ(scene.stock(QStringLiteral("p-bier")), "low/3");
    EXPECT_TRUE(diagnosed(QStringLiteral("terugboeken p-bier mislukt: ")));
}

} // namespace voorraad_boeking_test
