#pragma once

// The latest notice of the online order watcher (an order accepted automatically, a booking or a
// cancellation result), which the sales screen shows as a passing message each time a new one arrives. The
// sequence number grows by one with every notice of a polling run, so two equal texts still count as two.
// One holder for the whole process; event loop only.

#include <QObject>
#include <QString>

#include <optional>

namespace venquil {

struct OnlineWachterMelding {
    QString tekst;
    int volgnummer = 0;

    bool operator==(const OnlineWachterMelding&) const = default;
};

class OnlineWachterMeldingProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool heeftMelding READ heeftMelding NOTIFY meldingChanged)
    Q_PROPERTY(QString tekst READ tekst NOTIFY meldingChanged)
    Q_PROPERTY(int volgnummer READ volgnummer NOTIFY meldingChanged)

public:
    explicit OnlineWachterMeldingProvider(QObject* parent = nullptr) : QObject(parent) {}

    // None at start.
    const std::optional<OnlineWachterMelding>& melding() const { return _melding; }
    void setMelding(std::optional<OnlineWachterMelding> melding);

    bool heeftMelding() const { return _melding.has_value(); }
    QString tekst() const { return _melding ? _melding->tekst : QString(); }
    int volgnummer() const { return _melding ? _melding->volgnummer : 0; }

Q_SIGNALS:
    void meldingChanged();

private:
    std::optional<OnlineWachterMelding> _melding;
};

// The one holder of the process.
OnlineWachterMeldingProvider& onlineWachterMeldingProvider();

} // namespace venquil
