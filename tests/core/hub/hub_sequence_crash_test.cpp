// A register killed in the middle of a burst of number draws never hands out a number twice after its
// restart. The test binary runs itself as the child with a disabled test and an environment variable
// naming the hub folder, reads the numbers it prints and kills it with SIGKILL.

#include "core/hub/hub_database.h"
#include "core/hub/hub_state_persistence.h"
#include "core/hub/hub_state_store.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

using namespace venquil;

namespace hub_sequence_crash_test {

constexpr const char* kFolderVariable = "VENQUIL_HUB_SEQUENCE_CHILD_DIR";
const QString kLocation = QStringLiteral("loc-1");

class IdleSaveScheduler final : public HubSaveScheduler {
public:
    void runAfter(std::chrono::milliseconds, std::function<void()>) override {}
};

struct OpenHub {
    explicit OpenHub(const QString& folder)
        : database(HubDatabase::open([folder] { return folder; })), persistence(*database),
          store(persistence, scheduler) {
        database->run([this](HubDatabase&) { store.restoreFromPersistence(); }).waitForFinished();
    }
    std::unique_ptr<HubDatabase> database;
    HubStatePersistence persistence;
    IdleSaveScheduler scheduler;
    HubStateStore store;
};

// The child: draws receipt and order numbers in turn and prints each one once it was handed out.
TEST(HubSequenceCrash, DISABLED_ChildDrawsNumbersUntilKilled) {
    const char* folder = std::getenv(kFolderVariable);
    if (!folder)
        GTEST_SKIP() << "runs only as the child of the crash test";
    OpenHub hub(QString::fromLocal8Bit(folder));
    for (int i = 0; i < 1000; ++i) {
        const bool receipt = i % 2 == 0;
        const qint64 number = hub.database
                                  ->run([&](HubDatabase&) {
                                      return receipt ? hub.store.nextReceiptSequence(kLocation)
                                                     : hub.store.nextOrderSequence(kLocation, 1);
                                  })
                                  .result();
        std::printf("%s %lld\n", receipt ? "bon" : "order", static_cast<long long>(number));
        std::fflush(stdout);
    }
}

TEST(HubSequenceCrash, AKillDuringABurstNeverRepeatsANumber) {
    QTemporaryDir dir;
    {
        OpenHub first(dir.path()); // the hub file exists before the child starts
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kFolderVariable), dir.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HubSequenceCrash.DISABLED_ChildDrawsNumbersUntilKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(10000));

    std::map<QString, std::vector<qint64>> handedOut;
    auto readLines = [&] {
        while (child.canReadLine()) {
            const QStringList parts = QString::fromUtf8(child.readLine()).trimmed().split(QLatin1Char(' '));
            if (parts.size() == 2 && (parts[0] == QLatin1String("bon") || parts[0] == QLatin1String("order")))
                handedOut[parts[0]].push_back(parts[1].toLongLong());
        }
    };
    // Kill it once it is well into the burst.
    while (handedOut[QStringLiteral("bon")].size() < 60 && child.state() == QProcess::Running) {
        if (!child.waitForReadyRead(20000))
            break;
        readLines();
    }
    child.kill(); // SIGKILL
    ASSERT_TRUE(child.waitForFinished(10000));
    readLines();
    ASSERT_GE(handedOut[QStringLiteral("bon")].size(), 60u) << child.readAllStandardError().toStdString();

    for (const auto& [kind, numbers] : handedOut) {
        for (std::size_t i = 0; i < numbers.size(); ++i)
            ASSERT_EQ(numbers[i], static_cast<qint64>(i + 1)) << kind.toStdString();
    }

    OpenHub restarted(dir.path());
    const auto [nextReceipt, nextOrder] =
        restarted.database
            ->run([&](HubDatabase&) {
                return std::pair(restarted.store.nextReceiptSequence(kLocation),
                                 restarted.store.nextOrderSequence(kLocation, 1));
            })
            .result();
    EXPECT_GT(nextReceipt, handedOut[QStringLiteral("bon")].back());
    EXPECT_GT(nextOrder, handedOut[QStringLiteral("order")].back());
}

} // namespace hub_sequence_crash_test
