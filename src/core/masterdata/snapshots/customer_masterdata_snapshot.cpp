/*
 * Writes a customer entry as an ordered JSON object, one key per statement, so that moving a
 * statement moves its key in the output. Required values are assigned directly and optional ones
 * go through whenSet.
 */
#include "core/masterdata/snapshots/customer_masterdata_snapshot.h"

#include "core/domain/sales/customer_entry.h"
#include "core/masterdata/snapshots/masterdata_snapshot_writer.h"

namespace venquil {

Json customerMasterdataSnapshot(const CustomerEntry& c) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = c.id;
    s["tenantId"] = c.tenantId;
    whenSet(s, "locationId", c.locationId);
    whenSet(s, "customerNumber", c.customerNumber);
    s["name"] = c.name;
    whenSet(s, "email", c.email);
    whenSet(s, "phone", c.phone);
    whenSet(s, "billingName", c.billingName);
    whenSet(s, "billingAddress", c.billingAddress);
    whenSet(s, "vatNumber", c.vatNumber);
    whenSet(s, "defaultPaymentTermDays", c.defaultPaymentTermDays);
    s["allowAccountSales"] = c.allowAccountSales;
    whenSet(s, "creditLimitCents", c.creditLimitCents);
    whenSet(s, "invoiceEmail", c.invoiceEmail);
    // Unlike in the product snapshot, the record number is part of the output here.
    s["recordNr"] = c.recordNr;
    whenSet(s, "firstName", c.firstName);
    whenSet(s, "lastName", c.lastName);
    whenSet(s, "companyName", c.companyName);
    whenSet(s, "street", c.street);
    whenSet(s, "houseNumber", c.houseNumber);
    whenSet(s, "postalCode", c.postalCode);
    whenSet(s, "city", c.city);
    whenSet(s, "note", c.note);
    whenSet(s, "allergens", c.allergens);
    whenSet(s, "priceListId", c.priceListId);
    whenSet(s, "discountPercentBps", c.discountPercentBps);
    s["isActive"] = c.isActive;
    // masterdataSnapshotKey takes the customer's version from this key and the change time from
    // "updatedAt"; both must be present, or it throws.
    s["version"] = c.version;
    moment(s, "createdAt", c.createdAt);
    moment(s, "updatedAt", c.updatedAt);
    whenSet(s, "deletedAt", c.deletedAt);
    s["source"] = toString(c.source);
    return s;
}

} // namespace venquil
