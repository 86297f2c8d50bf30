#pragma once

// The main register's open nonces for PIN proofs (see HubPinProof): each is handed to one device for one
// user, lives a minute (of real time) and is taken at its first use, right or wrong, so a captured proof
// cannot be sent again. Bounded: a device holds a few at a time, the hub a few hundred. Lives on the event
// loop.

#include <QString>

#include <chrono>
#include <map>

namespace venquil {

class HubPinChallenges {
public:
    static constexpr int kLifetimeSeconds = 60;
    static constexpr int kMaxPerDevice = 8;
    static constexpr int kMaxOpen = 512;

    // A new nonce (32 random bytes, base64url) for the device and user.
    QString issue(const QString& deviceId, const QString& userId);
    // Takes the nonce; true when it was open, unexpired and issued to this device and user.
    bool take(const QString& nonce, const QString& deviceId, const QString& userId);

private:
    struct Open {
        QString deviceId;
        QString userId;
        std::chrono::steady_clock::time_point issuedAt;
    };
    void dropExpired(std::chrono::steady_clock::time_point now);
    void dropOldest(const QString* ofDevice);
    std::map<QString, Open> _open;
};

} // namespace venquil
