#include "services/masterdata/runtime_masterdata_authority_guard.h"

#include <exception>

namespace venquil {

MasterdataReadOnlyError::MasterdataReadOnlyError(const QString& entityType)
    : std::runtime_error((QStringLiteral("MasterdataReadOnlyError(entityType=") + entityType +
                          QStringLiteral(": ") + fixedMessage() + QLatin1Char(')'))
                             .toStdString()),
      _entityType(entityType) {}

void RuntimeMasterdataAuthorityGuard::assertWriteable(const QString& entityType) const {
    if (!canWrite())
        throw MasterdataReadOnlyError(entityType);
}

void RuntimeMasterdataAuthorityGuard::setAuthorityReader(AuthorityReader reader) {
    std::lock_guard lock(_mutex);
    _reader = std::move(reader);
}

RuntimeMasterdataAuthority RuntimeMasterdataAuthorityGuard::authority() const {
    AuthorityReader reader;
    {
        std::lock_guard lock(_mutex);
        reader = _reader;
    }
    if (!reader)
        return RuntimeMasterdataAuthority::replica;
    try {
        return reader();
    } catch (const std::exception&) {
        // A reader that cannot tell the role denies writing.
        return RuntimeMasterdataAuthority::replica;
    }
}

} // namespace venquil
