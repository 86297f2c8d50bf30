#include "app/kds/kds_shell_page_state.h"

#include "app/kds/kds_ticket_grid_model.h"
#include "app/pos_shell/pos_shell_session.h"

namespace venquil {

KdsShellPageState::KdsShellPageState(QObject* parent)
    : QObject(parent), _grid(new KdsTicketGridModel(this)), _now(QDateTime::currentDateTime()) {}

KdsShellPageState::~KdsShellPageState() = default;

QObject* KdsShellPageState::sessionObject() const {
    return _session.data();
}

void KdsShellPageState::setSessionObject(QObject* session) {
    auto* typed = qobject_cast<PosShellSession*>(session);
    if (typed == _session.data())
        return;
    _session = typed;
    Q_EMIT sessionChanged();
}

QObject* KdsShellPageState::gridObject() const {
    return _grid;
}

KdsTicketGridModel& KdsShellPageState::grid() const {
    return *_grid;
}

KdsService* KdsShellPageState::service() const {
    return nullptr;
}

KdsScreenController* KdsShellPageState::controller() const {
    return nullptr;
}

KdsStrings KdsShellPageState::strings() const {
    return KdsStrings(_settingsView ? _settingsView->uiLanguage : QStringLiteral("nl"));
}

void KdsShellPageState::setTotalsMode(const QString& mode) {
    _totalsMode = mode;
    Q_EMIT redrawn();
}

} // namespace venquil
