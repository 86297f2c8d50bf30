/*
 * Builds a bell tone from decaying sine partials, wraps it in a WAV header and plays it through a
 * replaceable player. bijNieuweBon applies the time gap and hands over to speel, which clamps the
 * volume, makes or reuses the file and awaits the player; a failure in making or playing it ends
 * in a logged warning and piep(). The Qt player does not parse the header: it skips kHeaderBytes
 * and assumes kSampleRate, mono, 16 bits, so belWav and the player must change together.
 */
#include "app/kds/kds_bel.h"
#include "core/runtime/owner_guard.h"

#include "services/runtime/task_outcome.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QPointer>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

Q_LOGGING_CATEGORY(kdsBelLog, "venquil.kds.bel")

namespace venquil {

namespace kds_bel_detail {

constexpr int kSampleRate = 44100;
constexpr int kSamples = 57330; // 1.3 s
// 50 ms at kSampleRate.
constexpr int kFadeSamples = 2205;
constexpr int kHeaderBytes = 44;
constexpr double kAngular = 8284.379827516284; // 2π × 1 318.5 Hz
constexpr double kAttack = 0.004;
// Seconds from the start; the second strike begins at sample 13 230 and is added to the tail of
// the first.
constexpr std::array<double, 2> kStrikes = {0.0, 0.3};

// One sine of the bell: its frequency as a multiple of the base tone, its starting level, and the
// seconds in which it falls to 1/e of that level.
struct Partial {
    double ratio;
    double amplitude;
    double decay;
};
constexpr std::array<Partial, 4> kPartials = {Partial{1.0, 1.0, 0.7}, Partial{2.0, 0.45, 0.45},
                                              Partial{2.76, 0.35, 0.3}, Partial{5.4, 0.18, 0.15}};

// WAV numbers are little-endian on every machine: 44 100 becomes the bytes 44 AC 00 00.
void putLe32(QByteArray& bytes, quint32 value) {
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

void putLe16(QByteArray& bytes, quint16 value) {
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

// Qt Multimedia's default output; the sink and its buffer belong to the application object, so they go
// with it and never outlive the audio system.
class QtBelSpeler final : public KdsBelSpeler {
public:
    // start() throws inside the coroutine, so its failure reaches the caller through the awaited
    // task.
    QCoro::Task<void> speel(QByteArray wav, int volume) override {
        Q_UNUSED(volume);
        start(wav);
        co_return;
    }

    void piep() override {
        std::fputs("\a", stderr);
        std::fflush(stderr);
    }

private:
    // All checks on the file and the device come before the old sound is touched, so a ring
    // refused there leaves a sound still playing alone.
    void start(const QByteArray& wav) {
        if (wav.size() <= kHeaderBytes)
            throw std::runtime_error("leeg geluid");
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr)
            throw std::runtime_error("geen toepassing om op af te spelen");
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            throw std::runtime_error("geen geluidsuitvoer gevonden");
        QAudioFormat format;
        format.setSampleRate(kSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            throw std::runtime_error("de geluidsuitvoer speelt geen 16-bit mono op 44,1 kHz");

        // The sink reads from the buffer while it plays, so it is stopped and deleted before the
        // buffer goes. The QPointers are null on the first ring and after the application has
        // deleted its children.
        if (_sink) {
            _sink->stop();
            delete _sink.data();
        }
        delete _buffer.data();
        _buffer = new QBuffer(app);
        // The sink takes bare samples; the header would be heard as noise.
        _buffer->setData(wav.mid(kHeaderBytes));
        _buffer->open(QIODevice::ReadOnly);
        _sink = new QAudioSink(device, format, app);
        _sink->start(_buffer.data());
        if (_sink->error() != QAudio::NoError)
            throw std::runtime_error("de geluidsuitvoer gaf fout " + std::to_string(int(_sink->error())));
    }

    QPointer<QAudioSink> _sink;
    QPointer<QBuffer> _buffer;
};

std::chrono::microseconds steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace kds_bel_detail

std::shared_ptr<KdsBelSpeler> kdsQtBelSpeler() {
    return std::make_shared<kds_bel_detail::QtBelSpeler>();
}

// Volume 50 gives 0.9 × 0.25 = 0.225, a quarter of the level at 100.
double belSterkte(int volume) {
    if (volume < 0)
        return 0;
    if (volume > 100)
        return 0.9;
    const double fraction = volume / 100.0;
    return 0.9 * fraction * fraction;
}

QByteArray belPcm(int volume) {
    using namespace kds_bel_detail;
    std::vector<double> samples(kSamples, 0.0);
    for (const double strike : kStrikes) {
        const int begin = static_cast<int>(std::lround(strike * kSampleRate));
        for (int j = begin; j < kSamples; ++j) {
            const double tau = static_cast<double>(j - begin) / kSampleRate;
            double s = 0;
            for (const Partial& p : kPartials)
                s += p.amplitude * std::exp(-tau / p.decay) * std::sin(kAngular * p.ratio * tau);
            // Ramps each strike up from zero over its first 4 ms (about 176 samples), so that it
            // does not start with a click.
            if (tau < kAttack)
                s = s * tau / kAttack;
            samples[static_cast<std::size_t>(j)] += s;
        }
    }
    // Runs backwards from the last sample, which becomes exactly 0, so the cut at the end is not
    // heard.
    for (int i = 0; i < kFadeSamples; ++i)
        samples[static_cast<std::size_t>(kSamples - 1 - i)] *= static_cast<double>(i) / kFadeSamples;

    // Overlapping partials and strikes have no fixed maximum, so the loudest sample is measured
    // after the fade and scaled to the wanted level: at volume 50 it lands near 7 373.
    double peak = 0;
    for (const double s : samples)
        peak = std::max(peak, std::abs(s));
    const double scale = peak > 0 ? belSterkte(volume) * 32767 / peak : 0;

    QByteArray pcm;
    pcm.reserve(kSamples * 2);
    for (const double s : samples) {
        const long value = std::clamp(std::lround(s * scale), -32767L, 32767L);
        putLe16(pcm, static_cast<quint16>(static_cast<qint16>(value)));
    }
    return pcm;
}

QByteArray belWav(int volume) {
    using namespace kds_bel_detail;
    const QByteArray pcm = belPcm(volume);
    const auto length = static_cast<quint32>(pcm.size());
    QByteArray wav;
    wav.reserve(kHeaderBytes + pcm.size());
    wav.append("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 44 − 8 = 36 on top of the samples, 114 696 for the
    // full chime.
    putLe32(wav, length + 36);
    wav.append("WAVE", 4);
    wav.append("fmt ", 4);
    putLe32(wav, 16);
    putLe16(wav, 1); // PCM
    putLe16(wav, 1); // mono
    putLe32(wav, kSampleRate);
    putLe32(wav, kSampleRate * 2);
    putLe16(wav, 2);
    putLe16(wav, 16);
    wav.append("data", 4);
    putLe32(wav, length);
    wav.append(pcm);
    return wav;
}

KdsBel::KdsBel(KdsBelKlok klok) : _klok(klok ? std::move(klok) : KdsBelKlok(kds_bel_detail::steadyMicros)) {}

KdsBel::~KdsBel() = default;

QCoro::Task<void> KdsBel::bijNieuweBon(int volume) {
    const std::chrono::microseconds now = _klok();
    // A gap of exactly 2 000 000 µs rings again. Tickets kept silent do not move the moment: after
    // a ring at 0 s, one at 1.5 s is silent and one at 2.0 s rings.
    if (_laatsteBel && now - *_laatsteBel <= std::chrono::microseconds(1'999'999))
        co_return;
    // Set before the await, so a ticket that comes in while this ring is still starting already
    // sees it; a ring that fails counts too.
    _laatsteBel = now;
    auto ringing = speel(volume);
    co_await ringing;
}

// Neither checks nor sets the two-second gap, so a direct call always rings unless the level is 0.
QCoro::Task<void> KdsBel::speel(int volume) {
    const int level = std::clamp(volume, 0, 100);
    if (level == 0)
        co_return;
    if (!_speler)
        _speler = kdsQtBelSpeler();
    // Keeps the player alive over the await, also when setSpeler replaces it meanwhile; piep()
    // below needs it still.
    const std::shared_ptr<KdsBelSpeler> speler = _speler;

    // The file is made once per volume and reused for every later ring at that volume.
    const auto prepared = outcomeOf([&] {
        // The volume is stored after the file, so if belWav throws, the old file and its volume
        // still belong together.
        if (!_blokVolume || *_blokVolume != level) {
            _blok = belWav(level);
            _blokVolume = level;
        }
    });
    bool failed = !prepared;
    QString failure = prepared.errorMessage();
    if (prepared) {
        // A copy of its own, since another ring may replace _blok during the await.
        const QByteArray wav = _blok;
        auto playing = asOutcome([&speler, &wav, level] { return speler->speel(wav, level); });
        const TaskOutcome<void> played = co_await guard(_lifetime, playing);
        failed = !played;
        failure = played.errorMessage();
    }
    if (failed) {
        if (failure.isEmpty())
            failure = QStringLiteral("onbekende fout");
        qCWarning(kdsBelLog).noquote()
            << QStringLiteral("kds_bel: afspelen mislukt, systeempiep: ") + failure;
        speler->piep();
    }
}

void KdsBel::setSpeler(std::shared_ptr<KdsBelSpeler> speler) {
    _speler = std::move(speler);
}

KdsBel& kdsBel() {
    static KdsBel bel;
    return bel;
}

} // namespace venquil
