#include "core/hub/hub_lock_ports.h"
#include "core/hub/lan_hub_resource_lock_gate.h"
#include "core/runtime/id_source.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace venquil;

namespace lan_hub_resource_lock_gate_test {

namespace {

const QDateTime kGateAt = QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);

HubOrderClaimResponse answer(bool granted, std::optional<QString> owner = std::nullopt,
                             std::optional<QString> reason = std::nullopt) {
    return {QStringLiteral("cmd"), granted, std::move(owner), std::move(reason), std::nullopt, kGateAt};
}

// The main register's store as the gate sees it: records every call, answers as told.
class RecordingStore final : public HubLockStore {
public:
    HubOrderClaimResponse next = answer(true);
    std::vector<QString> calls;

    HubOrderClaimResponse claimResource(const QString& type, const QString& id, const QString& device,
                                        const std::optional<QString>& actor, const QString& commandId,
                                        bool takeover) override {
        calls.push_back(QStringLiteral("claim %1:%2 by %3 user %4 cmd %5 takeover %6")
                            .arg(type, id, device, actor.value_or(QStringLiteral("-")), commandId)
                            .arg(takeover));
        return next;
    }
    bool releaseResource(const QString& id, const QString& type, const QString& device, bool force) override {
        calls.push_back(QStringLiteral("release %1:%2 by %3 force %4").arg(type, id, device).arg(force));
        return false;
    }
    QString lockConflictOperatorMessage(const QString& owner, const QString& type) override {
        return QStringLiteral("bezet door %1 (%2)").arg(owner, type);
    }
    void broadcastTableClaimed(bool granted, const QString& source, const QString& tableId,
                               const std::optional<QString>& owner) override {
        calls.push_back(QStringLiteral("event table.claimed %1 %2 %3 owner %4")
                            .arg(granted)
                            .arg(source, tableId, owner.value_or(QStringLiteral("-"))));
    }
    void broadcastTableReleased(const QString& device, const QString& tableId) override {
        calls.push_back(QStringLiteral("event table.released %1 %2").arg(device, tableId));
    }
};

// A satellite's hub client as the gate sees it.
class RecordingClient final : public HubLockClient {
public:
    HubOrderClaimResponse next = answer(true);
    bool failTransport = false;
    std::vector<QString> calls;

    HubOrderClaimResponse claimTable(const std::optional<QString>& actor, const QString& commandId,
                                     const QString& tableId) override {
        return claim(QStringLiteral("table"), actor, commandId, tableId);
    }
    HubOrderClaimResponse claimOrder(const std::optional<QString>& actor, const QString& commandId,
                                     const QString& orderId) override {
        return claim(QStringLiteral("order"), actor, commandId, orderId);
    }
    bool releaseTable(const QString& tableId) override {
        calls.push_back(QStringLiteral("release table:") + tableId);
        return true;
    }
    bool releaseOrder(const QString& orderId) override {
        calls.push_back(QStringLiteral("release order:") + orderId);
        return true;
    }

private:
    HubOrderClaimResponse claim(const QString& type, const std::optional<QString>& actor,
                                const QString& commandId, const QString& id) {
        if (failTransport)
            throw std::runtime_error("hub.timeout");
        calls.push_back(
            QStringLiteral("claim %1:%2 user %3 cmd %4").arg(type, id, actor.value_or("-"), commandId));
        return next;
    }
};

const QString kMe = QStringLiteral("dev-hub");

} // namespace

TEST(LanHubResourceLockGateTest, OnTheMainRegisterAGrantedTableClaimIsAnnouncedAndAnOrderClaimIsNot) {
    RecordingStore store;
    SequenceIdSource ids(QStringLiteral("cmd"));
    LanHubResourceLockGate gate(VenquilDeviceRole::hub, kMe, nullptr, &store, ids);
    EXPECT_EQ(gate.acquireTable(QStringLiteral("u-1"), QStringLiteral("t-4")), std::nullopt);
    EXPECT_EQ(gate.acquireOrder(std::nullopt, QStringLiteral("o-1")), std::nullopt);
    EXPECT_EQ(store.calls, (std::vector<QString>{
                               "claim table:t-4 by dev-hub user u-1 cmd cmd-1 takeover 0",
                               "event table.claimed 1 dev-hub t-4 owner -",
                               "claim order:o-1 by dev-hub user - cmd cmd-2 takeover 0",
                           }));
}

TEST(LanHubResourceLockGateTest, RefusalsGiveTheirReasonCodeAndText) {
    struct Case {
        VenquilDeviceRole role;
        bool table;
        HubOrderClaimResponse refusal;
        ValidationIssue expected;
    };
    const Case cases[] = {
        // Main register: the store's text naming the holder, when the answer names one.
        {VenquilDeviceRole::hub,
         true,
         answer(false, QStringLiteral("dev-b"), QStringLiteral("heldByOtherDevice")),
         {"network.locked_by_other_device", "bezet door dev-b (table)"}},
        {VenquilDeviceRole::hub,
         false,
         answer(false, QStringLiteral("dev-b"), QStringLiteral("heldByOtherDevice")),
         {"network.locked_by_other_device", "bezet door dev-b (order)"}},
        {VenquilDeviceRole::hub,
         true,
         answer(false, QString(), std::nullopt),
         {"network.lock_conflict", "Deze tafel is in gebruik op een andere kassa."}},
        // Another register: always the default text.
        {VenquilDeviceRole::satellite,
         true,
         answer(false, QStringLiteral("dev-b"), QStringLiteral("heldByOtherDevice")),
         {"network.locked_by_other_device", "Deze tafel is in gebruik op een andere kassa."}},
        {VenquilDeviceRole::satellite,
         false,
         answer(false, std::nullopt, QStringLiteral("hubRejected")),
         {"network.hub_rejected", "Deze bon is in gebruik op een andere kassa."}},
        {VenquilDeviceRole::satellite,
         false,
         answer(false, std::nullopt, QStringLiteral("somethingElse")),
         {"network.lock_conflict", "Deze bon is in gebruik op een andere kassa."}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE((k.expected.reasonCode + QStringLiteral(" ") + k.expected.message).toStdString());
        RecordingStore store;
        RecordingClient client;
        store.next = k.refusal;
        client.next = k.refusal;
        SequenceIdSource ids;
        const bool hub = k.role == VenquilDeviceRole::hub;
        LanHubResourceLockGate gate(k.role, kMe, hub ? nullptr : &client, hub ? &store : nullptr, ids);
        const auto issue = k.table ? gate.acquireTable(std::nullopt, QStringLiteral("x-1"))
                                   : gate.acquireOrder(std::nullopt, QStringLiteral("x-1"));
        EXPECT_EQ(issue, k.expected);
        for (const QString& call : store.calls)
            EXPECT_FALSE(call.startsWith(QStringLiteral("event"))) << call.toStdString();
    }
}

TEST(LanHubResourceLockGateTest, ReleasesFollowTheRole) {
    RecordingStore store;
    SequenceIdSource ids;
    LanHubResourceLockGate hubGate(VenquilDeviceRole::hub, kMe, nullptr, &store, ids);
    hubGate.releaseTable(QStringLiteral("t-4")); // announced even though the store released nothing
    hubGate.releaseOrder(QStringLiteral("o-1"));
    EXPECT_EQ(store.calls, (std::vector<QString>{"release table:t-4 by dev-hub force 0",
                                                 "event table.released dev-hub t-4",
                                                 "release order:o-1 by dev-hub force 0"}));

    RecordingClient client;
    LanHubResourceLockGate satelliteGate(VenquilDeviceRole::satellite, QStringLiteral("dev-b"), &client,
                                         nullptr, ids);
    EXPECT_EQ(satelliteGate.acquireTable(QStringLiteral("u-2"), QStringLiteral("t-4")), std::nullopt);
    satelliteGate.releaseTable(QStringLiteral("t-4"));
    satelliteGate.releaseOrder(QStringLiteral("o-1"));
    ASSERT_EQ(client.calls.size(), 3u);
    EXPECT_TRUE(client.calls[0].startsWith(QStringLiteral("claim table:t-4 user u-2 cmd id-")));
    EXPECT_EQ(client.calls[1], "release table:t-4");
    EXPECT_EQ(client.calls[2], "release order:o-1");
}

TEST(LanHubResourceLockGateTest, WithoutAClientTheHubIsUnavailableAndTransportErrorsReachTheCaller) {
    SequenceIdSource ids;
    // A hub-role gate without a store takes the other path too.
    for (const VenquilDeviceRole role : {VenquilDeviceRole::satellite, VenquilDeviceRole::hub}) {
        LanHubResourceLockGate gate(role, kMe, nullptr, nullptr, ids);
        const ValidationIssue unavailable{"network.hub_unavailable", "Hoofdkassa niet bereikbaar"};
        EXPECT_EQ(gate.acquireTable(std::nullopt, QStringLiteral("t-4")), unavailable);
        EXPECT_EQ(gate.acquireOrder(std::nullopt, QStringLiteral("o-1")), unavailable);
        EXPECT_NO_THROW(gate.releaseTable(QStringLiteral("t-4")));
        EXPECT_NO_THROW(gate.releaseOrder(QStringLiteral("o-1")));
    }
    RecordingClient client;
    client.failTransport = true;
    LanHubResourceLockGate gate(VenquilDeviceRole::satellite, kMe, &client, nullptr, ids);
    EXPECT_THROW(gate.acquireTable(std::nullopt, QStringLiteral("t-4")), std::runtime_error);
}

} // namespace lan_hub_resource_lock_gate_test
