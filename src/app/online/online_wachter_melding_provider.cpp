/*
 * Stores the watcher's latest notice and signals only when its text or sequence number differs, in
 * one holder created on first use.
 */
#include "app/online/online_wachter_melding_provider.h"

namespace venquil {

void OnlineWachterMeldingProvider::setMelding(std::optional<OnlineWachterMelding> melding) {
    if (_melding == melding)
        return;
    _melding = std::move(melding);
    Q_EMIT meldingChanged();
}

OnlineWachterMeldingProvider& onlineWachterMeldingProvider() {
    static OnlineWachterMeldingProvider instance;
    return instance;
}

} // namespace venquil
