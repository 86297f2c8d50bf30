/*
 * Counts the registers in the hub store and posts the figures to the portal, leaving out posts
 * that would tell it nothing new. start() and each timer tick run meldNu(), which awaits the
 * counts, then the open tables, and compares both with the last accepted report. The object may be
 * gone after an await, so members are touched again only once the self pointer has been checked.
 */
#include "services/hub/lan_status_report.h"
#include "core/runtime/owner_guard.h"

#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "services/customer_api/customer_api_client.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QPointer>

namespace venquil {

std::function<QCoro::Task<std::optional<KassaTelling>>()>
hubKassaTellingLader(HubDatabase& hubDatabase, HubStateStore& store, const Clock& clock) {
    // The three objects are held by address, so they must outlive the returned function and the
    // jobs it starts.
    return [database = &hubDatabase, store = &store,
            clock = &clock]() -> QCoro::Task<std::optional<KassaTelling>> {
        // The captures are read before the co_await only: the coroutine does not keep the closure
        // that holds them alive.
        HubStateStore* hubStore = store;
        const QDateTime now = clock->nowUtc();
        auto counting = database->run([hubStore, now](HubDatabase&) {
            KassaTelling telling;
            for (const auto& device : hubStore->listRegisteredDevices(now)) {
                ++telling.total;
                if (device.connectionStatus == HubDeviceConnectionStatus::online)
                    ++telling.online;
            }
            return telling;
        });
        const KassaTelling telling = co_await counting;
        co_return telling;
    };
}

KassaTellingMelder::KassaTellingMelder(CustomerApiClient* client, QString locationId,
                                       TellingLader tellingLader, OpenTafelsLader openTafelsLader,
                                       const Clock& clock, QObject* parent)
    : QObject(parent), _client(client), _locationId(std::move(locationId)),
      _tellingLader(std::move(tellingLader)), _openTafelsLader(std::move(openTafelsLader)), _clock(clock) {
    _timer.setInterval(kInterval);
    connect(&_timer, &QTimer::timeout, this, [this] { [[maybe_unused]] auto reporting = meldNu(); });
}

KassaTellingMelder::~KassaTellingMelder() = default;

void KassaTellingMelder::start() {
    if (!_client)
        return;
    // The timer first fires after a full interval, hence this direct call. After stop(), a restart
    // within the hour with unchanged figures posts nothing.
    [[maybe_unused]] auto reporting = meldNu();
    _timer.stop();
    _timer.start();
}

void KassaTellingMelder::stop() {
    _timer.stop();
}

Json KassaTellingMelder::reportBody(const QString& locationId, const KassaTelling& telling,
                                    const std::optional<OpenTafelStand>& openTafels) {
    Json body{{"locationId", locationId}, {"total", telling.total}, {"online", telling.online}};
    if (openTafels) {
        body["openTafels"] = Json{{"businessDate", openTafels->businessDate},
                                  {"aantal", openTafels->aantal},
                                  {"totaalCents", openTafels->totaalCents},
                                  {"oudsteGeopendOp", jsonOrNull(openTafels->oudsteGeopendOp)}};
    }
    return body;
}

QCoro::Task<bool> KassaTellingMelder::meldNu() {
    if (!_client || !_tellingLader)
        co_return false;
    const QPointer<KassaTellingMelder> self(this);
    auto counting = asOutcome<std::exception>([&] { return _tellingLader(); });
    const TaskOutcome<std::optional<KassaTelling>> counted = co_await guard(this, counting);
    // A failed count and a register without a hub store both end here, leaving the remembered
    // report as it was.
    if (!self || !counted || !counted.value())
        co_return false;
    const KassaTelling telling = *counted.value();

    std::optional<OpenTafelStand> openTafels;
    if (_openTafelsLader) {
        auto loading = asOutcome<std::exception>([&] { return _openTafelsLader(); });
        const TaskOutcome<OpenTafelStand> loaded = co_await guard(this, loading);
        if (!self)
            co_return false;
        if (loaded)
            openTafels = loaded.value();
    }

    const QDateTime now = _clock.nowUtc();
    // Due when nothing was accepted yet or after 3600 s: 3599 s is too early, 3600 s is enough.
    const bool due = !_laatstGemeldOp || _laatstGemeldOp->secsTo(now) >= kResendAfterSeconds;
    Stand stand{telling, openTafels};
    // Only the comparison ignores the oldest opening time; the body still carries it. A change in
    // that time alone therefore waits for the hourly report.
    if (stand.openTafels)
        stand.openTafels->oudsteGeopendOp.reset();
    if (!due && _laatsteStand == stand)
        co_return true;

    auto posting = _client->post(QStringLiteral("/customer/v1/device/lan-status"),
                                 reportBody(_locationId, telling, openTafels));
    const bool accepted = co_await guard(this, posting);
    if (!self)
        co_return accepted;
    // A refused post changes neither field, so the next tick tries again.
    if (accepted) {
        _laatsteStand = stand;
        _laatstGemeldOp = now;
    }
    co_return accepted;
}

} // namespace venquil
