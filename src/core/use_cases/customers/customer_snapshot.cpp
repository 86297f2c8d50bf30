/*
 * Hands the customer on unchanged to customerMasterdataSnapshot, so snapshot fields are added
 * there, not here.
 */
#include "core/use_cases/customers/customer_snapshot.h"

#include "core/masterdata/snapshots/customer_masterdata_snapshot.h"

namespace venquil {

Json customerSnapshot(const CustomerEntry& c) {
    return customerMasterdataSnapshot(c);
}

} // namespace venquil
