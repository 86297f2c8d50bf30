/*
 * Stores three settings in the database that together lead a cash payment to the fake printer: the
 * payment method's drawer flag, the location's chosen slot and the routing that gives the slot its
 * host and port.
 */
#pragma once

// A register whose cash payments open the drawer, kicked through a printer slot that points at `drawer`.

#include "core/database/app_database.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "support/fake_escpos_printer.h"

#include <QDateTime>

namespace venquil::testing {

inline void kickDrawerOnCashAt(AppDatabase& d, const QString& locationId, const FakeEscPosPrinter& drawer) {
    PaymentMethodRepository methods(d);
    // The lookup result is dereferenced unchecked, so the database must already hold a method with
    // id "cash".
    PaymentMethodEntry cash = *methods.findById(QStringLiteral("cash"));
    cash.opensCashDrawer = true;
    methods.update(cash);
    NetworkPrinterSlotV1 slot;
    slot.id = QStringLiteral("lade");
    slot.label = QStringLiteral("Lade");
    slot.host = drawer.host();
    slot.port = drawer.port();
    NetworkPrinterRoutingConfigV2 routing;
    routing.printers = {slot};
    // Must equal slot.id above, because this id is the only link between the location and the
    // printer address.
    LocalPosPresentationPrefsRepository(d).upsertCashDrawerPrinterSlotId(locationId, QStringLiteral("lade"));
    PrintRoutingSettingEntry settings;
    settings.id = PrintRoutingSettingsRepository::kDefaultId();
    settings.updatedAt = QDateTime::currentDateTimeUtc();
    settings.extendedRoutingJson = routing.encode();
    PrintRoutingSettingsRepository(d).upsert(settings);
}

} // namespace venquil::testing
