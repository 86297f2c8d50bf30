/*
 * Checks that a device's built-in receipt printer is set up by itself no more than once per
 * database. Each run builds a new first-start object on the current database, so what one run
 * decided reaches the next only through what is stored there. The tests compare the returned
 * outcome with the text under kBeoordeeldKey, the print targets and the routing settings. A stored
 * decision ends later runs, while a refused save stores none and leaves the next run free to try
 * again. The table tests replace the database for each case, since a decision left by the previous
 * case would end the next one early.
 */
#include "core/database/app_database.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/use_cases/printing/printer_setup_command.h"
#include "services/printing/ingebouwde_bonprinter_eerste_start.h"
#include "services/printing/internal_printer_print_adapter.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace ingebouwde_bonprinter_test {

using venquil::testing::Bus;
using venquil::testing::metadataFor;
using venquil::testing::TempAppDatabase;

namespace {

// Serves both as the time of the command and as the expected updatedAt of the targets, so it also
// shows that the rows take their time from the command's metadata.
const QDateTime kNow = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

// A handheld with a built-in printer.
class BuiltInPrinter : public SunmiInternalPrinterService {
public:
    bool isAvailable() const override { return true; }
    // Ends at once without keeping the bytes: these tests look at what is configured, not at what
    // is printed.
    QCoro::Task<void> sendRawBytes(QByteArray) override { co_return; }
};

// A row with routingJson nullopt is a device that has settings but never had printers set up,
// which is a different case from having no row at all.
PrintRoutingSettingEntry settingsRow(std::optional<QString> routingJson, bool tableBooking) {
    PrintRoutingSettingEntry row;
    row.id = "default";
    row.printOrderTicketsOnTableBooking = tableBooking;
    row.updatedAt = kNow;
    row.extendedRoutingJson = std::move(routingJson);
    row.orderTicketArticleStyle = "dubbel_breed_dubbel_hoog_vet";
    row.orderTicketHighlightStyle = "geen";
    return row;
}

class IngebouwdeBonprinterTest : public ::testing::Test {
protected:
    // The command id goes along to the save, and an id that has already run is refused, so a run
    // that should save needs a new one.
    IngebouwdeBonprinterUitkomst voerUit(const SunmiInternalPrinterService& printer,
                                         const QString& commandId) {
        IngebouwdeBonprinterEersteStart eersteStart(fresh->database(), printer);
        auto running = eersteStart.voerUit(metadataFor(commandId, kNow));
        // Waits for the end here, because the coroutine works on eersteStart, which is gone once
        // this method returns.
        return QCoro::waitFor(running);
    }
    // Gives nullopt as long as nothing was decided, which is how a failed save differs from a
    // decision.
    std::optional<QString> beoordeeld() {
        return fresh->run([](AppDatabase& d) {
            return PosLocalKvRepository(d).getString(IngebouwdeBonprinterEersteStart::kBeoordeeldKey);
        });
    }
    std::vector<PrintTargetEntry> targets() {
        return fresh->run([](AppDatabase& d) { return PrintTargetRepository(d).listAll(); });
    }
    std::optional<PrintRoutingSettingEntry> settings() {
        return fresh->run([](AppDatabase& d) { return PrintRoutingSettingsRepository(d).load(); });
    }

    // A new database per case.
    std::unique_ptr<TempAppDatabase> fresh = std::make_unique<TempAppDatabase>();
    BuiltInPrinter builtIn;
    DesktopSunmiInternalPrinterService desktop;
};

} // namespace

// The cases in which nothing may be configured. Each must leave targets and settings as they were,
// and all but the one assessed before must store their own decision.
TEST_F(IngebouwdeBonprinterTest, DecidesOnceFromWhatTheDeviceHas) {
    // A slot with an empty host cannot be reached, yet it counts as printers already set up, so
    // the built-in printer must not replace it.
    NetworkPrinterRoutingConfigV2 hostless;
    hostless.printers = {NetworkPrinterSlotV1{.id = "bar", .label = "Bar", .host = "", .port = 9100}};
    // Here there is a target but no settings row: a receipt target alone is enough to leave the
    // device as it is.
    const PrintTargetEntry masterdataReceipt{"bon-hoofdkassa", "receipt", "10.0.0.5", 9100,
                                             std::nullopt,     kNow};
    struct Case {
        const char* name;
        std::function<void(AppDatabase&)> setup;
        bool available;
        IngebouwdeBonprinterUitkomst uitkomst;
        std::optional<QString> beoordeeld;
    };
    const std::vector<Case> cases = {
        {"routing with only a printer without host",
         [&](AppDatabase& d) {
             PrintRoutingSettingsRepository(d).upsert(settingsRow(hostless.encode(), true));
         },
         true, IngebouwdeBonprinterUitkomst::printersAlIngesteld, "al_ingesteld"},
        {"receipt target from master data",
         [&](AppDatabase& d) { PrintTargetRepository(d).upsert(masterdataReceipt); }, true,
         IngebouwdeBonprinterUitkomst::printersAlIngesteld, "al_ingesteld"},
        {"desktop", [](AppDatabase&) {}, false, IngebouwdeBonprinterUitkomst::geenIngebouwdePrinter,
         "geen_ingebouwde_printer"},
        {"assessed before",
         [](AppDatabase& d) {
             // "iets" is not one of the outcome texts. Its presence alone ends the run, and it
             // must still be there afterwards.
             PosLocalKvRepository(d).setString(IngebouwdeBonprinterEersteStart::kBeoordeeldKey, "iets");
         },
         true, IngebouwdeBonprinterUitkomst::alEerderBeoordeeld, "iets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh = std::make_unique<TempAppDatabase>();
        fresh->run(c.setup);
        // Taken after the setup, which itself writes rows in some cases.
        const auto targetsBefore = targets();
        const auto settingsBefore = settings();
        // The cast gives both branches a common base type; the conditional does not compile with
        // two unrelated derived classes.
        EXPECT_EQ(voerUit(c.available ? static_cast<const SunmiInternalPrinterService&>(builtIn) : desktop,
                          "cmd-1"),
                  c.uitkomst);
        EXPECT_EQ(beoordeeld(), c.beoordeeld);
        EXPECT_EQ(targets(), targetsBefore);
        EXPECT_EQ(settings(), settingsBefore);
        // Decided: a later start does nothing, whatever the device has by then.
        EXPECT_EQ(voerUit(builtIn, "cmd-2"), IngebouwdeBonprinterUitkomst::alEerderBeoordeeld);
        // This weighs most for the desktop case: its second run does have a built-in printer and
        // still adds no targets.
        EXPECT_EQ(targets(), targetsBefore);
    }
}

TEST_F(IngebouwdeBonprinterTest, ConfiguresTheBuiltInPrinterAsReceiptPrinter) {
    struct Case {
        const char* name;
        std::optional<PrintRoutingSettingEntry> row;
        // The expected value afterwards: true when there was no row to start from, and false kept
        // from the row that had it.
        bool tableBooking;
    };
    const std::vector<Case> cases = {
        {"no settings row", std::nullopt, true},
        {"row without routing", settingsRow(std::nullopt, false), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh = std::make_unique<TempAppDatabase>();
        if (c.row)
            fresh->run([row = *c.row](AppDatabase& d) { PrintRoutingSettingsRepository(d).upsert(row); });

        EXPECT_EQ(voerUit(builtIn, "cmd-1"), IngebouwdeBonprinterUitkomst::ingesteld);
        EXPECT_EQ(toString(IngebouwdeBonprinterUitkomst::ingesteld), "ingesteld");
        EXPECT_EQ(beoordeeld(), "ingesteld");
        const auto stored = targets();
        // Asserted, because the next checks index both elements.
        ASSERT_EQ(stored.size(), 2u);
        // One slot yields two targets, for order tickets and for receipts, with the same internal
        // host and port 0. The comparison by index relies on listAll giving "__ord" before
        // "__rcpt".
        EXPECT_EQ(stored[0], (PrintTargetEntry{"vqnet__ingebouwd__ord", "order_ticket",
                                               "sunmi_internal:built_in", 0, std::nullopt, kNow}));
        EXPECT_EQ(stored[1], (PrintTargetEntry{"vqnet__ingebouwd__rcpt", "receipt", "sunmi_internal:built_in",
                                               0, std::nullopt, kNow}));
        const auto row = settings();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->printOrderTicketsOnTableBooking, c.tableBooking);
        const auto routing = NetworkPrinterRoutingConfigV2::decodeAny(row->extendedRoutingJson);
        ASSERT_TRUE(routing);
        NetworkPrinterSlotV1 slot{
            .id = "ingebouwd", .label = "Ingebouwde printer", .host = "sunmi_internal:built_in", .port = 0};
        slot.transport = "sunmi_internal";
        EXPECT_EQ(routing->printers, std::vector<NetworkPrinterSlotV1>{slot});
        EXPECT_EQ(routing->receiptPrinterId, "ingebouwd");
        // Only the receipt role is assigned; the other roles stay unset rather than pointing to
        // the new slot.
        EXPECT_EQ(routing->reportPrinterId, std::nullopt);
        EXPECT_EQ(routing->orderNumberTicketPrinterId, std::nullopt);

        // Removing the printer later does not bring it back.
        fresh->run([](AppDatabase& d) {
            // Deletes the targets but not the stored decision, and it is that decision that keeps
            // the next run from adding them again.
            PrintTargetRepository(d).deleteById("vqnet__ingebouwd__ord");
            PrintTargetRepository(d).deleteById("vqnet__ingebouwd__rcpt");
        });
        EXPECT_EQ(voerUit(builtIn, "cmd-2"), IngebouwdeBonprinterUitkomst::alEerderBeoordeeld);
        EXPECT_TRUE(targets().empty());
    }
}

// A save that fails must not count as a decision, otherwise the device would stay without its
// printer for good.
TEST_F(IngebouwdeBonprinterTest, FailedSaveWritesNothingAndIsTriedAgain) {
    // The command id has already run: the bus refuses the save.
    fresh->run([](AppDatabase& d) {
        Bus bus(d);
        // Reports success without saving any routing, so the command id is used up while the
        // database still has no targets or settings.
        venquil::testing::LambdaExecutor<SaveNetworkPrinterRoutingCommand, QString> done(
            [](const SaveNetworkPrinterRoutingCommand&) { return CommandResult<QString>::success("saved"); });
        bus.handler.run(SaveNetworkPrinterRoutingCommand{.metadata = metadataFor("al-gebruikt", kNow)}, done);
    });
    EXPECT_EQ(voerUit(builtIn, "al-gebruikt"), IngebouwdeBonprinterUitkomst::opslaanMislukt);
    // This outcome has a text too, but the next check shows it is not stored.
    EXPECT_EQ(toString(IngebouwdeBonprinterUitkomst::opslaanMislukt), "opslaanMislukt");
    EXPECT_EQ(beoordeeld(), std::nullopt);
    EXPECT_TRUE(targets().empty());
    EXPECT_EQ(settings(), std::nullopt);

    // The same database with an unused command id: the run now gets through and writes both
    // targets.
    EXPECT_EQ(voerUit(builtIn, "nieuw"), IngebouwdeBonprinterUitkomst::ingesteld);
    EXPECT_EQ(targets().size(), 2u);
}

} // namespace ingebouwde_bonprinter_test
