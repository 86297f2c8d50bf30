#pragma once

// Whether this running register may write master data. The answer comes from a replaceable reader of the
// register's role: the sales page installs the real one when its LAN runtime knows the role. Until then
// the guard answers replica, so nothing is written as authority on a guess.

#include "services/backoffice/masterdata_change_ports.h"

#include <QString>

#include <functional>
#include <mutex>
#include <stdexcept>

namespace venquil {

enum class RuntimeMasterdataAuthority { authority, replica };

// A master-data change attempted on a register that is not the authority. Its text form (what()) is
// "MasterdataReadOnlyError(entityType=<type>: <message>)".
class MasterdataReadOnlyError : public std::runtime_error {
public:
    explicit MasterdataReadOnlyError(const QString& entityType);

    static QString fixedMessage() {
        return QStringLiteral(
            "Wijzigingen kunnen alleen worden uitgevoerd op de hoofdkassa of in online beheer.");
    }
    const QString& entityType() const { return _entityType; }
    QString message() const { return fixedMessage(); }
    QString text() const { return QString::fromUtf8(what()); }

private:
    QString _entityType;
};

class RuntimeMasterdataAuthorityGuard : public MasterdataAuthorityGuard {
public:
    using AuthorityReader = std::function<RuntimeMasterdataAuthority()>;

    // An empty reader answers replica.
    explicit RuntimeMasterdataAuthorityGuard(AuthorityReader reader = {}) : _reader(std::move(reader)) {}

    // Safe from any thread (commands ask on the database worker).
    void setAuthorityReader(AuthorityReader reader);
    RuntimeMasterdataAuthority authority() const;
    RuntimeMasterdataAuthority current() const { return authority(); }
    bool canWrite() const override { return authority() == RuntimeMasterdataAuthority::authority; }
    // Returns on the authority; throws MasterdataReadOnlyError for `entityType` otherwise.
    void assertWriteable(const QString& entityType) const;

private:
    mutable std::mutex _mutex;
    AuthorityReader _reader;
};

} // namespace venquil
