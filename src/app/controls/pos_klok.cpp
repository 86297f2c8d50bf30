/*
 * Formats a local time as hh:mm and keeps it current with a single-shot timer. Each tick rereads
 * the clock and plans the next delay from it, so lateness does not add up.
 */
#include "pos_klok.h"

namespace venquil {

QString posKlokTekst(const QDateTime& localTime) {
    const QTime time = localTime.time();
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

int posKlokMsTotVolgendeMinuut(const QDateTime& localTime) {
    const QTime time = localTime.time();
    // At 12:34:56.250 this gives 60000 - 56000 - 250 = 3750; a valid time yields 1 to 60000, never
    // 0.
    return 60'000 - time.second() * 1000 - time.msec();
}

PosKlokModel::PosKlokModel(QObject* parent)
    : PosKlokModel([] { return QDateTime::currentDateTime(); }, parent) {}

PosKlokModel::PosKlokModel(Now now, QObject* parent) : QObject(parent), _now(std::move(now)), _nu(_now()) {
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &PosKlokModel::tik);
    planVolgendeTik();
}

void PosKlokModel::planVolgendeTik() {
    _timer.stop();
    _timer.start(posKlokMsTotVolgendeMinuut(_now()));
}

void PosKlokModel::tik() {
    const QString before = tekst();
    _nu = _now();
    if (tekst() != before)
        Q_EMIT tekstChanged();
    planVolgendeTik();
}

} // namespace venquil
