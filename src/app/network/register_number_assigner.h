#pragma once

// The register numbers the main register hands out at pairing (and again when a register opens its event
// stream): the portal's number when the business has a portal, else one the main register keeps itself, so
// that no two registers of one location share a number.

#include "services/hub/hub_sync_receiver.h"
#include "services/network/hub_runtime/hub_runtime_lock_ports.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace venquil {

class AppDatabase;
class SatellietSlotService;
struct PosShellDependencies;

using RegisterNumberAssigner =
    std::function<QCoro::Task<std::optional<int>>(QString deviceId, QString label)>;

// The numbers the main register of a business without a portal handed out, in the register database.
class LocalRegisterNumbers {
public:
    static constexpr int kHighest = 999;
    // Key-value entry: JSON object of device id to number.
    static constexpr const char* kKey = "hub.kassanummers";

    // The lowest number from 1 to 999 outside `taken`; none when every number is taken.
    static std::optional<int> lowestFree(const std::set<int>& taken);

    // On the database worker, in one transaction: the number `deviceId` already holds, or the lowest one
    // that neither this register (its own device number at `locationId`) nor another of the `registered`
    // devices holds. Numbers of devices no longer registered are given up. None when all are taken.
    static std::optional<int> assign(AppDatabase& database, const QString& deviceId,
                                     const std::set<QString>& registered, const QString& locationId);
};

// The portal's slot service of a business with a portal (a customer API client and a portal tenant); none
// for a business without one.
std::shared_ptr<SatellietSlotService> portalSlotServiceFor(PosShellDependencies& dependencies);

// The register number catch-up's request over the portal's slot service.
SatellietSlotInhaalslag::SlotRequest portalSlotRequest(std::shared_ptr<SatellietSlotService> slots);

// Asks the portal through `slots` when given, else hands out local numbers over the register database of
// `dependencies` and the hub's registered devices read through `hub` (none: no number). `alive` lives as
// long as `dependencies` (the LAN runtime's owner): once it is gone no number is handed out.
RegisterNumberAssigner makeRegisterNumberAssigner(PosShellDependencies& dependencies,
                                                  std::shared_ptr<SatellietSlotService> slots,
                                                  std::function<std::optional<HubStoreAccess>()> hub,
                                                  QPointer<QObject> alive);

} // namespace venquil
