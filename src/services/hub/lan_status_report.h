#pragma once

// The main register's report of its LAN to the portal: how many registers are registered at the hub, how
// many of them are online, and the open tables with their amount. Every 600 s; a report is sent only when
// the figures differ from the last one the portal accepted or that one is an hour or more old. Runs on the
// event loop; the report goes through the customer API client.

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <optional>

namespace venquil {

using Json = nlohmann::ordered_json;

class Clock;
class CustomerApiClient;
class HubDatabase;
class HubStateStore;

// The hub's register counts: registered devices (the hub included) and those online.
struct KassaTelling {
    int total = 0;
    int online = 0;
    bool operator==(const KassaTelling&) const = default;
};

// The open tables of the location's business day.
struct OpenTafelStand {
    QString businessDate; // yyyy-MM-dd, local
    qint64 aantal = 0;
    qint64 totaalCents = 0;
    std::optional<QDateTime> oudsteGeopendOp;
    bool operator==(const OpenTafelStand&) const = default;
};

// The counts of a running hub store (asked in a hub database job).
std::function<QCoro::Task<std::optional<KassaTelling>>()>
hubKassaTellingLader(HubDatabase& hubDatabase, HubStateStore& store, const Clock& clock);

class KassaTellingMelder : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval{600'000};
    static constexpr qint64 kResendAfterSeconds = 3600;

    // None: the register runs no hub store.
    using TellingLader = std::function<QCoro::Task<std::optional<KassaTelling>>()>;
    // May fail; the report then goes without open tables.
    using OpenTafelsLader = std::function<QCoro::Task<OpenTafelStand>()>;

    // Without `client` the report is off. The client and clock must outlive the reporter.
    KassaTellingMelder(CustomerApiClient* client, QString locationId, TellingLader tellingLader,
                       OpenTafelsLader openTafelsLader, const Clock& clock, QObject* parent = nullptr);
    ~KassaTellingMelder() override;

    // Reports at once and then every 600 s; nothing without a client.
    void start();
    // Whether the portal knows the current figures (sent now and accepted, or unchanged and recent).
    QCoro::Task<bool> meldNu();
    // Stops the timer; the remembered figures stay.
    void stop();

    bool isTimerRunning() const { return _timer.isActive(); }

    // The report body: "locationId", "total", "online" and, with open tables, "openTafels".
    static Json reportBody(const QString& locationId, const KassaTelling& telling,
                           const std::optional<OpenTafelStand>& openTafels);

private:
    struct Stand {
        KassaTelling telling;
        std::optional<OpenTafelStand> openTafels; // oldest opening time left out
        bool operator==(const Stand&) const = default;
    };

    CustomerApiClient* _client;
    QString _locationId;
    TellingLader _tellingLader;
    OpenTafelsLader _openTafelsLader;
    const Clock& _clock;
    QTimer _timer;
    std::optional<Stand> _laatsteStand;
    std::optional<QDateTime> _laatstGemeldOp;
};

} // namespace venquil
