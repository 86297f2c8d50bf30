#include "services/runtime/network_cut.h"

namespace venquil {

NetworkCut::NetworkCut(QObject* parent) : QObject(parent) {}

void NetworkCut::cut() {
    if (_cut)
        return;
    _cut = true;
    Q_EMIT cutNow();
}

} // namespace venquil
