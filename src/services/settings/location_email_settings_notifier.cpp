/*
 * Holds one set of e-mail settings and announces its changes through a single signal. Fetching and
 * saving both suspend on the client, so each looks at its QPointer again before it touches a
 * member. A new identity starts a fetch by itself.
 */
#include "services/settings/location_email_settings_notifier.h"
#include "core/runtime/owner_guard.h"

#include <QPointer>

namespace venquil {

LocationEmailSettingsNotifier::LocationEmailSettingsNotifier(
    std::shared_ptr<const LocationEmailSettingsClient> client, PosDeviceIdentity identity, QObject* parent)
    : QObject(parent), _client(std::move(client)), _identity(std::move(identity)) {}

QCoro::Task<LocationEmailSettings> LocationEmailSettingsNotifier::build() {
    QPointer<LocationEmailSettingsNotifier> self(this);
    // With two fetches under way, numbered 1 and 2, a late answer to 1 no longer equals
    // _generation: its own caller gets it, the held value does not.
    const quint64 generation = ++_generation;
    auto client = _client;
    // _loading starts out true, so the first build emits nothing here.
    if (!_loading) {
        _loading = true;
        Q_EMIT changed();
    }
    auto fetching = client->fetch(_identity);
    LocationEmailSettings fetched = co_await guard(this, fetching);
    if (self && generation == self->_generation) {
        self->_value = fetched;
        self->_loading = false;
        Q_EMIT self->changed();
    }
    co_return fetched;
}

QCoro::Task<void> LocationEmailSettingsNotifier::save(LocationEmailSettings settings) {
    QPointer<LocationEmailSettingsNotifier> self(this);
    auto client = _client;
    auto saving = client->save(_identity, settings);
    co_await guard(this, saving);
    if (!self)
        co_return;
    self->_value = std::move(settings);
    self->_loading = false;
    Q_EMIT self->changed();
}

void LocationEmailSettingsNotifier::setIdentity(const PosDeviceIdentity& identity) {
    if (identity == _identity)
        return;
    _identity = identity;
    build();
}

} // namespace venquil
