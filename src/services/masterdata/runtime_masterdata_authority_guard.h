#pragma once

// Whether this running register may write master data. The answer comes from a replaceable reader of the
// register's role: the sales page installs the real one when its LAN runtime knows the role. Until then
// the guard answers replica, so nothing is written as authority on a guess.

#include "services/backoffice/masterdata_change_ports.h"

#include <functional>
#include <mutex>

namespace venquil {

enum class RuntimeMasterdataAuthority { authority, replica };

class RuntimeMasterdataAuthorityGuard : public MasterdataAuthorityGuard {
public:
    using AuthorityReader = std::function<RuntimeMasterdataAuthority()>;

    // An empty reader answers replica.
    explicit RuntimeMasterdataAuthorityGuard(AuthorityReader reader = {}) : _reader(std::move(reader)) {}

    // Safe from any thread (commands ask on the database worker).
    void setAuthorityReader(AuthorityReader reader);
    RuntimeMasterdataAuthority authority() const;
    bool canWrite() const override { return authority() == RuntimeMasterdataAuthority::authority; }

private:
    mutable std::mutex _mutex;
    AuthorityReader _reader;
};

} // namespace venquil
