#pragma once

// The kitchen bell: a short chime made in code as a WAV file and played through a small player, at most
// once per two seconds for new tickets.

#include <QByteArray>

#include <QCoroTask>

#include <memory>

namespace venquil {

// Plays a complete WAV file at a volume in percent.
class KdsBelSpeler {
public:
    virtual ~KdsBelSpeler() = default;
    virtual QCoro::Task<void> speel(QByteArray wav, int volume) = 0;
};

class KdsBel {
public:
    KdsBel();
    ~KdsBel();

    // Rings for a new ticket, at most once in 2 s.
    QCoro::Task<void> bijNieuweBon(int volume);
    // Rings now.
    QCoro::Task<void> speel(int volume);
    // Tests put a fake player in place; none restores the default player.
    void setSpeler(std::shared_ptr<KdsBelSpeler> speler);

private:
    std::shared_ptr<KdsBelSpeler> _speler;
};

// The one bell of the process.
KdsBel& kdsBel();

} // namespace venquil
