#include "app/sales/tables/pos_card_refund_notice.h"
#include "core/runtime/owner_guard.h"

#include "app/sales/page/pos_display_formats.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

namespace venquil {

QString pinTeruggestortTekst(qint64 amountCents) {
    return formatEuroNl(amountCents) +
           QStringLiteral(
               " gaat terug op de pas waarmee de klant betaalde. De klant hoeft niet te pinnen; de "
               "pinautomaat doet niets.\n\nHet kan tot 14 werkdagen duren voordat het bedrag weer "
               "op de rekening van de klant staat.");
}

PosCardRefundNoticeModel::PosCardRefundNoticeModel(QObject* parent) : QObject(parent) {}

PosCardRefundNoticeModel::~PosCardRefundNoticeModel() {
    if (_closed && !_closed->future().isFinished())
        _closed->finish();
}

QCoro::Task<void> PosCardRefundNoticeModel::toon(qint64 amountCents) {
    const qint64 amount = amountCents;
    if (_open)
        sluit();
    auto closed = std::make_shared<QPromise<void>>();
    closed->start();
    _closed = closed;
    _tekst = pinTeruggestortTekst(amount);
    _open = true;
    Q_EMIT changed();
    // Only the future is awaited: nothing of this object is touched after the wait.
    QFuture<void> closing = closed->future();
    co_await closing; // unguarded: the notice ends the wait when it goes; nothing of it is touched after
}

void PosCardRefundNoticeModel::sluit() {
    if (!_open)
        return;
    const std::shared_ptr<QPromise<void>> closed = std::move(_closed);
    _closed.reset();
    _open = false;
    Q_EMIT changed();
    if (closed)
        closed->finish();
}

} // namespace venquil
