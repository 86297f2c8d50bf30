#pragma once

// The kitchen bell: a short two-strike chime made in code as a WAV file and played through a small
// player, at most once per two seconds for new tickets. A ring that cannot be played is logged and
// replaced by the system's alert; it never reaches the caller.

#include "core/runtime/owner_guard.h"
#include <QByteArray>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace venquil {

// Plays a complete WAV file (the volume is already in its samples; `volume` says which one it is).
// Returns once playback has started; a new call interrupts a sound still playing. Fails (throws) when the
// sound cannot be played.
class KdsBelSpeler {
public:
    virtual ~KdsBelSpeler() = default;
    virtual QCoro::Task<void> speel(QByteArray wav, int volume) = 0;
    // The system's alert sound, played when `speel` failed.
    virtual void piep() {}
};

// The production player: Qt Multimedia's default audio output. Without an output device it fails.
std::shared_ptr<KdsBelSpeler> kdsQtBelSpeler();

// A monotonic time source in microseconds.
using KdsBelKlok = std::function<std::chrono::microseconds()>;

class KdsBel {
public:
    // Without a clock the bell uses the steady clock of the machine.
    explicit KdsBel(KdsBelKlok klok = {});
    ~KdsBel();

    // Rings for a new ticket, at most once in 2 s (a volume of 0 also counts as a ring).
    QCoro::Task<void> bijNieuweBon(int volume);
    // Rings now, at the volume clamped to 0..100; 0 makes no sound.
    QCoro::Task<void> speel(int volume);
    // Tests put a fake player in place; none restores the default player.
    void setSpeler(std::shared_ptr<KdsBelSpeler> speler);

    // The WAV file of the last volume played, kept for the next ring at that volume.
    const QByteArray& blok() const { return _blok; }
    std::optional<int> blokVolume() const { return _blokVolume; }

private:
    KdsBelKlok _klok;
    std::optional<std::chrono::microseconds> _laatsteBel;
    std::shared_ptr<KdsBelSpeler> _speler;
    QByteArray _blok;
    std::optional<int> _blokVolume;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

// The one bell of the process.
KdsBel& kdsBel();

// The peak level as a fraction of full scale: 0.9 × (volume / 100)², 0 below 0 and 0.9 above 100.
double belSterkte(int volume);
// The chime as 16-bit signed little-endian mono samples at 44 100 Hz (57 330 samples).
QByteArray belPcm(int volume);
// The complete WAV file: a 44-byte header followed by belPcm.
QByteArray belWav(int volume);

} // namespace venquil
