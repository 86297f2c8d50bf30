#include "services/support/rustdesk_support.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

using namespace venquil;
using namespace venquil::testing;

namespace rustdesk_probe_test {

namespace {

// Recorded answers per program; every call is kept with its arguments and limit.
class RecordedProcesses : public platform::ProcessRunner {
public:
    struct Call {
        QString program;
        QStringList arguments;
        int timeoutMs;
    };
    QMap<QString, platform::ProcessOutcome> answers;
    std::vector<Call> calls;

    platform::ProcessOutcome run(const QString& program, const QStringList& arguments,
                                 int timeoutMs) override {
        calls.push_back({program, arguments, timeoutMs});
        return answers.value(
            program, platform::ProcessOutcome{false, false, -1, {}, {}, QStringLiteral("niet gevonden")});
    }
};

class Files : public platform::FileProbe {
public:
    QSet<QString> present;
    bool exists(const QString& path) override { return present.contains(path); }
};

class Starter : public platform::DetachedStarter {
public:
    std::vector<QString> started;
    bool fail = false;
    bool startDetached(const QString& program, const QStringList& arguments, const QString&,
                       QString* error) override {
        EXPECT_TRUE(arguments.isEmpty());
        if (fail) {
            *error = QStringLiteral("toegang geweigerd");
            return false;
        }
        started.push_back(program);
        return true;
    }
};

class Opener : public platform::LinkOpener {
public:
    bool can = true;
    bool opens = true;
    std::vector<QUrl> opened;
    bool canOpen(const QUrl&) override { return can; }
    bool open(const QUrl& url) override {
        opened.push_back(url);
        return opens;
    }
};

platform::ProcessOutcome ran(int exitCode, const char* out) {
    return {true, false, exitCode, QString::fromUtf8(out), {}, {}};
}

struct Rig {
    RecordedProcesses processes;
    Files files;
    Starter starter;
    std::optional<QString> appData = QStringLiteral("C:\\Users\\kassa\\AppData\\Roaming");
    std::optional<QString> version;
    std::vector<QString> versionPaths;

    RustDeskSystem system() {
        RustDeskSystem s;
        s.processes = &processes;
        s.files = &files;
        s.starter = &starter;
        s.environment = [this](const QString& name) {
            EXPECT_EQ(name, QStringLiteral("APPDATA"));
            return appData;
        };
        s.productVersion = [this](const QString& path, int timeoutMs) {
            EXPECT_EQ(timeoutMs, 4000);
            versionPaths.push_back(path);
            return version;
        };
        return s;
    }
};

const QString kSecond = QString::fromLatin1(kRustDeskProgramFilesX86);
const QString kToml = QStringLiteral("C:\\Users\\kassa\\AppData\\Roaming\\RustDesk\\config\\RustDesk.toml");

} // namespace

TEST(RustDeskProbe, SecondLocationStoppedServiceAndConfigFile) {
    Rig rig;
    rig.files.present = {kSecond, kToml};
    rig.version = QStringLiteral(" 1.3.2 ");
    rig.processes.answers[QStringLiteral("sc")] =
        ran(1060, "SERVICE_NAME: RustDesk\n        STATE              : 1  STOPPED\n");
    const RustDeskProbeResult result = RustDeskEnvironmentProbe(rig.system()).evaluateNow();
    EXPECT_EQ(result, (RustDeskProbeResult{SupportTriState::yes, QStringLiteral("1.3.2"), SupportTriState::no,
                                           SupportTriState::yes}));
    EXPECT_EQ(rig.versionPaths, std::vector<QString>{kSecond});
    ASSERT_EQ(rig.processes.calls.size(), 1u); // no `where` when a fixed location holds the client
    EXPECT_EQ(rig.processes.calls[0].program, QStringLiteral("sc"));
    EXPECT_EQ(rig.processes.calls[0].arguments,
              (QStringList{QStringLiteral("query"), QStringLiteral("RustDesk")}));
    EXPECT_EQ(rig.processes.calls[0].timeoutMs, 3000);
}

TEST(RustDeskProbe, AnswersForRecordedOutputs) {
    struct Case {
        const char* name;
        std::optional<platform::ProcessOutcome> where;
        std::optional<platform::ProcessOutcome> sc;
        std::optional<QString> appData;
        std::optional<QString> version;
        RustDeskProbeResult expected;
    };
    const QString appData = QStringLiteral("C:\\Users\\kassa\\AppData\\Roaming");
    const std::vector<Case> cases = {
        {"on the search path, running",
         ran(0, "D:\\Tools\\rustdesk.exe\r\nE:\\other\\rustdesk.exe\r\n"),
         ran(0, "STATE : 4 RUNNING"),
         appData,
         QStringLiteral("1.2.3"),
         {SupportTriState::yes, QStringLiteral("1.2.3"), SupportTriState::yes, SupportTriState::no}},
        {"where prints nothing",
         ran(0, "  \n"),
         ran(1060, "The specified service does not exist."),
         std::nullopt,
         std::nullopt,
         {SupportTriState::no, std::nullopt, SupportTriState::unknown, SupportTriState::unknown}},
        {"where fails",
         ran(1, "INFO: Could not find files"),
         ran(0, "state : something"),
         QStringLiteral("  "),
         std::nullopt,
         {SupportTriState::no, std::nullopt, SupportTriState::no, SupportTriState::unknown}},
        {"where times out, sc missing",
         platform::ProcessOutcome{true, true, -1, {}, {}, QStringLiteral("time-out")},
         std::nullopt,
         appData,
         std::nullopt,
         {SupportTriState::no, std::nullopt, SupportTriState::unknown, SupportTriState::no}},
        {"blank version",
         ran(0, "D:\\rustdesk.exe"),
         ran(0, "STOPPED"),
         appData,
         QStringLiteral("   "),
         {SupportTriState::yes, std::nullopt, SupportTriState::no, SupportTriState::no}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.appData = c.appData;
        rig.version = c.version;
        if (c.where)
            rig.processes.answers[QStringLiteral("where")] = *c.where;
        if (c.sc)
            rig.processes.answers[QStringLiteral("sc")] = *c.sc;
        EXPECT_EQ(RustDeskEnvironmentProbe(rig.system()).evaluateNow(), c.expected);
        ASSERT_GE(rig.processes.calls.size(), 2u);
        EXPECT_EQ(rig.processes.calls[0].program, QStringLiteral("where"));
        EXPECT_EQ(rig.processes.calls[0].arguments, QStringList{QStringLiteral("rustdesk")});
        EXPECT_EQ(rig.processes.calls[0].timeoutMs, 3000);
    }
}

TEST(RustDeskProbe, FaultOfTheWholeProbeIsUnknown) {
    Rig rig;
    RustDeskSystem system = rig.system();
    system.environment = [](const QString&) -> std::optional<QString> { throw std::runtime_error("kapot"); };
    const RustDeskProbeResult result = RustDeskEnvironmentProbe(system).evaluateNow();
    EXPECT_EQ(result.clientConfigFilePresent, SupportTriState::unknown);
    // The real system on this machine has no client: not installed, nothing raised.
    const RustDeskProbeResult here = runToEnd(RustDeskEnvironmentProbe().evaluate()).value();
    EXPECT_EQ(here.installed, SupportTriState::no);
}

TEST(RustDeskLauncher, StartsTheFoundClientOrFallsBack) {
    {
        Rig rig;
        rig.files.present = {kSecond};
        EXPECT_EQ(WindowsRustDeskLauncher(rig.system()).launchNow(), SupportLaunchResult::succeeded());
        EXPECT_EQ(rig.starter.started, std::vector<QString>{kSecond});
    }
    {
        // The search path's answer is tested for existence before it is started.
        Rig rig;
        rig.processes.answers[QStringLiteral("where")] = ran(0, "D:\\Tools\\rustdesk.exe\r\n");
        const SupportLaunchResult missing = WindowsRustDeskLauncher(rig.system()).launchNow();
        EXPECT_EQ(
            missing,
            SupportLaunchResult::failed(QStringLiteral(
                "RustDesk niet gevonden. Installeer RustDesk (Windows) of voeg rustdesk.exe aan PATH toe.")));
        EXPECT_EQ(rig.processes.calls.at(0).timeoutMs, 4000);
        rig.files.present = {QStringLiteral("D:\\Tools\\rustdesk.exe")};
        EXPECT_EQ(WindowsRustDeskLauncher(rig.system()).launchNow(), SupportLaunchResult::succeeded());
        rig.starter.fail = true;
        EXPECT_EQ(WindowsRustDeskLauncher(rig.system()).launchNow(),
                  SupportLaunchResult::failed(QStringLiteral("RustDesk start mislukt: toegang geweigerd")));
    }
    {
        Rig rig;
        Opener opener;
        const RustDeskSupportAdapter adapter(
            WindowsRustDeskLauncher(rig.system()),
            SupportStoreFallbackLauncher(&opener, QUrl(QStringLiteral("https://fallback.example.nl/"))));
        EXPECT_EQ(runToEnd(adapter.openRustDesk()).value(),
                  SupportLaunchResult::skipped(QStringLiteral(
                      "Fallback: browser geopend naar TeamViewer (optioneel; RustDesk blijft preferred).")));
        EXPECT_EQ(opener.opened, std::vector<QUrl>{QUrl(QStringLiteral("https://fallback.example.nl/"))});
        opener.opens = false;
        EXPECT_EQ(runToEnd(adapter.openRustDesk()).value(),
                  SupportLaunchResult::failed(QStringLiteral("launchUrl (fallback) gaf false.")));
        opener.can = false;
        EXPECT_EQ(runToEnd(adapter.openRustDesk()).value(),
                  SupportLaunchResult::failed(QStringLiteral("Kon TeamViewer-fallback-URL niet openen.")));
        // A started client is answered as such; the fallback is not opened.
        rig.files.present = {QString::fromLatin1(kRustDeskProgramFiles)};
        opener.opened.clear();
        EXPECT_EQ(runToEnd(adapter.openRustDesk()).value(), SupportLaunchResult::succeeded());
        EXPECT_TRUE(opener.opened.empty());
    }
}

} // namespace rustdesk_probe_test
