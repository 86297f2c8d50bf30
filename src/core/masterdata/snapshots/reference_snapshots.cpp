/*
 * Converts the in-memory entries for tax rates, revenue groups and payment methods to JSON
 * objects. The three mappers follow one pattern: plain fields are assigned directly, moments go
 * through the shared UTC form, and optional values are skipped when absent. Each entry brings its
 * own version number, which masterdataSnapshotKey uses as it is instead of deriving one from a
 * time.
 */
#include "core/masterdata/snapshots/reference_snapshots.h"

#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/catalogue/tax_rate_entry.h"
#include "core/domain/masterdata_entry.h"
#include "core/masterdata/snapshots/masterdata_snapshot_writer.h"

namespace venquil {

Json taxRateSnapshot(const TaxRateEntry& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = r.id;
    s["tenantId"] = r.tenantId;
    whenSet(s, "locationId", r.locationId);
    s["name"] = r.name;
    s["rateBps"] = r.rateBps;
    s["priceIncludesTax"] = r.priceIncludesTax;
    s["isActive"] = r.isActive;
    s["version"] = r.version;
    moment(s, "createdAt", r.createdAt);
    moment(s, "updatedAt", r.updatedAt);
    // Present once the rate has been deleted, so a missing key means the rate still exists.
    whenSet(s, "deletedAt", r.deletedAt);
    // The entry's source goes through toString, so the snapshot holds its text form.
    s["source"] = toString(r.source);
    return s;
}

Json revenueGroupSnapshot(const MasterdataEntry& g) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = g.id;
    s["tenantId"] = g.tenantId;
    whenSet(s, "locationId", g.locationId);
    s["name"] = g.name;
    s["isActive"] = g.isActive;
    s["version"] = g.version;
    moment(s, "createdAt", g.createdAt);
    moment(s, "updatedAt", g.updatedAt);
    whenSet(s, "deletedAt", g.deletedAt);
    s["source"] = toString(g.source);
    // Comes after "source" because the key order follows the assignments; moving this line changes
    // the written text of each group that has a colour.
    whenSet(s, "tabColorArgb", g.tabColorArgb);
    return s;
}

Json paymentMethodSnapshot(const PaymentMethodEntry& m) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = m.id;
    s["tenantId"] = m.tenantId;
    whenSet(s, "locationId", m.locationId);
    s["name"] = m.name;
    s["isActive"] = m.isActive;
    s["behavior"] = m.behavior;
    // Both drawer references are optional and independent: a method may carry one, both or
    // neither, and an unset one leaves no key behind.
    whenSet(s, "changeDrawerPaymentMethodId", m.changeDrawerPaymentMethodId);
    whenSet(s, "receiptDrawerPaymentMethodId", m.receiptDrawerPaymentMethodId);
    s["isBuiltIn"] = m.isBuiltIn;
    whenSet(s, "drawerLabel", m.drawerLabel);
    s["allowNegative"] = m.allowNegative;
    s["isQuickCheckout"] = m.isQuickCheckout;
    s["opensCashDrawer"] = m.opensCashDrawer;
    s["roundsToFiveCents"] = m.roundsToFiveCents;
    s["version"] = m.version;
    moment(s, "createdAt", m.createdAt);
    moment(s, "updatedAt", m.updatedAt);
    whenSet(s, "deletedAt", m.deletedAt);
    s["source"] = toString(m.source);
    return s;
}

} // namespace venquil
