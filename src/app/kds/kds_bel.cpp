#include "app/kds/kds_bel.h"

namespace venquil {

KdsBel::KdsBel() = default;
KdsBel::~KdsBel() = default;

QCoro::Task<void> KdsBel::bijNieuweBon(int volume) {
    Q_UNUSED(volume);
    co_return;
}

QCoro::Task<void> KdsBel::speel(int volume) {
    Q_UNUSED(volume);
    co_return;
}

void KdsBel::setSpeler(std::shared_ptr<KdsBelSpeler> speler) {
    _speler = std::move(speler);
}

KdsBel& kdsBel() {
    static KdsBel bel;
    return bel;
}

} // namespace venquil
