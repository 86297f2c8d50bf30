#pragma once

// The small clock of the sales screen's top bar and the kitchen display's header: hours and minutes of the
// local time, redrawn once at every turn of the minute instead of polling.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace venquil {

// "07:05", "23:59": hour and minute of `localTime`, each two digits.
QString posKlokTekst(const QDateTime& localTime);
// Milliseconds from `localTime` to the start of the next minute (60 s at a whole minute).
int posKlokMsTotVolgendeMinuut(const QDateTime& localTime);

class PosKlokModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString tekst READ tekst NOTIFY tekstChanged)

public:
    using Now = std::function<QDateTime()>;

    explicit PosKlokModel(QObject* parent = nullptr);
    // Tests give their own clock.
    PosKlokModel(Now now, QObject* parent);

    QString tekst() const { return posKlokTekst(_nu); }
    // The delay of the pending redraw, for tests.
    int volgendeTikMs() const { return _timer.interval(); }
    bool tikt() const { return _timer.isActive(); }

Q_SIGNALS:
    void tekstChanged();

private:
    void planVolgendeTik();
    void tik();

    Now _now;
    QDateTime _nu;
    QTimer _timer;
};

} // namespace venquil
