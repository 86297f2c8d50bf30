/*
 * Tests the kitchen bell from its loudness curve, through the WAV bytes built with it, to the
 * rules that decide whether a player is asked to play. A fake player records each file and volume,
 * and the test for the ring window moves its own clock, so neither sound nor waiting is needed
 * there. Rings are coroutines, so runToEnd drives each one to its end and its outcome tells
 * whether the caller saw a failure. The last test also rings with the default player and with
 * none.
 */
#include "app/kds/kds_bel.h"

#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace kds_bel_test {

using venquil::testing::runToEnd;

// Records what it was asked to play; fails when told to.
class FakeSpeler : public KdsBelSpeler {
public:
    QCoro::Task<void> speel(QByteArray wav, int volume) override {
        // Copies of a QByteArray share one buffer, so the stored entry keeps the address of the
        // bytes handed in. The test of the kept file compares those addresses.
        const QByteArray copy = wav;
        // Thrown before anything is recorded, so a failed play leaves both lists as they were. The
        // exception surfaces where the task is awaited.
        if (fails)
            throw std::runtime_error("geen apparaat");
        played.append(copy);
        volumes.append(volume);
        co_return;
    }
    void piep() override { ++pieps; }

    bool fails = false;
    QList<QByteArray> played;
    QList<int> volumes;
    int pieps = 0;
};

// The index counts samples, not bytes: sample 100 starts at byte 200. There is no bounds check, so
// it must stay below half the array's size.
qint16 sampleAt(const QByteArray& pcm, int index) {
    return qFromLittleEndian<qint16>(pcm.constData() + 2 * index);
}

// Computed in int, where the magnitude of -32768 still fits. Empty data gives 0.
int peakOf(const QByteArray& pcm) {
    int peak = 0;
    for (int i = 0; i < pcm.size() / 2; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(sampleAt(pcm, i))));
    return peak;
}

TEST(KdsBel, StrengthGrowsWithTheSquareOfTheVolume) {
    EXPECT_DOUBLE_EQ(belSterkte(-1), 0);
    EXPECT_DOUBLE_EQ(belSterkte(0), 0);
    // The curve is 0.9 * (volume / 100)², with the volume held to 0..100: 50 gives 0.9 * 0.25 =
    // 0.225 and 70 gives 0.9 * 0.49 = 0.441.
    EXPECT_NEAR(belSterkte(50), 0.225, 1e-12);
    EXPECT_NEAR(belSterkte(70), 0.441, 1e-12);
    EXPECT_NEAR(belSterkte(100), 0.9, 1e-12);
    EXPECT_NEAR(belSterkte(150), 0.9, 1e-12);
}

TEST(KdsBel, WavFileHasTheHeaderAndTheChime) {
    const QByteArray wav = belWav(100);
    // 44 header bytes plus 57 330 samples of 2 bytes, which is 1.3 s at 44 100 Hz. The size field
    // after RIFF leaves out the first 8 bytes, hence 114 696.
    ASSERT_EQ(wav.size(), 114704);
    const QByteArray header = QByteArray::fromHex("52494646" // RIFF
                                                  "08c00100" // 114 696
                                                  "57415645" // WAVE
                                                  "666d7420" // "fmt "
                                                  "10000000" // 16
                                                  "0100"
                                                  "0100"     // PCM, mono
                                                  "44ac0000" // 44 100
                                                  "88580100" // 88 200
                                                  "0200"
                                                  "1000"       // frame 2, 16 bits
                                                  "64617461"   // data
                                                  "e4bf0100"); // 114 660
    EXPECT_EQ(wav.left(44).toHex(), header.toHex());

    const QByteArray pcm = belPcm(100);
    ASSERT_EQ(pcm.size(), 114660);
    EXPECT_EQ(wav.mid(44), pcm);
    // The loudest sample lands on the strength itself: 0.9 * 32767 is 29490, and at volume 70
    // 0.441 * 32767 is 14450.
    EXPECT_EQ(peakOf(pcm), 29490);
    EXPECT_EQ(sampleAt(pcm, 0), 0);
    // The last sample. Starting and ending at zero keeps the chime free of a jump at either end.
    EXPECT_EQ(sampleAt(pcm, 57329), 0);
    // A few samples of the attack, the second strike and the tail.
    EXPECT_EQ(sampleAt(pcm, 1), 66);
    EXPECT_EQ(sampleAt(pcm, 100), 3569);
    EXPECT_EQ(sampleAt(pcm, 13230), -3373);
    EXPECT_EQ(sampleAt(pcm, 13300), 984);
    EXPECT_EQ(sampleAt(pcm, 30000), -2135);
    EXPECT_EQ(sampleAt(pcm, 57000), 49);

    const QByteArray seventy = belPcm(70);
    EXPECT_EQ(peakOf(seventy), 14450);
    // Volume scales the same waveform: 3569 * 0.49 rounds to 1749.
    EXPECT_EQ(sampleAt(seventy, 100), 1749);
    EXPECT_EQ(sampleAt(seventy, 13230), -1653);
    EXPECT_EQ(belWav(70).size(), 114704);
    EXPECT_EQ(belWav(70).left(40), wav.left(40));
    EXPECT_EQ(peakOf(belPcm(0)), 0);
}

TEST(KdsBel, NewTicketsRingAtMostOnceInTwoSeconds) {
    // The bell reads this variable by reference, so adding to it moves the bell's time.
    std::chrono::microseconds now{5'000'000};
    KdsBel bel([&] { return now; });
    auto speler = std::make_shared<FakeSpeler>();
    bel.setSpeler(speler);

    EXPECT_TRUE(runToEnd(bel.bijNieuweBon(70)).ok());
    EXPECT_EQ(speler->played.size(), 1);
    now += std::chrono::milliseconds(1500);
    EXPECT_TRUE(runToEnd(bel.bijNieuweBon(70)).ok());
    EXPECT_EQ(speler->played.size(), 1);
    // The ring refused at 1.5 s did not restart the window, or this one would be refused too.
    now += std::chrono::milliseconds(500); // 2.0 s after the first
    runToEnd(bel.bijNieuweBon(70));
    EXPECT_EQ(speler->played.size(), 2);
    // One microsecond short of two seconds, so still refused.
    now += std::chrono::microseconds(1'999'999);
    runToEnd(bel.bijNieuweBon(70));
    EXPECT_EQ(speler->played.size(), 2);

    // A ring at volume 0 makes no sound but still opens a new window.
    now += std::chrono::seconds(10);
    runToEnd(bel.bijNieuweBon(0));
    now += std::chrono::seconds(1);
    runToEnd(bel.bijNieuweBon(70));
    EXPECT_EQ(speler->played.size(), 2);

    // A test ring ignores the window.
    runToEnd(bel.speel(70));
    runToEnd(bel.speel(70));
    EXPECT_EQ(speler->played.size(), 4);
}

TEST(KdsBel, PlaysAtTheClampedVolumeAndKeepsTheFilePerVolume) {
    KdsBel bel([] { return std::chrono::microseconds(0); });
    auto speler = std::make_shared<FakeSpeler>();
    bel.setSpeler(speler);

    runToEnd(bel.speel(0));
    runToEnd(bel.speel(-5));
    EXPECT_TRUE(speler->played.isEmpty());
    // A volume of zero or less stops before a file is built, so none is kept.
    EXPECT_FALSE(bel.blokVolume().has_value());

    runToEnd(bel.speel(150));
    ASSERT_EQ(speler->played.size(), 1);
    EXPECT_EQ(speler->volumes.at(0), 100);
    EXPECT_EQ(speler->played.at(0), belWav(100));
    EXPECT_EQ(bel.blokVolume(), 100);

    // The same volume reuses the file; another volume makes a new one.
    runToEnd(bel.speel(100));
    EXPECT_EQ(speler->played.at(1).constData(), speler->played.at(0).constData());
    runToEnd(bel.speel(70));
    EXPECT_EQ(bel.blokVolume(), 70);
    // The recorded entries keep the earlier buffer alive, so the new file cannot land on its
    // address by chance.
    EXPECT_NE(speler->played.at(2).constData(), speler->played.at(0).constData());
    EXPECT_EQ(speler->played.at(2), belWav(70));
    EXPECT_EQ(speler->pieps, 0);
}

// A Qt message handler is a plain function pointer and cannot capture, so the messages go to a
// global list.
QStringList gLoggedBel;
void captureBel(QtMsgType, const QMessageLogContext&, const QString& message) {
    gLoggedBel.append(message);
}

TEST(KdsBel, AFailureToPlayIsLoggedAndBeepsInstead) {
    KdsBel bel;
    auto speler = std::make_shared<FakeSpeler>();
    speler->fails = true;
    bel.setSpeler(speler);

    gLoggedBel.clear();
    // The handler holds for the whole process, so it is put back right after the ring, before the
    // checks run.
    const QtMessageHandler previous = qInstallMessageHandler(captureBel);
    const TaskOutcome<void> rung = runToEnd(bel.speel(70));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(rung.ok());
    EXPECT_EQ(speler->pieps, 1);
    EXPECT_TRUE(gLoggedBel.contains(QStringLiteral("kds_bel: afspelen mislukt, systeempiep: geen apparaat")))
        << gLoggedBel.join(QLatin1Char('\n')).toStdString();

    // The machine's own player: with or without a sound device, the ring never fails its caller.
    KdsBel machine;
    EXPECT_TRUE(runToEnd(machine.speel(10)).ok());
    machine.setSpeler(nullptr);
    EXPECT_TRUE(runToEnd(machine.speel(10)).ok());
}

} // namespace kds_bel_test
