#include "app/kds/kds_ticket_grid_model.h"

namespace venquil {

KdsTicketGridModel::KdsTicketGridModel(QObject* parent) : QObject(parent) {}

void KdsTicketGridModel::setFrame(KdsGridFrame frame) {
    _frame = std::move(frame);
    ++_version;
    Q_EMIT changed();
}

KdsStrings KdsTicketGridModel::strings() const {
    return KdsStrings(_frame.settings ? _frame.settings->uiLanguage : QStringLiteral("nl"));
}

} // namespace venquil
