// The main register printing an extra register's job on the printer of a role, and every refusal on the
// way there.

#include "core/database/app_database.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_targets.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "services/printing/hub_print_relay_service.h"
#include "services/printing/local_tcp_print_adapter.h"
#include "support/fake_escpos_printer.h"
#include "support/temp_database.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace venquil;

namespace hub_print_relay_service_test {

using venquil::testing::FakeEscPosPrinter;
using venquil::testing::TempAppDatabase;

namespace {

// A fixed moment in UTC, so the rows written here are the same in each run and time zone.
QDateTime relayTime() {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
}

class HubPrintRelayServiceTest : public ::testing::Test {
protected:
    // Writes only the routing row, no print target: a slot without saveReceiptTarget is what gives
    // hub_print.target_missing. The order of slotIds decides the roles, so with {"bon", "keuken"}
    // role p2 is "keuken". Each slot gets the address of the one fake printer.
    void savePrinters(const QStringList& slotIds) {
        NetworkPrinterRoutingConfigV2 routing;
        for (const QString& id : slotIds) {
            NetworkPrinterSlotV1 slot;
            slot.id = id;
            slot.label = id;
            slot.host = printer.host();
            slot.port = printer.port();
            routing.printers.push_back(slot);
        }
        db.run([&](AppDatabase& d) {
            PrintRoutingSettingEntry settings;
            settings.id = PrintRoutingSettingsRepository::kDefaultId();
            settings.updatedAt = relayTime();
            settings.extendedRoutingJson = routing.encode();
            PrintRoutingSettingsRepository(d).upsert(settings);
        });
    }
    // The target id is derived from the slot id, which is how a role's slot leads to its target. A
    // second save for the same slot replaces the first.
    void saveReceiptTarget(const QString& slotId, const QString& host, qint64 port) {
        db.run([&](AppDatabase& d) {
            PrintTargetRepository(d).upsert({NetworkPrinterMaterializer::receiptTargetId(slotId), "receipt",
                                             host, port, std::nullopt, relayTime()});
        });
    }
    static QCoro::Task<QString> errorOf(QCoro::Task<void> task) {
        try {
            // Awaiting rethrows what the task threw, which turns a refusal into a text the tests
            // can compare.
            co_await task;
        } catch (const std::exception& error) {
            co_return QString::fromUtf8(error.what());
        }
        co_return QString();
    }
    // The failure text, or empty when the job printed.
    QString print(HubPrintRelayService& service, const QString& role) {
        // Blocks the test until the job has ended, so the checks after it see the final result.
        return QCoro::waitFor(errorOf(service.printOpRol("\x1b@Bon van kassa 2", "receipt", role)));
    }

    // The order of these members matters: the service is built on db.database(), so db must exist
    // before it and be destroyed after it.
    TempAppDatabase db;
    FakeEscPosPrinter printer;
    HubPrintRelayService service{
        db.database(), {std::make_shared<LocalTcpEscPosPrintAdapter>(std::chrono::milliseconds(10))}};
};

} // namespace

TEST_F(HubPrintRelayServiceTest, PrintsTheBytesUnchangedOnThePrinterOfTheRole) {
    savePrinters({"bon", "keuken"});
    // Only "keuken" gets a target. Both slots share one address, so the printer cannot tell them
    // apart, but a job sent to "bon" would end in target_missing.
    saveReceiptTarget("keuken", printer.host(), printer.port());
    EXPECT_EQ(print(service, "p2"), QString());
    // Asserted, because front() on an empty list is undefined.
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs().front(), QByteArray("\x1b@Bon van kassa 2"));
}

TEST_F(HubPrintRelayServiceTest, RefusesWhatCannotBePrintedHereWithTheOperatorsText) {
    // The role is checked before the printers: p9 is out of range even on this empty database,
    // while the valid p1 gets as far as the missing printers.
    EXPECT_EQ(print(service, "p9"), "hub_print.invalid_role: \"p9\" (verwacht p1..p8).");
    EXPECT_EQ(print(service, "p1"), "hub_print.no_printers: op de hoofdkassa is geen printer ingericht.");

    savePrinters({"bon"});
    // One slot fills p1 only, so p2 is a valid role with nothing behind it.
    EXPECT_EQ(
        print(service, "p2"),
        "hub_print.role_not_configured: rol p2 bestaat niet op de hoofdkassa (1 printer(s) ingericht).");
    EXPECT_EQ(print(service, "p1"),
              "hub_print.target_missing: rol p1 verwijst naar slot bon, maar daar staat geen "
              "printer voor ingesteld. Sla op de hoofdkassa de printerinstellingen opnieuw op.");

    // A "hub:p1" host means printing through the main register, which here would hand the job back
    // to itself.
    saveReceiptTarget("bon", "hub:p1", 0);
    EXPECT_EQ(print(service, "p1"),
              "hub_print.loop: rol p1 staat op de hoofdkassa zelf ingesteld als \"via de "
              "hoofdkassa\". Kies daar een echte printer.");

    // Replaces the looping target by a real address, so the empty adapter list is the only reason
    // left to refuse.
    saveReceiptTarget("bon", printer.host(), printer.port());
    HubPrintRelayService withoutAdapters(db.database(), {});
    EXPECT_EQ(print(withoutAdapters, "p1"), "hub_print.no_adapter: geen printroute voor receipt op rol p1.");
    // Covers all refusals above: not one of them let a job through to the printer.
    EXPECT_TRUE(printer.jobs().empty());
}

} // namespace hub_print_relay_service_test
