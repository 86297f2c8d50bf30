#pragma once

// How a sign-in reaches the main register, so that one user is signed in on one register at a time. The
// LAN runtime implements it; without a LAN runtime there is none and sign-ins stay local.

#include <QCoroTask>
#include <QString>

#include <optional>

namespace venquil {

struct HubSessionLoginAnswer {
    bool granted = false;
    // The register on which the user's earlier session was revoked, if any.
    std::optional<QString> revokedDeviceId;
};

class HubSessionLoginPort {
public:
    virtual ~HubSessionLoginPort() = default;
    // With coordination through the main register: records (main register) or posts (extra register) the
    // sign-in under a new session id. With local-only coordination: does nothing and grants. `pin` is the
    // PIN the user signed in with, when there was one: the main register needs it to end the user's session
    // on another register.
    virtual QCoro::Task<HubSessionLoginAnswer> registerSessionLogin(QString displayName, QString userId,
                                                                    std::optional<QString> pin) = 0;
};

} // namespace venquil
