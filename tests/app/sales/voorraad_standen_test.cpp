/*
 * Drives the stock states of a register's sales session against a real database and reads them
 * back. Reports pass through one helper that blocks until the write is answered, so the checks
 * after it can read the map straight away. Changes written past the session arrive only after it
 * follows the store, and are polled for. The second test takes the table away to see what a failed
 * write and a failed reload leave behind.
 */
#include "sales_page_fixture.h"

#include "app/pos_shell/voorraad_standen.h"
#include "core/repositories/product_availability_repository.h"
#include "core/use_cases/stock/voorraad_stand.h"
#include "services/runtime/task_outcome.h"

#include <QSignalSpy>

namespace voorraad_standen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

// Blocks on the coroutine of meld. An empty answer means the report was stored; a filled one is
// the message for the operator.
std::optional<QString> report(VoorraadStanden& standen, const char* productId,
                              ProductAvailabilityStatus status, std::optional<qint64> count = std::nullopt) {
    return QCoro::waitFor(standen.meld(QString::fromLatin1(productId), status, count));
}

TEST(VoorraadStandenTest, ReportsLoadAndFollowTheStore) {
    SalesRegister reg;
    VoorraadStanden& standen = reg.session->voorraadStanden();
    EXPECT_TRUE(standen.tochVerkopen()); // nothing stored yet

    EXPECT_EQ(report(standen, "prod-cola", ProductAvailabilityStatus::soldOut), std::nullopt);
    EXPECT_EQ(report(standen, "prod-friet", ProductAvailabilityStatus::low, 3), std::nullopt);
    EXPECT_EQ(standen.statusVan(QStringLiteral("prod-cola")), ProductAvailabilityStatus::soldOut);
    EXPECT_EQ(standen.aantalVan(QStringLiteral("prod-friet")), std::optional<qint64>(3));
    // A product without an entry counts as in stock, so the map holds two entries here, for cola
    // and friet.
    EXPECT_EQ(standen.statusVan(QStringLiteral("prod-sinas")), ProductAvailabilityStatus::inStock);
    EXPECT_EQ(standen.standen().size(), 2);

    // Back in stock: the entry goes.
    EXPECT_EQ(report(standen, "prod-cola", ProductAvailabilityStatus::inStock), std::nullopt);
    EXPECT_FALSE(standen.standen().contains(QStringLiteral("prod-cola")));

    // Once followed, a change written elsewhere (a takeover from the main register) reloads the map, and the
    // stored sell-anyway flag is read.
    standen.volg();
    reg.deps->database
        .run([&](AppDatabase& d) {
            reg.deps->productAvailability->setStatus(reg.deps->tenantId, reg.deps->locationId,
                                                     QStringLiteral("prod-sinas"),
                                                     ProductAvailabilityStatus::soldOut);
            neemTochVerkopenOver(d, reg.deps->locationId, false);
        })
        .waitForFinished();
    // The wait above covers the database task, not the reload that follows it, so both values are
    // polled together.
    EXPECT_TRUE(reg.waitUntil([&] {
        return standen.statusVan(QStringLiteral("prod-sinas")) == ProductAvailabilityStatus::soldOut &&
               !standen.tochVerkopen();
    }));
}

TEST(VoorraadStandenTest, AFailedReportAnswersItsMessageAndKeepsTheMap) {
    SalesRegister reg;
    VoorraadStanden& standen = reg.session->voorraadStanden();
    ASSERT_EQ(report(standen, "prod-cola", ProductAvailabilityStatus::soldOut), std::nullopt);
    reg.deps->database.run([](AppDatabase& d) { d.connection().execute("DROP TABLE product_availability"); })
        .waitForFinished();

    const std::optional<QString> failure = report(standen, "prod-friet", ProductAvailabilityStatus::low, 2);
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->isEmpty());
    // The reload finds no table either; the sold-out entry from the first report has to survive
    // it.
    QCoro::waitFor(standen.laad());
    EXPECT_EQ(standen.statusVan(QStringLiteral("prod-cola")), ProductAvailabilityStatus::soldOut);
}

} // namespace voorraad_standen_test
