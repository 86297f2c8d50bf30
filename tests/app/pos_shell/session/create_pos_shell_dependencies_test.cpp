// The composition root on a real register database: what it builds, which long-running jobs listen from
// the moment it returns, which payment providers and process-wide slots follow from a configured customer
// API address, and the late print binding to the main register.

#include "app/pos_shell/session/create_pos_shell_dependencies.h"

#include "app/boot/onboarding_view_model.h"

#include "core/database/app_database.h"
#include "core/database/schema/floor_tables.h"
#include "core/database/sql/statement.h"
#include "core/export/runtime_database_paths.h"
#include "core/integrations/payments/payment_provider_registry.h"
#include "core/masterdata/masterdata_change_hook.h"
#include "core/printing/print_targets.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/maintenance/export_checkpoint_commands.h"
#include "core/use_cases/printing/kds_schermen_json.h"
#include "services/customer_api/customer_api_client.h"
#include "services/customer_api/customer_ar_cloud_push_slot.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/network/hub_client/hub_http_client.h"
#include "services/payments/ccv_its_config.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/printing/print_event_publisher.h"
#include "services/printing/print_orchestrator.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"
#include "support/fake_customer_api.h"
#include "support/fake_escpos_printer.h"
#include "support/generic_rows.h"
#include "support/loopback_wait.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <optional>
#include <vector>

#include <gtest/gtest.h>

using namespace venquil;

namespace create_pos_shell_dependencies_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::FakeEscPosPrinter;
using venquil::testing::TempAppDatabase;

namespace {

const QString kRootTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");
const QString kRootLocation = QStringLiteral("7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
const QString kRootDevice = QStringLiteral("device-main");

QDateTime rootTime(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000 + seconds, Qt::UTC);
}

class PosShellRootTest : public ::testing::Test {
protected:
    std::unique_ptr<PosShellDependencies>
    build(std::optional<QString> customerApiBaseUrl,
          std::chrono::milliseconds retryInterval = std::chrono::seconds(20)) {
        PosShellRootOptions options;
        options.customerApiBaseUrl = customerApiBaseUrl.value_or(QString());
        options.documentsFolder = db.folder();
        options.printRetryInterval = retryInterval;
        return createPosShellDependencies(db.database(), kRootDevice, QStringLiteral("Kassa 1"),
                                          kRootLocation, kRootTenant, publisher, options);
    }

    // A print target of the document type on the fake printer, and a stored document with its journal row.
    void addDocument(const QString& id, const QString& type, const QString& payload, const QString& status) {
        db.run([=, this](AppDatabase& d) {
            PrintTargetRepository(d).upsert(
                {"t-" + type, type, printer.host(), printer.port(), std::nullopt, rootTime(0)});
            PrintDocumentRepository(d).create({id, type, "ref", payload, rootTime(1)});
            PrintJournalRepository(d).create(
                {"j-" + id, id, printPayloadHash(payload), status, 0, std::nullopt, rootTime(1)});
        });
    }
    QString journalStatus(const QString& documentId) {
        return db.run(
            [=](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId(documentId)->status; });
    }

    TempAppDatabase db;
    PrintEventPublisher publisher;
    FakeEscPosPrinter printer;
};

// A main-register client that records the print jobs it is handed.
class RecordingHubClient : public HubHttpClient {
public:
    QCoro::Task<void> stuurPrintNaarHoofdkassa(QByteArray bytes, QString documentId, QString documentType,
                                               QString roleKey) override {
        jobs.push_back({bytes, documentId, documentType, roleKey});
        co_return;
    }
    struct Job {
        QByteArray bytes;
        QString documentId;
        QString documentType;
        QString roleKey;
        bool operator==(const Job&) const = default;
    };
    std::vector<Job> jobs;
};

// The failure text of the task, empty when it succeeded. (Waiting on a task that throws would not return.)
QCoro::Task<QString> relayErrorOf(QCoro::Task<void> task) {
    try {
        co_await task;
    } catch (const PrintStateError& error) {
        co_return error.text();
    } catch (const std::exception& error) {
        co_return QStringLiteral("other error: ") + QString::fromUtf8(error.what());
    }
    co_return QString();
}

QString sendThroughRelay(HubPrintRelayBinding& binding) {
    return QCoro::waitFor(relayErrorOf(binding.stuurNaarHoofdkassa("bytes", "doc-1", "receipt", "p1")));
}

} // namespace

TEST_F(PosShellRootTest, WithoutCustomerApiAddressBuildsEverythingLocalAndClearsTheCloudSlots) {
    // Left over from an earlier holder over the same database, for the root to clear
    setMasterdataChangeHook(db.database(), [](const QString&) {});
    for (const std::optional<QString>& address : {std::optional<QString>(), std::optional<QString>("   ")}) {
        auto deps = build(address);
        SCOPED_TRACE(address.value_or("(unset)").toStdString());

        const std::vector<std::pair<const char*, bool>> built = {
            {"commandHandler", deps->commandHandler != nullptr},
            {"orderFoundation", deps->orderFoundation != nullptr},
            {"printOrchestrator", deps->printOrchestrator != nullptr},
            {"orderTicketService", deps->orderTicketService != nullptr},
            {"hubPrintRelayService", deps->hubPrintRelayService != nullptr},
            {"paymentExecution", deps->paymentExecution != nullptr},
            {"ccvItsProvider", deps->ccvItsProvider != nullptr},
            {"ccvItsStartupRecovery", deps->ccvItsStartupRecovery != nullptr},
            {"fiscalJournal", deps->fiscalJournal != nullptr},
            {"invalidationHub", deps->invalidationHub != nullptr},
            {"emailProvider", deps->emailProvider != nullptr},
            {"kdsPostbus", deps->kdsPostbus != nullptr},
            {"voorraadNaarHoofdkassa", deps->voorraadNaarHoofdkassa != nullptr},
            {"saleFinalizedScheduler", deps->saleFinalizedScheduler != nullptr},
            {"cashDrawerKick", deps->cashDrawerKick != nullptr},
            {"masterdataApplyTargets", deps->masterdataApplyTargets != nullptr},
            {"giftCards", deps->giftCards != nullptr},
            {"loadTableSections", static_cast<bool>(deps->loadTableSections)},
        };
        for (const auto& [name, present] : built)
            EXPECT_TRUE(present) << name;

        EXPECT_EQ(deps->portalSync, nullptr);
        EXPECT_EQ(deps->customerApi, nullptr);
        EXPECT_EQ(deps->customerArCloudPush, nullptr);
        EXPECT_EQ(processCustomerArCloudPush(db.database()), nullptr);
        EXPECT_FALSE(hasMasterdataChangeHook(db.database()));
        EXPECT_FALSE(deps->emailConfig.canSubmit());
        // Built and loading: a register that never joined a main register keeps its own ids.
        ASSERT_TRUE(deps->satelliteIds);
        EXPECT_FALSE(deps->hubPrintRelayBinding->hubClient);

        for (const char* provider : {"manual", "future_provider", "ccv_its", "msp_app2app"})
            EXPECT_NE(deps->paymentProviders->resolve(QString::fromLatin1(provider)), nullptr) << provider;
        for (const char* provider : {"multisafepay", "multisafepay_qr", "viva"})
            EXPECT_EQ(deps->paymentProviders->resolve(QString::fromLatin1(provider)), nullptr) << provider;

        // The outbox scheduler waits for the session start; the guard fails closed until the role is known.
        EXPECT_FALSE(deps->saleFinalizedScheduler->isStarted());
        EXPECT_EQ(deps->masterdataGuard->authority(), RuntimeMasterdataAuthority::replica);
        EXPECT_FALSE(deps->masterdataGuard->canWrite());
        deps->masterdataGuard->setAuthorityReader([] { return RuntimeMasterdataAuthority::authority; });
        EXPECT_TRUE(deps->masterdataGuard->canWrite());

        EXPECT_EQ(deps->tenantId, kRootTenant);
        EXPECT_EQ(deps->locationId, kRootLocation);
        EXPECT_EQ(deps->deviceId, kRootDevice);
        EXPECT_EQ(deps->deviceLabel, std::optional<QString>("Kassa 1"));
        // Gift cards count as in use until the boot view applies the stored switch.
        EXPECT_FALSE(deps->giftCardSettings.enabled.has_value());
        EXPECT_TRUE(deps->giftCardSettings.isEnabled());
    }
}

TEST_F(PosShellRootTest, WithCustomerApiAddressRegistersCloudProvidersAndStartsThePortalSync) {
    FakeCustomerApi api;
    api.respondJson("GET", PortalSyncService::kPendingImportsPath, 200, R"({"settingsHash":"h-1"})");
    QSignalSpy contacted(&api, &FakeCustomerApi::requestReceived);

    auto deps = build(api.baseUrl() + QStringLiteral("/"));
    ASSERT_NE(deps->portalSync, nullptr);
    ASSERT_NE(deps->customerApi, nullptr);
    EXPECT_EQ(deps->customerApi->baseUrl(), api.baseUrl());
    EXPECT_EQ(processCustomerArCloudPush(db.database()), deps->customerArCloudPush);
    EXPECT_NE(processCustomerArCloudPush(db.database()), nullptr);
    EXPECT_TRUE(hasMasterdataChangeHook(db.database()));
    EXPECT_TRUE(deps->emailConfig.canSubmit());
    for (const char* provider :
         {"manual", "future_provider", "ccv_its", "msp_app2app", "multisafepay", "multisafepay_qr", "viva"})
        EXPECT_NE(deps->paymentProviders->resolve(QString::fromLatin1(provider)), nullptr) << provider;

    // The first cycle runs at once, the timer keeps going.
    ASSERT_TRUE(QTest::qWaitFor([&] { return deps->portalSync->completedCycles() >= 1; }, 5000));
    EXPECT_TRUE(deps->portalSync->isStarted());
    ASSERT_FALSE(api.requests().empty());
    const auto& request = api.requests().front();
    EXPECT_EQ(request.path, PortalSyncService::kPendingImportsPath);
    EXPECT_EQ(request.header("x-location-id"), kRootLocation);
    EXPECT_EQ(request.header("x-tenant-id"), kRootTenant);
    EXPECT_EQ(request.header("x-device-id"), kRootDevice);
    EXPECT_EQ(deps->portalSync->settingsHash(), std::optional<QString>("h-1"));
    EXPECT_TRUE(deps->portalSync->lastPortalContactAt().has_value());

    // The holder takes its slots with it.
    deps.reset();
    EXPECT_EQ(processCustomerArCloudPush(db.database()), nullptr);
    EXPECT_FALSE(hasMasterdataChangeHook(db.database()));
}

TEST_F(PosShellRootTest, ABusinessWithoutAPortalMakesNoCloudCallsEvenWithAnAddressInTheBuild) {
    FakeCustomerApi api;
    QSignalSpy contacted(&api, &FakeCustomerApi::requestReceived);
    PosShellRootOptions options;
    options.customerApiBaseUrl = api.baseUrl();
    options.documentsFolder = db.folder();
    options.portalSyncInterval = std::chrono::milliseconds(20);
    // The tenant the first-start form and the demonstration register give a register of their own.
    auto deps = createPosShellDependencies(db.database(), kRootDevice, QStringLiteral("Kassa 1"),
                                           OnboardingViewModel::localLocationId(QStringLiteral("7d3c")),
                                           OnboardingViewModel::localTenantId(QStringLiteral("7d3c")),
                                           publisher, options);

    EXPECT_FALSE(deps->customerApiBaseUrl);
    EXPECT_EQ(deps->portalSync, nullptr);
    EXPECT_EQ(deps->customerApi, nullptr);
    EXPECT_EQ(processCustomerArCloudPush(db.database()), nullptr);
    EXPECT_FALSE(hasMasterdataChangeHook(db.database()));
    EXPECT_FALSE(deps->emailConfig.canSubmit());
    for (const char* provider : {"multisafepay", "multisafepay_qr", "viva"})
        EXPECT_EQ(deps->paymentProviders->resolve(QString::fromLatin1(provider)), nullptr) << provider;

    // The outbox runs as at a session start, for many portal intervals: nothing reaches the address.
    deps->saleFinalizedScheduler->ensureStarted();
    QTest::qWait(400);
    EXPECT_EQ(contacted.count(), 0);
    EXPECT_TRUE(api.requests().empty());
}

TEST_F(PosShellRootTest, PrintRequestPublishedRightAfterTheRootReturnsIsPrintedAndJournalled) {
    addDocument("doc-test", "test", R"({"targetId":"t-test","message":"Hallo keuken"})", "pending");
    auto deps = build(std::nullopt);
    QSignalSpy completed(&publisher, &PrintEventPublisher::completedEvents);

    publisher.emitPrintRequested(QStringLiteral("doc-test"));

    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(printer.jobs().front().contains("Hallo keuken"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 1; }, 5000));
    EXPECT_EQ(journalStatus("doc-test"), "printed");
}

// A card payment a close interrupted is asked of the terminal when the root is built. The terminal takes the
// question and stays silent: the holder's end does not wait for it (the terminal would wait 30 seconds, the
// holder's settle 15), drops the question and leaves the attempt in progress for the next start.
TEST_F(PosShellRootTest, TheEndDoesNotWaitForASilentCardTerminal) {
    QTcpServer terminal;
    ASSERT_TRUE(terminal.listen(QHostAddress::LocalHost, 0));
    int questions = 0;
    std::vector<QPointer<QTcpSocket>> held;
    QObject::connect(&terminal, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = terminal.nextPendingConnection()) {
            held.emplace_back(socket);
            QObject::connect(socket, &QTcpSocket::readyRead, [&questions, socket] {
                socket->readAll();
                ++questions;
            });
        }
    });
    db.run([port = terminal.serverPort()](AppDatabase& d) {
        CcvItsConfig config;
        config.terminalIp = QStringLiteral("127.0.0.1");
        config.payPort = port;
        config.workStationId = QStringLiteral("KASSA-1");
        PinColumnWrites pin;
        pin.ccvItsConfigJson = config.toJsonString();
        LocalPosPresentationPrefsRepository(d).upsertPresentationModes(
            kRootLocation, VenquilPosProductScreenCategoryMode::omzetgroepen,
            VenquilPosProductTileVisualMode::colorOnly, pin);
        PaymentAttemptEntry attempt;
        attempt.id = QStringLiteral("pa-1");
        attempt.orderId = QStringLiteral("o-1");
        attempt.amountCents = 1250;
        attempt.currency = QStringLiteral("EUR");
        attempt.method = QStringLiteral("card");
        attempt.paymentMethodId = QStringLiteral("pin");
        attempt.provider = QStringLiteral("ccv_its");
        attempt.status = QStringLiteral("in_progress");
        attempt.idempotencyKey = QStringLiteral("key-pa-1");
        attempt.createdAt = rootTime(0);
        attempt.updatedAt = rootTime(0);
        PaymentAttemptRepository(d).create(attempt);
    });

    auto deps = build(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return questions == 1; }, 10000));
    QElapsedTimer ending;
    ending.start();
    deps.reset();

    EXPECT_LT(ending.elapsed(), 10000); // generous: the old end waited its full 15 seconds here
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(db.run([](AppDatabase& d) { return PaymentAttemptRepository(d).findById("pa-1")->status; }),
              QStringLiteral("in_progress"));
}

// The program ends while a ticket goes to a printer that never takes the connection (each of its two tries
// would wait 5 s) and a portal request goes unanswered: the end gives the network about two seconds, then
// cuts both. The ticket stays unprinted in the journal and the next start's retry prints it.
TEST_F(PosShellRootTest, TheEndCutsWhatStillWaitsOnTheNetwork) {
    FakeCustomerApi portal;
    CannedResponse silence;
    silence.hang = true;
    portal.respond("GET", PortalSyncService::kPendingImportsPath, silence);
    QSignalSpy asked(&portal, &FakeCustomerApi::requestReceived);
    printer.setMode(FakeEscPosPrinter::Mode::stall);
    addDocument("doc-number", "order_number_ticket",
                R"({"targetId":"t-order_number_ticket","orderNumber":42})", "pending");
    auto deps = build(portal.baseUrl() + QStringLiteral("/"));
    publisher.emitPrintRequested(QStringLiteral("doc-number"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return asked.count() >= 1 && !deps->printOrchestrator->documentsInFlight().isEmpty(); },
        10000));

    QElapsedTimer ending;
    ending.start();
    deps.reset();
    EXPECT_LT(ending.elapsed(), 8000); // generous: the old end waited for both tries of the print, over 10 s
    EXPECT_NE(journalStatus("doc-number"), QStringLiteral("printed"));

    printer.setMode(FakeEscPosPrinter::Mode::accept);
    auto next = build(std::nullopt, std::chrono::milliseconds(50));
    ASSERT_TRUE(printer.waitForJobs(1, 10000));
    EXPECT_TRUE(printer.jobs().front().contains("42"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return journalStatus("doc-number") == "printed"; }, 5000));
}

// The program ended between "Contant" and the end of the payment: the cash attempt stayed "created" and
// took no cash. The next start cancels it (so the checkout neither counts it nor offers "Markeer als
// betaald"); every other attempt keeps its status, and a second start has nothing left to do.
TEST_F(PosShellRootTest, TheStartCancelsCashAttemptsAnEndedProcessLeftStarted) {
    struct Case {
        const char* id;
        const char* method;
        const char* status;
        qint64 amountCents;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"pa-cash", "cash", "created", 1250, "cancelled"},
        {"pa-refund", "cash", "created", -300, "cancelled"},
        {"pa-paid", "cash", "completed", 500, "completed"},
        {"pa-card", "card", "created", 700, "created"},
        {"pa-voucher", "voucher", "created", 200, "created"},
    };
    db.run([&cases](AppDatabase& d) {
        for (const Case& c : cases) {
            PaymentAttemptEntry attempt;
            attempt.id = QString::fromLatin1(c.id);
            attempt.orderId = QStringLiteral("o-1");
            attempt.amountCents = c.amountCents;
            attempt.currency = QStringLiteral("EUR");
            attempt.method = QString::fromLatin1(c.method);
            attempt.paymentMethodId = QString::fromLatin1(c.method);
            attempt.provider = QStringLiteral("manual");
            attempt.status = QString::fromLatin1(c.status);
            attempt.idempotencyKey = QStringLiteral("key-") + attempt.id;
            attempt.createdAt = rootTime(0);
            attempt.updatedAt = rootTime(0);
            PaymentAttemptRepository(d).create(attempt);
        }
    });
    const auto startAndSettle = [this] {
        auto deps = build(std::nullopt);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (const QFuture<void>& job : deps->startupJobs)
                    if (!job.isFinished())
                        return false;
                return true;
            },
            10000));
    };
    const auto cancelEvents = [this] {
        return db.run([](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT COUNT(*) FROM audit_events WHERE type = 'payment.cancelled'")
                .value_or(-1);
        });
    };

    startAndSettle();
    for (const Case& c : cases)
        EXPECT_EQ(db.run([id = QString::fromLatin1(c.id)](AppDatabase& d) {
            return PaymentAttemptRepository(d).findById(id)->status;
        }),
                  QString::fromLatin1(c.after))
            << c.id;
    EXPECT_EQ(cancelEvents(), 2);

    startAndSettle();
    EXPECT_EQ(cancelEvents(), 2);
}

// The program ends while "Backup maken" runs: the holder's end stops the backup instead of waiting for it;
// it records its failure and leaves neither a ZIP nor a part, a sidecar or a work folder behind.
TEST_F(PosShellRootTest, TheEndStopsARunningBackupThatLeavesNothingBehind) {
    db.run([](AppDatabase& d) {
        for (int i = 0; i < 3000; ++i)
            venquil::testing::insertGenericRow(d, QStringLiteral("sales"), QStringLiteral("s%1").arg(i));
    });
    auto deps = build(std::nullopt);
    const QDateTime at(QDate(2031, 1, 2), QTime(3, 4, 5), Qt::UTC);
    ExportRuntimeCheckpointCommandExecutor executor(
        db.database(), UuidIdSource::instance(), [&deps](const QString& step, std::optional<double>) {
            // The close comes while the tables are being read.
            if (step == QLatin1String("Gegevens verzamelen (sales)"))
                QTimer::singleShot(0, [&deps] { deps.reset(); });
        });
    const ExportRuntimeCheckpointCommand command{
        CommandMetadata{QStringLiteral("cmd-backup"), kRootDevice, at, QStringLiteral("user-1"), false},
        kRootTenant,
        kRootLocation,
        kRootDevice,
        std::nullopt,
        ExportCheckpointReason::manualSupport};
    const auto outcome = venquil::testing::runToEnd(executor.execute(command));

    EXPECT_EQ(deps, nullptr);
    ASSERT_TRUE(outcome) << outcome.errorMessage().toStdString();
    ASSERT_TRUE(outcome->isFailure());
    EXPECT_EQ(outcome->error().code, QStringLiteral("export.checkpoint_failed"));
    EXPECT_EQ(db.run([](AppDatabase& d) {
        sql::Statement count = d.connection().prepare(
            "SELECT count(*) FROM audit_events WHERE type = 'operator.checkpoint_export_failed'");
        count.step();
        return count.readInt64(0);
    }),
              1);
    const QDir checkpoints(RuntimeDatabasePaths::checkpointsDirectory(db.database()));
    const auto leftInCheckpoints = [&] {
        return checkpoints.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const auto leftInTemp = [] {
        return QDir(QDir::tempPath())
            .entryList({QStringLiteral("venquil_checkpoint_20310102T030405*")},
                       QDir::AllEntries | QDir::Hidden);
    };
    // The stopped export's frame may still be unwinding on a busy machine when its failure is told (its lock
    // file goes last): what is left must be gone within moments.
    [[maybe_unused]] const bool cleared =
        QTest::qWaitFor([&] { return leftInCheckpoints().isEmpty() && leftInTemp().isEmpty(); }, 5000);
    EXPECT_EQ(leftInCheckpoints(), QStringList());
    EXPECT_EQ(leftInTemp(), QStringList());
}

// What an interrupted backup or restore left beside the register database goes at start; a whole
// checkpoint stays.
TEST_F(PosShellRootTest, TheStartRemovesWhatAnInterruptedBackupLeft) {
    const QDir checkpoints(RuntimeDatabasePaths::checkpointsDirectory(db.database()));
    // A restore closed during its confirmation: the backup's whole database, verified, beside this one.
    const QString restoreCopy = db.database().filePath() + QStringLiteral(".restore-check");
    const QString restoreCopyWal = restoreCopy + QStringLiteral("-wal");
    const QString unfinished =
        checkpoints.filePath(QStringLiteral("venquil-checkpoint-20260518T090508.zip.partial"));
    const QString part =
        checkpoints.filePath(QStringLiteral("venquil-checkpoint-20260518T090508.zip.partial.pre3"));
    const QString other = checkpoints.filePath(QStringLiteral("notes.txt"));
    for (const QString& path : {unfinished, part, other, restoreCopy, restoreCopyWal}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK");
    }

    auto deps = build(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QFuture<void>& job : deps->startupJobs)
                if (!job.isFinished())
                    return false;
            return true;
        },
        10000));

    EXPECT_FALSE(QFileInfo::exists(unfinished));
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_FALSE(QFileInfo::exists(restoreCopy));
    EXPECT_FALSE(QFileInfo::exists(restoreCopyWal));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(db.database().filePath()));
}

TEST_F(PosShellRootTest, RetryPumpReprintsATicketAnEndedProcessLeftPrinting) {
    addDocument("doc-number", "order_number_ticket",
                R"({"targetId":"t-order_number_ticket","orderNumber":42})", "printing");
    auto deps = build(std::nullopt, std::chrono::milliseconds(50));

    // Nobody asks for this print: the pump's timer finds it once the start-up made it retryable.
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(printer.jobs().front().contains("42"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return journalStatus("doc-number") == "printed"; }, 5000));
}

TEST_F(PosShellRootTest, PrintingOnTheMainRegisterNeedsABoundClient) {
    auto deps = build(std::nullopt);
    HubPrintRelayBinding& binding = *deps->hubPrintRelayBinding;
    const QString noConnection = QString::fromUtf8(HubPrintRelayBinding::kNoConnectionMessage);
    EXPECT_EQ(noConnection,
              "hub.print_no_connection: deze kassa is niet met een hoofdkassa verbonden, dus er kan "
              "daar niet geprint worden.");
    EXPECT_EQ(sendThroughRelay(binding), noConnection);

    binding.hubClient = [] { return std::shared_ptr<HubHttpClient>(); };
    EXPECT_EQ(sendThroughRelay(binding), noConnection);

    auto client = std::make_shared<RecordingHubClient>();
    binding.hubClient = [client] { return client; };
    EXPECT_EQ(QCoro::waitFor(relayErrorOf(binding.stuurNaarHoofdkassa("\x1b@bon", "doc-7", "receipt", "p2"))),
              QString());
    EXPECT_EQ(client->jobs, (std::vector<RecordingHubClient::Job>{{"\x1b@bon", "doc-7", "receipt", "p2"}}));
}

TEST_F(PosShellRootTest, KitchenScreenSettingsDefaultToDisabledOnPort9100WithoutScreens) {
    auto deps = build(std::nullopt);
    const KdsForwardConfig config =
        db.run([](AppDatabase& d) { return loadKdsForwardConfig(d, kRootLocation); });
    EXPECT_EQ(config, (KdsForwardConfig{false, QString(), 9100, {}}));
    EXPECT_FALSE(config.isUsable());

    const OrderTicketPrintPolicy& policy = deps->defaultOrderTicketPrintPolicy;
    EXPECT_TRUE(policy.printOrderTicketsOnTableBooking);
    EXPECT_FALSE(policy.werkbonToonPrijzen);
    EXPECT_EQ(policy.revenueGroupTargets,
              (std::map<QString, QString>{{"rev-drinks", "bar"}, {"rev-food", "kitchen"}}));
    // Routing per print category until the location chooses otherwise, as its settings show.
    EXPECT_EQ(policy.printerRoutingMode, "per_groep");
    EXPECT_EQ(policy.defaultStation, "kitchen");
}

TEST_F(PosShellRootTest, TableSectionsLoaderListsTheTenantsActiveSections) {
    db.run([](AppDatabase& d) {
        const auto section = [&](const char* id, const char* name, qint64 sortOrder, bool active,
                                 const QString& tenant) {
            schema::FloorTableSection s;
            s.id = QString::fromLatin1(id);
            s.tenantId = tenant;
            s.name = QString::fromLatin1(name);
            s.sortOrder = sortOrder;
            s.isActive = active;
            s.planWidth = 1200;
            s.planHeight = 800;
            s.createdAt = rootTime(0);
            s.updatedAt = rootTime(0);
            schema::floorTableSectionsTable().insert(d.connection(), s);
        };
        section("s-terras", "Terras", 2, true, kRootTenant);
        section("s-zaal", "Zaal", 1, true, kRootTenant);
        section("s-oud", "Oud", 0, false, kRootTenant);
        section("s-ander", "Ander", 0, true, QStringLiteral("tenant-ander"));
    });
    auto deps = build(std::nullopt);
    auto loading = deps->loadTableSections(kRootTenant, QStringLiteral("elke-locatie"));
    const auto sections = venquil::testing::settled(loading).result();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0], (PosTableSectionView{"s-zaal", "Zaal", false, 1, 1200, 800}));
    EXPECT_EQ(sections[1].id, "s-terras");
}

TEST(PosShellDependenciesProviderTest, ReadingBeforeTheBootViewProvidedItAsksForTheOverride) {
    PosShellDependenciesProvider provider;
    EXPECT_FALSE(provider.isProvided());
    try {
        provider.read();
        FAIL() << "read without a holder";
    } catch (const PosShellDependenciesNotProvidedError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("PosShellDependencies must be provided"));
    }
}

} // namespace create_pos_shell_dependencies_test
