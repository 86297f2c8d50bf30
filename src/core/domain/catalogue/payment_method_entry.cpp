/*
 * Answers whether a payment method uses the physical drawer and makes changed copies of its
 * record. copyWith leaves the original untouched and works in two steps, first the given values
 * and then the clear flags.
 */
#include "core/domain/catalogue/payment_method_entry.h"

#include "core/domain/record_copy.h"
#include "core/domain/sales/foundation_enums.h"

namespace venquil {

bool PaymentMethodEntry::hasPhysicalDrawer() const {
    // Derived from the behaviour text, separately from the opensCashDrawer setting.
    return isPhysicalDrawerBehavior(behavior);
}

PaymentMethodEntry PaymentMethodEntry::copyWith(const PaymentMethodEntryChanges& changes) const {
    // Starting from a full copy carries over the fields that have no counterpart in the changes,
    // such as id and tenantId.
    PaymentMethodEntry copy = *this;
    replaceIfGiven(copy.name, changes.name);
    replaceIfGiven(copy.behavior, changes.behavior);
    replaceIfGiven(copy.changeDrawerPaymentMethodId, changes.changeDrawerPaymentMethodId);
    replaceIfGiven(copy.receiptDrawerPaymentMethodId, changes.receiptDrawerPaymentMethodId);
    replaceIfGiven(copy.drawerLabel, changes.drawerLabel);
    replaceIfGiven(copy.isActive, changes.isActive);
    replaceIfGiven(copy.allowNegative, changes.allowNegative);
    replaceIfGiven(copy.isQuickCheckout, changes.isQuickCheckout);
    replaceIfGiven(copy.opensCashDrawer, changes.opensCashDrawer);
    replaceIfGiven(copy.roundsToFiveCents, changes.roundsToFiveCents);
    replaceIfGiven(copy.version, changes.version);
    replaceIfGiven(copy.createdAt, changes.createdAt);
    replaceIfGiven(copy.updatedAt, changes.updatedAt);
    replaceIfGiven(copy.deletedAt, changes.deletedAt);
    replaceIfGiven(copy.source, changes.source);
    // An absent value means "keep", so emptying a field needs its own flag. These run last so that
    // a flag wins over a value given for the same field.
    if (changes.clearChangeDrawerPaymentMethodId)
        copy.changeDrawerPaymentMethodId.reset();
    if (changes.clearReceiptDrawerPaymentMethodId)
        copy.receiptDrawerPaymentMethodId.reset();
    if (changes.clearDrawerLabel)
        copy.drawerLabel.reset();
    return copy;
}

} // namespace venquil
