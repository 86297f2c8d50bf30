#pragma once

// The receipt and order number sources of one sale command: made on the event loop with the values of that
// moment, called by the command's executor on the register database worker.

#include "core/use_cases/sales/finalize/receipt_number_choice.h"
#include "services/network/hub_runtime/hub_runtime_lock_ports.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace venquil {

class AppDatabase;
class VenquilHubHttpClient;

// A hub receipt number drawn for a location.
struct GetrokkenBonnummer {
    QString locationId;
    qint64 nummer = 0;

    bool operator==(const GetrokkenBonnummer&) const = default;
};

class PosShellNumberSources final : public SatelliteWithHubSource,
                                    public HubReceiptSequenceSource,
                                    public HubOrderSequenceSource,
                                    public LokaalOrderSequenceSource {
public:
    // How long a source waits for the main register: 4 s plus a small margin for the hop.
    static constexpr std::chrono::milliseconds kHubWait{4500};

    struct Config {
        // This device uses a main register (it is one or it talks to one).
        bool usesMainRegister = false;
        // Set on the main register: its own hub store.
        std::optional<HubStoreAccess> hubStore;
        // Set on an extra register with a running LAN runtime.
        std::shared_ptr<VenquilHubHttpClient> hubClient;
        qint64 orderNumberStartValue = 1;
        std::chrono::milliseconds hubWait = kHubWait;
    };

    // `database` is the register database the job runs on (its connection is the job's own).
    PosShellNumberSources(Config config, AppDatabase& database);
    ~PosShellNumberSources() override;

    bool isSatelliteWithHub() override;
    std::optional<qint64> hubReceiptSequence(const QString& locationId) override;
    std::optional<qint64> hubOrderSequence(const QString& locationId) override;
    std::optional<qint64> lokaalOrderSequence(const QString& locationId) override;

    // The hub receipt numbers handed out through these sources, in order.
    QList<GetrokkenBonnummer> drawnReceiptNumbers() const;

private:
    Config _config;
    AppDatabase& _database;
    mutable std::mutex _mutex;
    QList<GetrokkenBonnummer> _drawn;
};

} // namespace venquil
