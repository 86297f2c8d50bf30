/*
 * Runs the tax rate, revenue group and payment method repositories against a test database and
 * checks what they store and return. Builder functions supply a filled entry or a JSON snapshot, a
 * test changes the few fields it is about, and the result goes through `create`, `update` or
 * `upsertFromSnapshot`. Repositories are built on the spot inside a `run` callback, so what
 * carries over between calls is the database. Results are read back through the repository, or
 * through raw SQL where a single column matters, such as `record_nr`. Raw SQL also sets up states
 * that the tests do not reach through the repositories, such as an unreadable source.
 */
#include "core/database/schema/menu_reference_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/menu/menu_test_support.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/catalogue/revenue_group_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"

using namespace venquil;

namespace reference_stores_test {

using namespace venquil::menu_test;

namespace {

// The 750 and 250 milliseconds matter: they let a test see whether the store keeps, rounds or cuts
// fractions of a second. A test that compares whole entries must trim them first.
TaxRateEntry taxRate(const QString& id = QStringLiteral("tax-high")) {
    TaxRateEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("tenant-1");
    e.locationId = QStringLiteral("loc-1");
    e.name = QStringLiteral("Hoog");
    e.rateBps = 2100;
    e.priceIncludesTax = true;
    e.isActive = true;
    e.version = 3;
    e.createdAt = utc(2025, 3, 1, 9, 0, 0, 750);
    e.updatedAt = utc(2025, 3, 2, 9, 0, 0, 250);
    e.source = MasterdataSource::cloud;
    return e;
}

// Shares its id with `taxRate()` but carries version 4 instead of 3. The optional keys
// `locationId` and `deletedAt` are left out, so a test that needs them adds them itself.
Json taxRateSnapshot() {
    return Json{{"id", "tax-high"},
                {"tenantId", "tenant-1"},
                {"name", "Hoog"},
                {"rateBps", 2100},
                {"priceIncludesTax", true},
                {"isActive", true},
                {"version", 4},
                {"source", "cloud"},
                {"createdAt", "2025-03-01T09:00:00.000Z"},
                {"updatedAt", "2025-03-05T10:00:00.000Z"}};
}

// Both times are whole seconds, so an entry from here equals its stored copy without trimming.
MasterdataEntry revenueGroup(const QString& id, const QString& name) {
    MasterdataEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("tenant-1");
    e.name = name;
    e.isActive = true;
    e.version = 1;
    e.createdAt = utc(2025, 1, 1);
    e.updatedAt = utc(2025, 1, 1);
    e.source = MasterdataSource::local;
    // With the top byte at FF the value is 4281558681, above the signed 32-bit maximum of
    // 2147483647, so the colour has to survive as a wider or unsigned number.
    e.tabColorArgb = 0xFF336699;
    return e;
}

// Has no `tabColorArgb` key; the overwrite test depends on that to see a stored colour cleared.
Json revenueGroupSnapshot() {
    return Json{{"id", "rg-1"},
                {"tenantId", "tenant-1"},
                {"name", "Bier"},
                {"isActive", true},
                {"version", 2},
                {"source", "local"},
                {"createdAt", "2025-01-01T00:00:00.000Z"},
                {"updatedAt", "2025-01-02T00:00:00.000Z"}};
}

// Sets a receipt drawer id so that later tests have a value to see cleared. The flags keep the
// defaults of the entry type, and tests switch on those they need.
PaymentMethodEntry paymentMethod(const QString& id, const QString& name) {
    PaymentMethodEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("tenant-1");
    e.name = name;
    e.behavior = QStringLiteral("electronic");
    e.receiptDrawerPaymentMethodId = QStringLiteral("cash");
    e.isActive = true;
    e.version = 1;
    e.createdAt = utc(2025, 1, 1);
    e.updatedAt = utc(2025, 1, 1);
    e.source = MasterdataSource::system;
    return e;
}

// Holds only a minimal set of keys. Behaviour, source, drawer ids and all flags other than
// `isActive` are absent, so whatever ends up in those columns comes from the repository's own
// defaults.
Json paymentSnapshot(const std::string& id) {
    return Json{{"id", id},
                {"tenantId", "tenant-1"},
                {"name", "Methode " + id},
                {"isActive", true},
                {"version", 1},
                {"createdAt", "2025-01-01T00:00:00.000Z"},
                {"updatedAt", "2025-01-01T00:00:00.000Z"}};
}

} // namespace

// ---- tax rates ----

class TaxRateStore : public MenuStoreTest {
protected:
    // Gives `nullopt` when no row has the id. An exception from the read passes through `run` to
    // the caller, which the unreadable source test relies on.
    std::optional<TaxRateEntry> find(const QString& id) {
        return run([id](AppDatabase& d) { return TaxRateRepository(d).findById(id); });
    }
    // Lets exceptions from the upsert through, so a test can wrap the call directly in
    // `EXPECT_THROW`.
    void apply(const Json& snapshot) {
        run([snapshot](AppDatabase& d) { TaxRateRepository(d).upsertFromSnapshot(snapshot); });
    }
};

TEST_F(TaxRateStore, CreateThenFindGivesTheEntryCutToWholeSecondsWithRecordNrZero) {
    run([](AppDatabase& d) { TaxRateRepository(d).create(taxRate()); });
    TaxRateEntry expected = taxRate();
    // 09:00:00.750 must come back as 09:00:00; rounding to the nearest second would give 09:00:01
    // and fail the comparison.
    expected.createdAt = utc(2025, 3, 1, 9, 0, 0);
    expected.updatedAt = utc(2025, 3, 2, 9, 0, 0);
    EXPECT_EQ(find("tax-high"), expected);
    EXPECT_EQ(intAt("SELECT record_nr FROM tax_rates WHERE id = ?", "tax-high"), 0);
    EXPECT_EQ(textAt("SELECT source FROM tax_rates WHERE id = ?", "tax-high"), QStringLiteral("cloud"));
    EXPECT_EQ(find("nope"), std::nullopt);
}

TEST_F(TaxRateStore, CreateOfAStoredIdFailsAndKeepsTheStoredRate) {
    run([](AppDatabase& d) { TaxRateRepository(d).create(taxRate()); });
    TaxRateEntry other = taxRate();
    // The second entry differs in name, so a `create` that replaced the row instead of failing
    // would show up in the final check.
    other.name = QStringLiteral("Anders");
    EXPECT_THROW(run([other](AppDatabase& d) { TaxRateRepository(d).create(other); }), sql::SqlError);
    EXPECT_EQ(find("tax-high")->name, QStringLiteral("Hoog"));
}

TEST_F(TaxRateStore, UpdateWritesTheEntryAsItStandsAndKeepsRecordNr) {
    run([](AppDatabase& d) { TaxRateRepository(d).create(taxRate()); });
    // `create` leaves `record_nr` at 0, so it is set to 7 here; otherwise an update that reset the
    // column to 0 would go unnoticed.
    exec("UPDATE tax_rates SET record_nr = 7");
    TaxRateEntry changed = taxRate();
    changed.version = 1; // lower than the stored 3: written anyway
    // Also older than the stored 2025 time, which shows that `update` compares neither version nor
    // timestamp before writing.
    changed.updatedAt = utc(2020, 1, 1);
    changed.isActive = false;
    changed.deletedAt = utc(2025, 4, 1, 12);
    changed.locationId.reset();
    run([changed](AppDatabase& d) {
        TaxRateRepository(d).update(changed);
        TaxRateRepository(d).update(taxRate("unknown")); // no row: no effect, no error
    });
    const auto found = find("tax-high");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->version, 1);
    EXPECT_EQ(found->updatedAt, utc(2020, 1, 1));
    EXPECT_EQ(found->deletedAt, utc(2025, 4, 1, 12)); // a soft-deleted rate is still found
    EXPECT_EQ(found->locationId, std::nullopt);
    EXPECT_EQ(intAt("SELECT record_nr FROM tax_rates WHERE id = ?", "tax-high"), 7);
    // Still one row: updating the unknown id did not insert it.
    EXPECT_EQ(count("tax_rates"), 1);
}

// Each case starts from the same stored row, alters one thing in the snapshot and checks one
// column after the upsert.
TEST_F(TaxRateStore, SnapshotFieldsFollowTheirReaders) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string column;
        // At most one of the two expectations is filled. With both empty the column is read as an
        // integer and must be NULL, as in the `deletedAt` case.
        std::optional<qint64> expectedInt;
        std::optional<QString> expectedText;
    };
    const std::vector<Case> cases = {
        {"missing priceIncludesTax resets a false flag to 1",
         [](Json& s) { s.erase("priceIncludesTax"); },
         "price_includes_tax",
         1,
         {}},
        {"fractional rateBps is cut", [](Json& s) { s["rateBps"] = 2100.0; }, "rate_bps", 2100, {}},
        {"unknown source stores local", [](Json& s) { s["source"] = "portal"; }, "source", {}, "local"},
        {"missing source stores local", [](Json& s) { s.erase("source"); }, "source", {}, "local"},
        {"missing deletedAt clears the deletion",
         [](Json& s) { s.erase("deletedAt"); },
         "deleted_at",
         {},
         {}},
        {"record_nr stays", [](Json&) {}, "record_nr", 7, {}},
        {"version is taken as it comes", [](Json& s) { s["version"] = 1; }, "version", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the row of the previous case, because the insert below reuses the same id.
        exec("DELETE FROM tax_rates");
        // The seeded values differ from the snapshot's, so a column that was not overwritten is
        // visible: rate 900 against 2100, tax flag 0 against true, version 9 against 4, source
        // system against cloud. `deleted_at` is 5 so that clearing it can be seen, and `record_nr`
        // is 7 because the upsert must leave it alone.
        exec(
            "INSERT INTO tax_rates (id, tenant_id, name, rate_bps, price_includes_tax, is_active, record_nr, "
            "version, source, created_at, updated_at, deleted_at) VALUES ('tax-high', 'tenant-1', 'Oud', "
            "900, "
            "0, 1, 7, 9, 'system', 1, 1, 5)");
        Json snapshot = taxRateSnapshot();
        c.change(snapshot);
        apply(snapshot);
        // A column name cannot be a bound parameter, so it is joined into the text; it comes from
        // the fixed table above, while the id is still bound.
        const std::string sql = "SELECT " + c.column + " FROM tax_rates WHERE id = ?";
        if (c.expectedText)
            EXPECT_EQ(textAt(sql, "tax-high"), c.expectedText);
        else
            EXPECT_EQ(intAt(sql, "tax-high"), c.expectedInt);
    }
}

TEST_F(TaxRateStore, SnapshotInsertsANewRateWithDefaults) {
    Json snapshot = taxRateSnapshot();
    snapshot["locationId"] = "loc-2";
    // Written without milliseconds, unlike the builder's dates, so both forms have to parse.
    snapshot["deletedAt"] = "2025-03-06T00:00:00Z";
    apply(snapshot);
    const auto found = find("tax-high");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->locationId, QStringLiteral("loc-2"));
    EXPECT_EQ(found->updatedAt, utc(2025, 3, 5, 10));
    EXPECT_EQ(found->deletedAt, utc(2025, 3, 6));
    EXPECT_EQ(found->source, MasterdataSource::cloud);
    EXPECT_EQ(intAt("SELECT record_nr FROM tax_rates WHERE id = ?", "tax-high"), 0);
}

// Two error types are kept apart: a missing key or a value of the wrong JSON type gives the state
// error, while text that does not parse as a date gives the format error. The table starts empty,
// so a count of 0 after each attempt proves that nothing was written.
TEST_F(TaxRateStore, ABadSnapshotFailsBeforeAnythingIsWritten) {
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> cases = {
        {"rateBps as text", [](Json& s) { s["rateBps"] = "2100"; }},
        {"isActive as number", [](Json& s) { s["isActive"] = 1; }},
        {"missing name", [](Json& s) { s.erase("name"); }},
        {"missing createdAt", [](Json& s) { s.erase("createdAt"); }},
        {"source as number", [](Json& s) { s["source"] = 2; }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        Json snapshot = taxRateSnapshot();
        change(snapshot);
        EXPECT_THROW(apply(snapshot), MasterdataSnapshotStateError);
        EXPECT_EQ(count("tax_rates"), 0);
    }
    Json badDate = taxRateSnapshot();
    badDate["updatedAt"] = "gisteren";
    EXPECT_THROW(apply(badDate), MasterdataSnapshotFormatError);
    EXPECT_EQ(count("tax_rates"), 0);
}

TEST_F(TaxRateStore, AStoredSourceThatNamesNoValueFailsTheRead) {
    run([](AppDatabase& d) { TaxRateRepository(d).create(taxRate()); });
    // Differs from the valid `local` only in its capital, so the lookup of source names is
    // case-sensitive.
    exec("UPDATE tax_rates SET source = 'Local'");
    EXPECT_THROW(find("tax-high"), std::invalid_argument);
}

// ---- revenue groups ----

class RevenueGroupStore : public MenuStoreTest {
protected:
    // Keeps the order in which `listActive` returns the groups, so tests can assert the sorting as
    // well as the selection.
    std::vector<QString> activeNames() {
        return run([](AppDatabase& d) {
            std::vector<QString> names;
            for (const auto& g : RevenueGroupRepository(d).listActive())
                names.push_back(g.name);
            return names;
        });
    }
    void create(const MasterdataEntry& e) {
        run([e](AppDatabase& d) { RevenueGroupRepository(d).create(e); });
    }
};

// Capitals come before lower case in byte order: B is 0x42, Z is 0x5A and b is 0x62, hence Bar,
// Zuivel, bier. A case-insensitive sort would put bier second.
TEST_F(RevenueGroupStore, ListActiveSortsByteWiseAndSpansTenantsButSkipsInactiveAndDeleted) {
    auto other = revenueGroup("rg-3", "Bar");
    other.tenantId = QStringLiteral("tenant-2");
    other.locationId = QStringLiteral("loc-9");
    create(revenueGroup("rg-1", "Zuivel"));
    create(revenueGroup("rg-2", "bier"));
    create(other);
    auto inactive = revenueGroup("rg-4", "Aaa");
    inactive.isActive = false;
    create(inactive);
    // Stays active, so `deletedAt` alone must keep it out of the list. Like Aaa it would sort
    // ahead of Bar if it leaked through.
    auto deleted = revenueGroup("rg-5", "Abc");
    deleted.deletedAt = utc(2025, 2, 1);
    create(deleted);
    EXPECT_EQ(activeNames(), (std::vector<QString>{"Bar", "Zuivel", "bier"}));
    // Lookup by id does not filter on deletion, so the deleted group is still returned with its
    // time.
    EXPECT_EQ(run([](AppDatabase& d) { return RevenueGroupRepository(d).findById("rg-5"); })->deletedAt,
              utc(2025, 2, 1));
}

// The same bad row is treated in two ways: the list drops it and goes on, while a lookup by id
// throws. Bier sorts before Wijn, so the list must carry on after the bad row.
TEST_F(RevenueGroupStore, ListActiveSkipsARowWithAnUnreadableSource) {
    create(revenueGroup("rg-1", "Bier"));
    create(revenueGroup("rg-2", "Wijn"));
    exec("UPDATE revenue_groups SET source = 'portal' WHERE id = 'rg-1'");
    EXPECT_EQ(activeNames(), (std::vector<QString>{"Wijn"}));
    EXPECT_THROW(run([](AppDatabase& d) { return RevenueGroupRepository(d).findById("rg-1"); }),
                 std::invalid_argument);
}

TEST_F(RevenueGroupStore, CreateAndUpdateLeaveSortOrderAndRecordNrAlone) {
    create(revenueGroup("rg-1", "Bier"));
    EXPECT_EQ(intAt("SELECT sort_order + record_nr FROM revenue_groups WHERE id = ?", "rg-1"), 0);
    exec("UPDATE revenue_groups SET sort_order = 5, record_nr = 9");
    auto changed = revenueGroup("rg-1", "Bieren");
    changed.tabColorArgb.reset();
    run([changed](AppDatabase& d) { RevenueGroupRepository(d).update(changed); });
    const auto found = run([](AppDatabase& d) { return RevenueGroupRepository(d).findById("rg-1"); });
    // The entries compare equal although sort order and record number are now 5 and 9, so these
    // two columns need their own queries.
    EXPECT_EQ(found, changed);
    EXPECT_EQ(intAt("SELECT sort_order FROM revenue_groups WHERE id = ?", "rg-1"), 5);
    EXPECT_EQ(intAt("SELECT record_nr FROM revenue_groups WHERE id = ?", "rg-1"), 9);
}

TEST_F(RevenueGroupStore, SnapshotOverwritesItsColumnsAndKeepsPortalColumns) {
    create(revenueGroup("rg-1", "Oud"));
    exec("UPDATE revenue_groups SET sort_order = 5, record_nr = 9, deleted_at = 100");
    Json snapshot = revenueGroupSnapshot();
    // Must be stored as 2; rounding would give 3.
    snapshot["version"] = 2.9;
    run([snapshot](AppDatabase& d) { RevenueGroupRepository(d).upsertFromSnapshot(snapshot); });
    const auto found = run([](AppDatabase& d) { return RevenueGroupRepository(d).findById("rg-1"); });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, QStringLiteral("Bier"));
    EXPECT_EQ(found->tabColorArgb, std::nullopt); // missing key clears the colour
    EXPECT_EQ(found->deletedAt, std::nullopt);
    EXPECT_EQ(found->version, 2);
    EXPECT_EQ(intAt("SELECT sort_order FROM revenue_groups WHERE id = ?", "rg-1"), 5);
    EXPECT_EQ(intAt("SELECT record_nr FROM revenue_groups WHERE id = ?", "rg-1"), 9);

    // A new id takes the insert path, where sort order and record number start at 0 instead of
    // being kept.
    Json fresh = revenueGroupSnapshot();
    fresh["id"] = "rg-2";
    // A floating-point JSON number above the signed 32-bit range; it must reach the column as the
    // exact integer.
    fresh["tabColorArgb"] = 4281545523.0;
    run([fresh](AppDatabase& d) { RevenueGroupRepository(d).upsertFromSnapshot(fresh); });
    EXPECT_EQ(intAt("SELECT tab_color_argb FROM revenue_groups WHERE id = ?", "rg-2"), 4281545523LL);
    EXPECT_EQ(intAt("SELECT sort_order + record_nr FROM revenue_groups WHERE id = ?", "rg-2"), 0);
}

// ---- payment methods ----

class PaymentMethodStore : public MenuStoreTest {
protected:
    void apply(const Json& snapshot) {
        run([snapshot](AppDatabase& d) { PaymentMethodRepository(d).upsertFromSnapshot(snapshot); });
    }
    std::optional<PaymentMethodEntry> find(const QString& id) {
        return run([id](AppDatabase& d) { return PaymentMethodRepository(d).findById(id); });
    }
};

TEST_F(PaymentMethodStore, ListAllByByteOrderWithOrWithoutInactive) {
    auto deleted = paymentMethod("m1", "bon");
    // Still marked active, so its absence from the shorter list below shows that leaving out
    // inactive methods leaves out deleted ones too.
    deleted.deletedAt = utc(2025, 1, 5);
    auto inactive = paymentMethod("m2", "Pin");
    inactive.isActive = false;
    auto other = paymentMethod("m3", "Contant");
    other.tenantId = QStringLiteral("tenant-2");
    auto live = paymentMethod("m4", "Rekening");
    run([&](AppDatabase& d) {
        for (const auto& m : {deleted, inactive, other, live})
            PaymentMethodRepository(d).create(m);
    });
    auto names = [&](bool includeInactive) {
        return run([includeInactive](AppDatabase& d) {
            std::vector<QString> out;
            for (const auto& m : PaymentMethodRepository(d).listAll(includeInactive))
                out.push_back(m.name);
            return out;
        });
    };
    EXPECT_EQ(names(true), (std::vector<QString>{"Contant", "Pin", "Rekening", "bon"}));
    EXPECT_EQ(names(false), (std::vector<QString>{"Contant", "Rekening"}));
    // Without an argument, `listAll` includes inactive and deleted methods: all four rows count.
    EXPECT_EQ(run([](AppDatabase& d) { return PaymentMethodRepository(d).listAll().size(); }), 4u);
}

TEST_F(PaymentMethodStore, CreateFindAndUpdateRoundTripEveryField) {
    auto method = paymentMethod("cash", "Contant");
    method.behavior = QStringLiteral("cash");
    method.changeDrawerPaymentMethodId = QStringLiteral("cash");
    method.drawerLabel = QStringLiteral("Kas");
    method.isBuiltIn = true;
    method.allowNegative = true;
    method.isQuickCheckout = true;
    method.opensCashDrawer = true;
    method.roundsToFiveCents = true;
    run([method](AppDatabase& d) { PaymentMethodRepository(d).create(method); });
    EXPECT_EQ(find("cash"), method);
    EXPECT_THROW(run([method](AppDatabase& d) { PaymentMethodRepository(d).create(method); }), sql::SqlError);

    auto changed = method;
    changed.receiptDrawerPaymentMethodId.reset();
    changed.drawerLabel.reset();
    // Behaviour is stored as free text; a value outside the known ones is neither rejected nor
    // replaced.
    changed.behavior = QStringLiteral("iets anders");
    changed.version = 2;
    run([changed](AppDatabase& d) { PaymentMethodRepository(d).update(changed); });
    EXPECT_EQ(find("cash"), changed);
    // A reset optional must be stored as NULL, not as empty text.
    EXPECT_EQ(textAt("SELECT receipt_drawer_payment_method_id FROM payment_methods WHERE id = ?", "cash"),
              std::nullopt);
}

// Without explicit flags, cash behaviour turns on both drawer opening and rounding, and the other
// behaviours tried here turn on neither. An explicit flag wins for itself only: n4 sends cash with
// `opensCashDrawer` false and ends with opens 0 but rounds 1. A missing behaviour is stored as
// electronic, as n3 shows.
TEST_F(PaymentMethodStore, SnapshotDerivesTheDrawerFlagsOfANewMethodFromItsBehaviour) {
    struct Case {
        const char* id;
        // Empty means the key is left out of the snapshot altogether, which is not the same as
        // sending false or an empty text.
        std::optional<const char*> behavior;
        std::optional<bool> opensCashDrawer;
        QString storedBehavior;
        qint64 opens;
        qint64 rounds;
    };
    const std::vector<Case> cases = {
        {"n1", "cash", {}, "cash", 1, 1},         {"n2", "voucher", {}, "voucher", 0, 0},
        {"n3", {}, {}, "electronic", 0, 0},       {"n4", "cash", false, "cash", 0, 1},
        {"n5", "Contant!", {}, "Contant!", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Json snapshot = paymentSnapshot(c.id);
        if (c.behavior)
            snapshot["behavior"] = *c.behavior;
        if (c.opensCashDrawer)
            snapshot["opensCashDrawer"] = *c.opensCashDrawer;
        apply(snapshot);
        const auto found = find(c.id);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->behavior, c.storedBehavior);
        EXPECT_EQ(found->opensCashDrawer, c.opens == 1);
        EXPECT_EQ(found->roundsToFiveCents, c.rounds == 1);
        EXPECT_EQ(found->source, MasterdataSource::local);
    }
}

// For a stored method the two drawer flags are kept when the snapshot lacks them, rather than
// derived again from the behaviour. Other missing keys fall back to false or NULL. Here opens 0
// and rounds 1 survive a change to cash, while quick checkout, label and receipt drawer are
// cleared.
TEST_F(PaymentMethodStore, SnapshotOfAStoredMethodKeepsItsDrawerFlagsButClearsTheOthers) {
    auto method = paymentMethod("m1", "Pin");
    method.roundsToFiveCents = true;
    method.isQuickCheckout = true;
    method.drawerLabel = QStringLiteral("Lade 2");
    run([method](AppDatabase& d) { PaymentMethodRepository(d).create(method); });
    Json snapshot = paymentSnapshot("m1");
    snapshot["behavior"] = "cash";
    apply(snapshot);
    const auto found = find("m1");
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->opensCashDrawer); // stored 0 kept although the behaviour is now cash
    EXPECT_TRUE(found->roundsToFiveCents);
    EXPECT_FALSE(found->isQuickCheckout);
    EXPECT_EQ(found->drawerLabel, std::nullopt);
    EXPECT_EQ(found->receiptDrawerPaymentMethodId, std::nullopt);
}

TEST_F(PaymentMethodStore, ABadSnapshotWritesNothing) {
    for (const auto& change : std::vector<std::function<void(Json&)>>{
             [](Json& s) { s["id"] = 5; },
             [](Json& s) { s["isBuiltIn"] = 1; },
             [](Json& s) { s["behavior"] = true; },
             [](Json& s) { s.erase("version"); },
         }) {
        Json snapshot = paymentSnapshot("m1");
        change(snapshot);
        EXPECT_THROW(apply(snapshot), MasterdataSnapshotStateError);
    }
    // One count after the loop is enough: nothing deletes rows in between, so a write by any of
    // the attempts would still be there.
    EXPECT_EQ(count("payment_methods"), 0);
}

TEST_F(PaymentMethodStore, ListsSkipAMethodWithAnUnreadableSource) {
    run([](AppDatabase& d) {
        PaymentMethodRepository(d).create(paymentMethod("m1", "Pin"));
        PaymentMethodRepository(d).create(paymentMethod("m2", "Contant"));
    });
    // Contant sorts before Pin, so the unreadable row comes first and the list has to continue
    // past it to reach m1.
    exec("UPDATE payment_methods SET source = '' WHERE id = 'm2'");
    const auto all = run([](AppDatabase& d) { return PaymentMethodRepository(d).listAll(); });
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().id, QStringLiteral("m1"));
}

} // namespace reference_stores_test
