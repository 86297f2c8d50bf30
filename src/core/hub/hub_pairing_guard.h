#pragma once

// Admission guards of the hub's pairing: the answer record of a pairing attempt, the fixed refusals, the
// per-address limit on wrong codes and the per-device secret (generated here, stored only as its hash).

#include <QDateTime>
#include <QString>

#include <chrono>
#include <map>
#include <optional>

namespace venquil {

// The answer of a pairing attempt. Granting sets the endpoint, protocol version and the device's new
// secret; refusing sets the failure code and message. `slotNumber` is filled in by the pairing routes.
struct HubPairingValidationResult {
    bool granted = false;
    QString hubEndpoint;
    QString protocolVersion;
    QString failureCode;
    QString failureMessage;
    std::optional<int> slotNumber;
    // 64 hex characters, handed out once; the hub keeps only its hash.
    std::optional<QString> deviceSecret;

    bool operator==(const HubPairingValidationResult&) const = default;
    static HubPairingValidationResult refused(const QString& code, const QString& message);
};

namespace hub_pairing_refusals {
inline constexpr const char* kNotActive = "pairing_not_active";
inline constexpr const char* kExpired = "pairing_expired";
inline constexpr const char* kInvalid = "pairing_invalid";
inline constexpr const char* kThrottled = "pairing_throttled";
inline constexpr const char* kWindowClosed = "pairing_window_closed";
inline constexpr const char* kHubDevice = "pairing_hub_device";
inline constexpr const char* kAlreadyPaired = "device_already_paired";
inline constexpr const char* kAwaitingApproval = "pairing_awaiting_approval";
inline constexpr const char* kRefusedByManager = "pairing_refused";

HubPairingValidationResult notActive();
HubPairingValidationResult expired();
HubPairingValidationResult invalid();
// "Te veel onjuiste koppelcodes. Probeer het over … opnieuw." with the wait in seconds or minutes.
HubPairingValidationResult throttled(std::chrono::seconds wait);
HubPairingValidationResult windowClosed();
HubPairingValidationResult hubDevice();
// A device id that is registered already; the pairing routes answer it with 409.
HubPairingValidationResult alreadyPaired();
// The right code after wrong ones: it pairs once the manager allowed it on the main register's screen.
HubPairingValidationResult awaitingApproval();
// Through the pairing window: it pairs at its next try once the manager allowed it.
HubPairingValidationResult awaitingWindowApproval();
// The manager refused the request through the window.
HubPairingValidationResult refusedByManager();
} // namespace hub_pairing_refusals

// Wrong pairing codes per caller address: after 5 wrong codes in a row every further attempt waits, 30 s
// after the fifth, doubling with each further wrong code up to 15 minutes. A right code clears the
// address. Addresses silent for an hour are forgotten. The store keeps the entries in the hub database
// (`entries`, `restore`), so a restart does not clear them.
class HubPairingThrottle {
public:
    static constexpr int kFreeAttempts = 5;
    static constexpr std::chrono::seconds kFirstWait{30};
    static constexpr std::chrono::seconds kMaxWait{15 * 60};
    static constexpr std::chrono::seconds kForgetAfter{60 * 60};

    struct Entry {
        int wrongInARow = 0;
        QDateTime lastWrongAt;
        bool operator==(const Entry&) const = default;
    };

    // How long the address must still wait at `now`; none when it may try.
    std::optional<std::chrono::seconds> waitRemaining(const QString& address, const QDateTime& now) const;
    void recordWrongCode(const QString& address, const QDateTime& now);
    void recordRightCode(const QString& address);
    int wrongCodesInARow(const QString& address) const;
    // The entry of the address, none when it has no wrong code counted.
    std::optional<Entry> entry(const QString& address) const;
    const std::map<QString, Entry>& entries() const { return _entries; }
    void restore(std::map<QString, Entry> entries) { _entries = std::move(entries); }

private:
    static std::chrono::seconds waitAfter(int wrongInARow);
    std::map<QString, Entry> _entries;
};

// Wrong pairing codes of the whole location, over every code and every address: `kBudgetPerHour` in an
// hour (counted from the first wrong code of that hour) are free; past the budget every attempt waits, 30 s
// after the last wrong code and doubling with each further one up to 15 minutes, until the hour is over. A
// right code does not clear it. Stored in the hub database, so a restart does not clear it either.
class HubPairingLocationBudget {
public:
    static constexpr int kBudgetPerHour = 20;
    static constexpr std::chrono::seconds kWindow{60 * 60};

    struct State {
        int wrongCodes = 0;
        QDateTime windowStart;
        QDateTime lastWrongAt;
        bool operator==(const State&) const = default;
    };

    std::optional<std::chrono::seconds> waitRemaining(const QDateTime& now) const;
    void recordWrongCode(const QDateTime& now);
    const State& state() const { return _state; }
    void restore(State state) { _state = std::move(state); }

private:
    bool windowOver(const QDateTime& now) const;
    State _state;
};

// 256 bits from the system's cryptographic random source as 64 lower-case hex characters.
QString generateHubDeviceSecret();
// SHA-256 of the secret's text as 64 lower-case hex characters.
QString hashHubDeviceSecret(const QString& secret);
// Compares two hash texts in time independent of where they differ.
bool hubSecretHashesEqual(const QString& left, const QString& right);

} // namespace venquil
