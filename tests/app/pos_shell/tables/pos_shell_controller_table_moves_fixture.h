#pragma once

// The table-bills controller on a clock the test moves, with the pending hand-over within reach, and the
// main register's hub in process as the table claims and snapshots reach it on the main register itself.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/hub/lan_hub_resource_lock_gate.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "pos_shell_controller_table_bills_fixture.h"
#include "services/network/hub_runtime/hub_runtime_lock_ports.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace venquil {

// Reaches the controller's pending hand-over.
struct PosShellTableMovesTestAccess {
    static bool hasPendingHandOver(const PosShellController& c) { return c._ontvangenOverdracht.has_value(); }
    static QCoro::Task<void> openHandedOverTable(PosShellController& c) { return c._openDoorgegevenTafel(); }
};

} // namespace venquil

namespace venquil::pos_shell_controller_table_moves_fixture {

class TableMovesController : public venquil::pos_shell_controller_table_bills_fixture::TableBillsController {
protected:
    using MovesAccess = PosShellTableMovesTestAccess;

    // The controller on `clock`, with the shared readers plus those `extra` sets.
    PosShellController& startedOnClock(const std::function<void(PosShellReaders&)>& extra = {}) {
        PosShellReaders readers;
        readers.actorUserId = [this] { return actor; };
        readers.actorDisplayName = [] { return QStringLiteral("Manager"); };
        readers.salesChannel = [] { return QStringLiteral("pos"); };
        if (extra)
            extra(readers);
        controller = std::make_unique<PosShellController>(*deps, true, readers, &clock);
        QCoro::waitFor(controller->initialize());
        return *controller;
    }

    // The readers of the main register with hub-validated table claims on the hub of `hub`.
    std::function<void(PosShellReaders&)> mainRegisterOf(venquil::testing::HubTestServer& hub) {
        struct Gate {
            explicit Gate(HubStoreAccess access)
                : adapter(std::move(access), std::chrono::milliseconds(4500)),
                  gate(VenquilDeviceRole::hub, QStringLiteral("device-main"), nullptr, &adapter,
                       UuidIdSource::instance()) {}
            HubStoreLockAdapter adapter;
            LanHubResourceLockGate gate;
        };
        auto holder = std::make_shared<Gate>(inProcessHub(hub));
        const std::shared_ptr<HubResourceLockGate> gate(holder, &holder->gate);
        return [&hub, gate](PosShellReaders& r) {
            r.hubStateStore = [&hub] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
            r.hubResourceLockGate = [gate] { return gate; };
            r.tableOperationContext = [] {
                return TableOrderOperationContext{SharedOrderCoordinationMode::hubValidated};
            };
        };
    }

    // Near the real time, so the edit locks the controller takes are live for the stores too.
    FixedClock clock{QDateTime::currentDateTimeUtc()};
};

} // namespace venquil::pos_shell_controller_table_moves_fixture
