#pragma once

#include "core/domain/masterdata_source.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// The fields PaymentMethodEntry::copyWith may replace; an absent value keeps the record's own, and a clear
// flag empties its field even when a value is given for it.
struct PaymentMethodEntryChanges {
    std::optional<QString> name;
    std::optional<QString> behavior;
    std::optional<QString> changeDrawerPaymentMethodId;
    std::optional<QString> receiptDrawerPaymentMethodId;
    std::optional<QString> drawerLabel;
    std::optional<bool> isActive;
    std::optional<bool> allowNegative;
    std::optional<bool> isQuickCheckout;
    std::optional<bool> opensCashDrawer;
    std::optional<bool> roundsToFiveCents;
    std::optional<qint64> version;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    std::optional<MasterdataSource> source;
    bool clearChangeDrawerPaymentMethodId = false;
    bool clearReceiptDrawerPaymentMethodId = false;
    bool clearDrawerLabel = false;
};

// A payment method the checkout offers.
struct PaymentMethodEntry {
    QString id;
    QString tenantId;
    std::optional<QString> locationId; // none: every location of the tenant
    QString name;
    QString behavior;                                    // a PaymentMethodBehavior name, held as text
    std::optional<QString> changeDrawerPaymentMethodId;  // the method whose drawer balance gives change
    std::optional<QString> receiptDrawerPaymentMethodId; // the method whose drawer receives the takings
    std::optional<QString> drawerLabel;
    bool isBuiltIn = false;
    bool isActive = false;
    bool allowNegative = false; // may pay money back on a negative total
    bool isQuickCheckout = false;
    bool opensCashDrawer = false;
    bool roundsToFiveCents = false;
    qint64 version = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    MasterdataSource source = MasterdataSource::local;

    // True exactly when the behaviour is "cash": the method moves money in the physical drawer.
    bool hasPhysicalDrawer() const;

    // id, tenantId, locationId and isBuiltIn never change.
    PaymentMethodEntry copyWith(const PaymentMethodEntryChanges& changes) const;

    bool operator==(const PaymentMethodEntry&) const = default;
};

} // namespace venquil
