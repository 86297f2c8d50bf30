/*
 * Runs the support and maintenance actions of the till's drawer: exporting a checkpoint, restoring
 * a backup, two kinds of reset and releasing a table that holds no articles. run() maps an id to a
 * coroutine, which asks its questions, waits for the answers and then drives the work. Where the
 * answer comes from a sheet or list, the coroutine stores a resolver in a member such as
 * _resetDone, opens the sheet through a flag and a signal, and stays suspended until an answer
 * method takes the resolver out and calls it. The page can disappear during a wait, which is why
 * shown() is tested again so often. The restore and both resets keep one order: permission,
 * confirmation, checkpoint, then the change to the database.
 */
#include "app/navigation/drawer_support_admin_intents.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/input/pos_ask_input_dialog.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/pos_shell/session/support_owner_admin_service.h"
#include "app/sales/page/pos_page_dialogs.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/commands/command_idempotency_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/commands/runtime_transaction_repository.h"
#include "core/database/app_database.h"
#include "core/domain/money/euro_bedragen.h"
#include "core/export/checkpoint_guard.h"
#include "core/export/checkpoint_restore.h"
#include "core/export/export_checkpoint_service.h"
#include "core/export/runtime_database_paths.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "core/use_cases/maintenance/export_checkpoint_commands.h"
#include "core/use_cases/maintenance/go_live_reset_command.h"
#include "platform/program_restart.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <exception>
#include <utility>

namespace venquil {

namespace drawer_intents_detail {

// A one-time answer that a coroutine can await. QPromise can only be moved while std::function
// needs something copyable, so the promise sits in a shared_ptr; the resolver holds a share of it
// too and can therefore be called after the Answer itself is gone.
template <typename T> struct Answer {
    std::shared_ptr<QPromise<T>> promise = std::make_shared<QPromise<T>>();
    Answer() { promise->start(); }
    std::function<void(T)> resolver() const {
        auto held = promise;
        return [held](T value) {
            // The first answer wins. A later call, for instance from the destructor after the user
            // has already answered, does nothing.
            if (held->future().isFinished())
                return;
            held->addResult(std::move(value));
            held->finish();
        };
    }
    QFuture<T> future() const { return promise->future(); }
};

// Needs a non-null error, because std::rethrow_exception has undefined behaviour on null. Anything
// thrown that is not a std::exception gets the general text at the end.
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("onbekende fout");
}

// Manifest times are in UTC and are converted here for display: 12:05 UTC shows as 14:05 on a till
// set to UTC+2.
QString localStamp(const QDateTime& time, const QString& format) {
    return time.toLocalTime().toString(format);
}

} // namespace drawer_intents_detail

using drawer_intents_detail::Answer;

// The page becomes the QObject parent, so it owns this object and deletes it along with itself.
// The restart goes through the _restart member, which returns whether it worked and fills in the
// error text if not.
DrawerSupportAdminIntents::DrawerSupportAdminIntents(PosShellPageState& page)
    : QObject(&page), _page(&page),
      _restart([](QString* error) { return platform::herstartKassaApp(error); }) {
    setObjectName(QStringLiteral("drawer-support-admin-intents"));
}

// The answers given here, nullopt and false, are the same ones a cancel gives. std::exchange
// empties the member before the call, so nothing that runs because of the answer can find the old
// resolver and use it again.
DrawerSupportAdminIntents::~DrawerSupportAdminIntents() {
    // Answers still awaited end now: the actions waiting on them then end too (their guard finds this
    // object gone) instead of staying suspended, with all they hold, for ever.
    if (auto done = std::exchange(_resetDone, nullptr))
        done(std::nullopt);
    if (auto done = std::exchange(_completeDone, nullptr))
        done(false);
    if (auto done = std::exchange(_tafelDone, nullptr))
        done(std::nullopt);
    if (auto done = std::exchange(_filePickDone, nullptr))
        done(std::nullopt);
}

// Gives the one instance that belongs to the page, creating it on first use. The search stays with
// direct children, so an instance further down the tree is not mistaken for this page's own. The
// page owns the result; callers must not delete it.
DrawerSupportAdminIntents& DrawerSupportAdminIntents::of(PosShellPageState& page) {
    if (auto* existing = page.findChild<DrawerSupportAdminIntents*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new DrawerSupportAdminIntents(page);
}

// Starts the action and returns without waiting for it. The task object is dropped at once, but a
// QCoro coroutine starts running immediately and goes on by itself after its task is gone. An id
// that is not listed does nothing.
void DrawerSupportAdminIntents::run(const QString& id) {
    if (id == QLatin1String("export-checkpoint")) [[maybe_unused]]
        auto t = dispatchDrawerExportCheckpoint();
    else if (id == QLatin1String("backup-maken")) [[maybe_unused]]
        auto t = dispatchBackupMaken();
    else if (id == QLatin1String("backup-terugzetten")) [[maybe_unused]]
        auto t = dispatchBackupTerugzetten();
    else if (id == QLatin1String("lege-tafel-vrijgeven")) [[maybe_unused]]
        auto t = dispatchLegeTafelVrijgeven();
    else if (id == QLatin1String("installation-reset")) [[maybe_unused]]
        auto t = dispatchInstallationReset();
    else if (id == QLatin1String("complete-reset")) [[maybe_unused]]
        auto t = dispatchCompleteReset();
}

// False both when the page pointer is empty and when the page says it is no longer alive. Methods
// that reach through _page depend on this test having passed since their last wait.
bool DrawerSupportAdminIntents::shown() const {
    return _page && _page->isAlive();
}

// The order matters: shown() short-circuits, so session() is not called on a page that is gone.
bool DrawerSupportAdminIntents::unlocked() const {
    return shown() && _page->session()->supportOwnerAdmin().adminToolsUnlocked();
}

bool DrawerSupportAdminIntents::mayManageDevices() const {
    if (!shown())
        return false;
    const VenquilSettingsProviders& settings = _page->session()->settings();
    const VenquilUserContext& user = settings.userContext();
    // A system owner counts as signed in without a user id; others need an id that is not blank.
    // An id of two spaces is refused here, whatever the role would allow.
    const bool signedIn = user.isSystemOwner || (user.userId && !user.userId->trimmed().isEmpty());
    return signedIn &&
           VenquilNavigationGuard::canAccessPermission(user.isSystemOwner, settings.settings().permissions,
                                                       VenquilPermission::manageDevices, user.role);
}

// Gives the trimmed code, so " K2 " becomes "K2", or nullopt when there is no reader, no code, a
// blank code or a std::exception while reading. The commands take the code as optional, so a
// registration that cannot be read does not stop a checkpoint or a reset.
std::optional<QString> DrawerSupportAdminIntents::deviceCode() const {
    if (!shown() || !_page->dependencies().readRegistration)
        return std::nullopt;
    try {
        const std::optional<QString> code = _page->dependencies().readRegistration().deviceCode;
        return code && !code->trimmed().isEmpty() ? std::optional(code->trimmed()) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Drops the message when the page is gone, so callers may use it straight after a wait without
// testing shown() themselves.
void DrawerSupportAdminIntents::notice(const QString& text, int ms, bool error) {
    if (shown())
        _page->_toonMelding(
            PosPageNotice{text, ms, error ? QStringLiteral("error") : QStringLiteral("default")});
}

// Answers false when the page is gone, the same as a refusal. The parameters are references, often
// to temporaries that die as soon as the caller has its task. That works because they are all
// copied into the question before the first suspension; do not read them after the co_await.
QCoro::Task<bool> DrawerSupportAdminIntents::ask(const QString& key, const QString& title,
                                                 const QString& text, const QString& cancel,
                                                 const QString& confirm, bool danger) {
    if (!shown())
        co_return false;
    PosPageQuestion question;
    question.key = key;
    question.title = title;
    question.text = text;
    question.cancelLabel = cancel;
    question.confirmLabel = confirm;
    // The button key is derived from the dialog key: "drawer-backup-maken-dialog" gives
    // "drawer-backup-maken-dialog-confirm".
    question.confirmKey = key + QStringLiteral("-confirm");
    question.danger = danger;
    auto pending = _page->pageDialogs().ask(question);
    // Awaited without guard(), which is possible because nothing of this object is touched once
    // the answer is in.
    co_return co_await pending;
}

// Zero or a negative number returns without suspending, so a caller whose settle time is 0 goes
// straight on.
QCoro::Task<void> DrawerSupportAdminIntents::delay(int ms) {
    if (ms > 0) {
        co_await guard(this, OwnedPause(this, std::chrono::milliseconds(ms)));
    }
}

// 1023 gives "1023 B", 1536 gives "1.5 KiB". There is no larger unit, so 5 MiB reads "5120.0 KiB".
// QString::number ignores the locale and writes a decimal point.
QString DrawerSupportAdminIntents::formatKiB(qint64 bytes) {
    if (bytes >= 1024)
        return QString::number(static_cast<double>(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KiB");
    return QString::number(bytes) + QStringLiteral(" B");
}

// Articles still on the table take precedence, because they block the release: one line gives "Nog
// 1 artikel: eerst afrekenen of weghalen". With no lines left, 2 receipts give "2 bonnen zonder
// artikelen", followed by the amount paid if that is not zero.
QString DrawerSupportAdminIntents::legeTafelSubtitle(const PosBezetteTafelSupport& tafel) {
    if (tafel.regels != 0)
        return QStringLiteral("Nog ") + QString::number(tafel.regels) + QLatin1Char(' ') +
               (tafel.regels == 1 ? QStringLiteral("artikel") : QStringLiteral("artikelen")) +
               QStringLiteral(": eerst afrekenen of weghalen");
    QString text = QString::number(tafel.bonnen) + QLatin1Char(' ') +
                   (tafel.bonnen == 1 ? QStringLiteral("bon") : QStringLiteral("bonnen")) +
                   QStringLiteral(" zonder artikelen");
    if (tafel.betaaldCents != 0)
        text += QStringLiteral(" \u00B7 ") + formatteerEuroUitCenten(tafel.betaaldCents) +
                QStringLiteral(" betaald zonder verkoop");
    return text;
}

QString DrawerSupportAdminIntents::progressNote() const {
    return QStringLiteral("Sluit de kassa niet af \u2014 dit kan even duren bij veel verkoopdata.");
}

// Opens the progress display with no fraction, meaning that the extent of the work is not known
// yet. Each call pushes a modal on the page and progressClose() pops one, so the two must be
// called in pairs.
void DrawerSupportAdminIntents::progressShow(const QString& title) {
    _progressOpen = true;
    _progressTitle = title;
    _progressStep = QStringLiteral("Voorbereiden\u2026");
    _progressFraction.reset();
    if (shown())
        _page->pushModal();
    Q_EMIT progressChanged();
}

// Reports that arrive after progressClose() are dropped, so a late step cannot change a display
// that has already ended.
void DrawerSupportAdminIntents::progressUpdate(const QString& step, std::optional<double> fraction) {
    if (!_progressOpen)
        return;
    _progressStep = step;
    _progressFraction = fraction;
    Q_EMIT progressChanged();
}

// A second call does nothing, which keeps popModal() from being called twice for one
// progressShow(). The open flag is cleared even when the page is gone; only the pop is skipped
// then.
void DrawerSupportAdminIntents::progressClose() {
    if (!_progressOpen)
        return;
    _progressOpen = false;
    if (shown())
        _page->popModal();
    Q_EMIT progressChanged();
}

// The fixed texts of the sheets and the file dialog, looked up by key. The word RESET is written
// out in both prompts and in resetWord, so changing the word means changing all three entries.
QVariantMap DrawerSupportAdminIntents::texts() {
    return {
        {QStringLiteral("resetTitle"), QStringLiteral("\u26A0  Installatie reset")},
        {QStringLiteral("resetWarning"),
         QStringLiteral("Dit verwijdert lokale trainings- en testgegevens op dit device.")},
        {QStringLiteral("resetKeeps"),
         QStringLiteral("Instellingen, artikelen en gebruikers blijven bewaard. Alleen dit device wordt "
                        "gereset, geen andere locaties of devices.")},
        {QStringLiteral("resetCheckpointTitle"), QStringLiteral("\u2714  Checkpoint beschikbaar")},
        {QStringLiteral("resetNoteLabel"), QStringLiteral("Installatienoot (optioneel)")},
        {QStringLiteral("resetNotePlaceholder"), QStringLiteral("bijv. klant XYZ testdag 18-05-2026")},
        {QStringLiteral("cancel"), QStringLiteral("Annuleren")},
        {QStringLiteral("resetNext"), QStringLiteral("Ga verder \u2192")},
        {QStringLiteral("resetFinalTitle"), QStringLiteral("\u26A0  Definitieve bevestiging")},
        {QStringLiteral("resetIrreversible"), QStringLiteral("Dit kan niet ongedaan worden gemaakt.")},
        {QStringLiteral("resetFinalText"),
         QStringLiteral("Alle lokale training- en testverkopen, bonnen en rapportages op dit device worden "
                        "permanent verwijderd. Een nieuwe checkpoint-backup is al aangemaakt.")},
        {QStringLiteral("resetTypePrompt"), QStringLiteral("Typ RESET ter bevestiging:")},
        {QStringLiteral("resetWord"), QStringLiteral("RESET")},
        {QStringLiteral("resetBack"), QStringLiteral("\u2190 Terug")},
        {QStringLiteral("resetConfirm"), QStringLiteral("Definitief uitvoeren")},
        {QStringLiteral("completeTitle"), QStringLiteral("Bevestig volledige reset")},
        {QStringLiteral("completePrompt"), QStringLiteral("Type RESET om de volledige reset te bevestigen:")},
        {QStringLiteral("completeConfirm"), QStringLiteral("Alles resetten")},
        {QStringLiteral("tafelTitle"), QStringLiteral("Lege tafel vrijgeven")},
        {QStringLiteral("tafelEmpty"), QStringLiteral("Er staan op deze kassa geen tafels bezet.")},
        {QStringLiteral("tafelGlyph"), QStringLiteral("\u25A1")},
        {QStringLiteral("close"), QStringLiteral("Sluiten")},
        {QStringLiteral("filePickTitle"), QStringLiteral("Selecteer Venquil backupbestand")},
        {QStringLiteral("filePickFilter"), QStringLiteral("Venquil backup (*.zip)")},
        {QStringLiteral("filePickAccept"), QStringLiteral("Openen")},
        {QStringLiteral("filePickReject"), QStringLiteral("Annuleren")},
    };
}

// Counts UTF-16 units, as QString does, so an emoji outside the basic plane adds two.
// setResetNote() cuts the note in the same unit, which keeps the first number from passing the
// second.
QString DrawerSupportAdminIntents::resetNoteCount() const {
    return QString::number(_resetNote.size()) + QLatin1Char('/') + QString::number(kNoteMaxLength);
}

// ---- The checkpoint command ----

QCoro::Task<std::optional<ExportCheckpointResult>>
DrawerSupportAdminIntents::makeCheckpoint(int reason, bool withProgress,
                                          std::optional<CommandError>* failure) {
    // Builds the command, runs it and gives the result, or nullopt after copying the error to
    // *failure. There is no shown() test in front of this use of _page, so the caller must have
    // made one. The reason comes in as an int and is cast back to ExportCheckpointReason below;
    // pass only values of that enum.
    PosShellSession* session = _page->session();
    PosShellDependencies& deps = _page->dependencies();
    const VenquilUserContext& user = session->settings().userContext();
    ExportRuntimeCheckpointCommand command{CommandMetadata::fresh(session->clock(), session->ids(),
                                                                  deps.deviceId, user.userId,
                                                                  user.isSystemOwner),
                                           deps.tenantId,
                                           deps.locationId,
                                           deps.deviceId,
                                           deviceCode(),
                                           static_cast<ExportCheckpointReason>(reason)};
    // The progress callback is handed to the executor and could be called when this object no
    // longer exists. The QPointer then reads as null and the report is dropped.
    QPointer<DrawerSupportAdminIntents> self(this);
    ExportProgress progress;
    if (withProgress)
        progress = [self](const QString& step, std::optional<double> fraction) {
            if (self)
                self->progressUpdate(step, fraction);
        };
    // The executor and the command live in this coroutine's frame, so the lambda below may refer
    // to them while the export runs.
    ExportRuntimeCheckpointCommandExecutor executor(deps.database, session->ids(), progress);
    // Starts out as the general failure. If execute() throws, the value below is not replaced, and
    // the caller still gets an error with a code and a message.
    CommandResult<ExportCheckpointResult> result = CommandResult<ExportCheckpointResult>::failure(
        CommandError{QString::fromLatin1(ExportRuntimeCheckpointCommandExecutor::kFailedCode),
                     QString::fromUtf8(ExportRuntimeCheckpointCommandExecutor::kFailedMessage)});
    auto pending = asOutcome<std::exception>([&] { return executor.execute(command); });
    TaskOutcome<CommandResult<ExportCheckpointResult>> ran = co_await guard(this, pending);
    if (ran)
        result = std::move(ran).value();
    if (result.isFailure()) {
        // Callers that do not need the cause may pass null.
        if (failure)
            *failure = result.error();
        co_return std::nullopt;
    }
    co_return result.value();
}

// Serves both the direct export and dispatchBackupMaken(), and shows its own messages for start,
// failure and success.
QCoro::Task<void> DrawerSupportAdminIntents::dispatchDrawerExportCheckpoint() {
    if (!unlocked())
        co_return;
    notice(QStringLiteral("Checkpoint-export wordt voorbereid\u2026"), 2000);
    // Filled in by makeCheckpoint() through the pointer. The variable is part of this coroutine's
    // frame, so the pointer stays valid while this action is suspended.
    std::optional<CommandError> failure;
    auto checkpointing =
        makeCheckpoint(static_cast<int>(ExportCheckpointReason::manualSupport), false, &failure);
    const auto result = co_await guard(this, checkpointing);
    if (!shown())
        co_return;
    if (!result) {
        // An error with an empty message falls back to the general text, so the user does not get
        // a blank notice.
        const QString message = failure && !failure->message.isEmpty()
                                    ? failure->message
                                    : QStringLiteral("Checkpoint-export mislukt.");
        notice(message, 4000, true);
        co_return;
    }
    // A zip of 2048 bytes ends the message with "(2.0 KiB)."
    notice(QStringLiteral("Checkpoint opgeslagen: ") + result->manifest.exportFileName +
               QStringLiteral(" (") + formatKiB(result->manifest.zipBytes) + QStringLiteral(")."),
           5000);
}

QCoro::Task<void> DrawerSupportAdminIntents::dispatchBackupMaken() {
    if (!unlocked())
        co_return;
    auto asking = ask(
        QStringLiteral("drawer-backup-maken-dialog"), QStringLiteral("Backup maken"),
        QStringLiteral(
            "Dit maakt een volledige backup van alle kassagegevens: producten, categorieën, instellingen, "
            "omzet en transacties.\n\nDe backup wordt opgeslagen in de Venquil-backupmap op dit apparaat."),
        QStringLiteral("Annuleren"), QStringLiteral("Backup maken"), false);
    const bool yes = co_await guard(this, asking);
    if (yes && shown()) {
        // The export tests unlocked() again by itself, so nothing is written if the tools were
        // locked while the question was open.
        auto dispatching = dispatchDrawerExportCheckpoint();
        co_await guard(this, dispatching);
    }
}

// ---- Restore ----

class QmlBackupFilePicker final : public BackupFilePicker {
public:
    explicit QmlBackupFilePicker(DrawerSupportAdminIntents& intents) : _intents(&intents) {}
    // Opens the file dialog by setting a flag and emitting a signal; answerFilePick() later
    // delivers the path. The picker is shared and can outlive the intents, hence the QPointer and
    // the nullopt when they are gone.
    QCoro::Task<std::optional<QString>> pickBackupFile() override {
        if (!_intents)
            co_return std::nullopt;
        Answer<std::optional<QString>> answer;
        // A pick that is still waiting is answered as cancelled before its resolver is
        // overwritten. Otherwise the action behind it would stay suspended with nobody left to
        // answer it.
        if (_intents->_filePickDone)
            _intents->_filePickDone(std::nullopt);
        // The resolver is stored before the flag is set and the signal goes out, so an answer
        // given from inside a signal handler already finds it.
        _intents->_filePickDone = answer.resolver();
        _intents->_filePickOpen = true;
        Q_EMIT _intents->filePickChanged();
        auto answering = answer.future();
        co_return co_await answering;
    }

private:
    QPointer<DrawerSupportAdminIntents> _intents;
};

// The dialog starts in the folder where checkpoints are kept. An empty URL means there is no
// suggestion, because the page is gone or the folder is not known.
QUrl DrawerSupportAdminIntents::filePickFolder() const {
    if (!_page || !_page->isAlive())
        return {};
    const QString folder = RuntimeDatabasePaths::checkpointsDirectory(_page->dependencies().database);
    return folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder);
}

// Takes a path or a file URL; blank text means cancelled. Once the dialog is closed further
// answers are ignored, so an accept followed by a reject counts as the accept.
void DrawerSupportAdminIntents::answerFilePick(const QString& pathOrUrl) {
    if (!_filePickOpen)
        return;
    _filePickOpen = false;
    Q_EMIT filePickChanged();
    // The resolver is moved out and the member emptied before it is called. A new pick started
    // because of this answer can then store its own resolver without having it wiped here.
    auto done = std::move(_filePickDone);
    _filePickDone = nullptr;
    QString path = pathOrUrl;
    if (path.startsWith(QLatin1String("file:")))
        path = QUrl(path).toLocalFile();
    if (done)
        done(path.trimmed().isEmpty() ? std::nullopt : std::optional(path));
}

// Picks a file, checks its manifest, extracts a verified copy, asks for confirmation, makes a
// checkpoint of the current data, replaces the content, closes the database and restarts. Up to
// the replacement, stopping leaves the current database content as it was.
QCoro::Task<void> DrawerSupportAdminIntents::dispatchBackupTerugzetten() {
    if (!unlocked())
        co_return;
    if (!mayManageDevices()) {
        notice(QString::fromUtf8(kNeedsManager), 4000, true);
        co_return;
    }
    // A picker that is already set is kept, so one supplied from elsewhere takes the place of the
    // file dialog.
    if (!_picker)
        _picker = std::make_shared<QmlBackupFilePicker>(*this);
    auto pending = _picker->pickBackupFile();
    const std::optional<QString> chosen = co_await guard(this, pending);
    if (!chosen || chosen->trimmed().isEmpty() || !shown())
        co_return;
    const QString zipPath = *chosen;
    PosShellDependencies& deps = _page->dependencies();
    AppDatabase& database = deps.database;
    const QString databaseFile = database.filePath();
    // The backup is unpacked to this path, derived from the database file, and the replacement
    // reads from there instead of from the zip.
    const QString verifiedPath = CheckpointRestore::verifiedCopyPath(databaseFile);

    // Check everything before anything is closed.
    const auto askInvalid = [this](const std::exception_ptr& error) {
        return ask(QStringLiteral("drawer-restore-invalid-dialog"), QStringLiteral("Ongeldig backupbestand"),
                   QStringLiteral("Dit is geen geldig Venquil-backupbestand.\n\nFout: ") +
                       drawer_intents_detail::errorText(error),
                   QString(), QStringLiteral("Sluiten"), false);
    };
    // Copied out first because QtConcurrent::run works on a pool thread. The lambda holds its own
    // strings and does not reach into the page or its dependencies.
    const QString tenantId = deps.tenantId;
    const QString locationId = deps.locationId;
    auto working = asOutcome(QtConcurrent::run([zipPath, tenantId, locationId] {
        ExportCheckpointManifest read = CheckpointRestore::readAndCheck(zipPath);
        CheckpointRestore::checkBelongsHere(read, tenantId, locationId);
        return read;
    }));
    const TaskOutcome<ExportCheckpointManifest> checked = co_await guard(this, working);
    if (!shown())
        co_return;
    // An unreadable file and a backup of another tenant or location both end up here, since either
    // check reports by throwing. The text of the exception tells the user which it was.
    if (!checked) {
        auto asking = askInvalid(checked.error());
        co_await asking;
        co_return;
    }
    const ExportCheckpointManifest manifest = checked.value();
    // Only a newer schema is refused. If kSchemaVersion were 12, a backup of version 13 would stop
    // here, while 12 and 11 go on. The test comes before the extraction, so a backup that cannot
    // be used is not unpacked.
    if (manifest.databaseSchemaVersion > AppDatabase::kSchemaVersion) {
        auto asking2 = ask(
            QStringLiteral("drawer-restore-incompatible-dialog"), QStringLiteral("Incompatibele backup"),
            QStringLiteral("Deze backup is gemaakt met een nieuwere app-versie (database schema v%1, huidig: "
                           "v%2). Update de app voordat je deze backup terugzet.")
                .arg(manifest.databaseSchemaVersion)
                .arg(AppDatabase::kSchemaVersion),
            QString(), QStringLiteral("Sluiten"), false);
        co_await asking2;
        co_return;
    }
    // The heavier check, again on a pool thread with copies of all it needs. It leaves the
    // extracted database at verifiedPath.
    auto working2 = asOutcome(QtConcurrent::run([zipPath, manifest, verifiedPath] {
        CheckpointRestore::extractAndVerify(zipPath, manifest, verifiedPath);
    }));
    const TaskOutcome<void> verified = co_await guard(this, working2);
    if (!shown()) {
        // The extracted copy holds a complete set of till data, so giving up from here on includes
        // deleting it.
        QFile::remove(verifiedPath);
        co_return;
    }
    if (!verified) {
        auto asking3 = askInvalid(verified.error());
        co_await asking3;
        co_return;
    }

    QString text =
        QStringLiteral("Bestand: %1\nDatum: %2\nApp versie: %3\nDatabase: schema v%4\nRecords: %5 rijen")
            .arg(manifest.exportFileName,
                 drawer_intents_detail::localStamp(manifest.exportedAtUtc,
                                                   QStringLiteral("dd-MM-yyyy  HH:mm")),
                 manifest.appVersion)
            .arg(manifest.databaseSchemaVersion)
            .arg(manifest.totalRows());
    // Another device's backup is allowed with a warning, whereas tenant and location were handed
    // to checkBelongsHere() earlier. A manifest without a device id gives no warning.
    if (!manifest.deviceId.isEmpty() && manifest.deviceId != deps.deviceId)
        text += QStringLiteral("\n\nLet op: deze backup komt van een ander apparaat (%1).")
                    .arg(manifest.deviceId);
    text += QStringLiteral(
        "\n\nDe huidige database wordt vervangen door deze backup.\n\nEr wordt automatisch een "
        "veiligheidsbackup gemaakt. De app herstart na het terugzetten.");
    auto asking4 = ask(QStringLiteral("drawer-restore-confirm-dialog"), QStringLiteral("Backup terugzetten"),
                       text, QStringLiteral("Annuleren"), QStringLiteral("Terugzetten en herstarten"), true);
    const bool confirmed = co_await guard(this, asking4);
    if (!confirmed || !shown()) {
        QFile::remove(verifiedPath);
        co_return;
    }

    notice(QStringLiteral("Veiligheidsbackup maken vóór terugzetten…"), 30000);
    std::optional<CommandError> failure;
    // Taken before the replacement, so the data that is about to disappear can itself be restored
    // later.
    auto checkpointing =
        makeCheckpoint(static_cast<int>(ExportCheckpointReason::preApplicationReset), false, &failure);
    const auto safety = co_await guard(this, checkpointing);
    if (!shown()) {
        QFile::remove(verifiedPath);
        co_return;
    }
    // A failed checkpoint does not end the restore by itself: the user may choose to go on without
    // one. dispatchCompleteReset() differs here and stops.
    if (!safety) {
        const QString message =
            failure && !failure->message.isEmpty() ? failure->message : QStringLiteral("onbekend");
        auto asking5 = ask(QStringLiteral("drawer-restore-safety-failed-dialog"),
                           QStringLiteral("Veiligheidsbackup mislukt"),
                           QStringLiteral("Kon geen veiligheidsbackup maken: ") + message +
                               QStringLiteral(".\n\nWil je toch doorgaan met terugzetten zonder backup?"),
                           QStringLiteral("Annuleren"), QStringLiteral("Toch doorgaan"), true);
        const bool goOn = co_await guard(this, asking5);
        if (!goOn || !shown()) {
            QFile::remove(verifiedPath);
            co_return;
        }
    }
    notice(QStringLiteral("Database wordt vervangen \u2014 app herstart zo dadelijk\u2026"), 5000);
    _page->_maybeCloseDrawer();
    // Gives the notice and the closing drawer time to show before the database is replaced.
    auto waiting = delay(_settleDelayMs);
    co_await guard(this, waiting);

    // One job: nothing else uses the database between the replacement and the close.
    std::function<void()> afterClose = _afterClose;
    auto job = asOutcome(database.run([verifiedPath, afterClose](AppDatabase& d) {
        if (afterClose)
            afterClose();
        CheckpointRestore::replaceDatabaseContent(d, verifiedPath);
    }));
    const TaskOutcome<void> replaced = co_await guard(this, job);
    // A null pointer means success. The same variable then collects a failure of the close or of
    // the restart, so one dialog at the end can report all three.
    std::exception_ptr failed = replaced.error();
    // The database is closed only after a successful replacement; after a failure it is left as
    // the job left it.
    if (!failed) {
        auto closing = asOutcome([&database] { return database.close(); });
        const auto closed = co_await guard(this, closing);
        failed = closed.error();
    }
    // Done on success and failure alike, and before the restart, because a successful restart
    // returns from this method.
    QFile::remove(verifiedPath);
    QString restartError;
    // A successful restart needs no further message. By this point the content has been replaced
    // and the database closed, so a failed restart cannot simply be treated as a cancelled
    // restore.
    if (!failed && _restart && _restart(&restartError))
        co_return;
    // Turns the restart's error text into an exception so that errorText() can handle it like the
    // others, for instance "herstarten mislukt: " followed by the text that _restart supplied.
    if (!failed)
        failed = std::make_exception_ptr(
            std::runtime_error((QStringLiteral("herstarten mislukt: ") + restartError).toStdString()));
    if (!shown())
        co_return;
    auto asking6 = ask(QStringLiteral("drawer-restore-failed-dialog"), QStringLiteral("Terugzetten mislukt"),
                       QStringLiteral("Fout bij het terugzetten van de backup:\n") +
                           drawer_intents_detail::errorText(failed) +
                           QStringLiteral("\n\nDe app kan instabiel zijn. Herstart de app handmatig."),
                       QString(), QStringLiteral("OK"), false);
    co_await asking6;
}

// ---- Complete reset ----

void DrawerSupportAdminIntents::setCompleteResetText(const QString& text) {
    _completeTypingText = text;
    Q_EMIT completeResetChanged();
}

// Confirming with the wrong word closes the prompt and counts as a refusal. resetConfirm() behaves
// differently: it ignores the call and leaves its sheet open.
void DrawerSupportAdminIntents::answerCompleteReset(bool confirmed) {
    if (!_completeTypingOpen)
        return;
    // Worked out before the text is cleared below, since completeResetTypingOk() takes no argument
    // and has only the object's state to go by.
    const bool yes = confirmed && completeResetTypingOk();
    _completeTypingOpen = false;
    _completeTypingText.clear();
    Q_EMIT completeResetChanged();
    auto done = std::move(_completeDone);
    _completeDone = nullptr;
    if (done)
        done(yes);
}

// Removes the whole database file instead of emptying tables. It takes two confirmations, a
// question and a typed word, and then a checkpoint that has to succeed. Success ends in a restart;
// nothing here creates a new database.
QCoro::Task<void> DrawerSupportAdminIntents::dispatchCompleteReset() {
    if (!unlocked())
        co_return;
    if (!mayManageDevices()) {
        notice(QString::fromUtf8(kNeedsManager), 4000, true);
        co_return;
    }
    auto asking = ask(
        QStringLiteral("drawer-complete-reset-dialog"), QStringLiteral("Volledige reset"),
        QStringLiteral(
            "Dit verwijdert ALLES van dit apparaat:\n• Alle verkoopdata en transacties\n• Alle producten, "
            "categorieën en BTW-tarieven\n• Alle instellingen en printerprofielen\n• Alle gebruikers\n\nDe "
            "app keert terug naar de fabrieksinstellingen. Een volledige backup wordt verplicht gemaakt "
            "vóór de reset. Kan niet ongedaan worden gemaakt zonder de backup terug te zetten."),
        QStringLiteral("Annuleren"), QStringLiteral("Doorgaan →"), true);
    const bool first = co_await guard(this, asking);
    if (!first || !shown())
        co_return;
    Answer<bool> typed;
    // An earlier prompt that is still waiting gets false, so that its reset ends before the new
    // resolver takes its place.
    if (_completeDone)
        _completeDone(false);
    _completeDone = typed.resolver();
    _completeTypingText.clear();
    _completeTypingOpen = true;
    Q_EMIT completeResetChanged();
    auto answering = typed.future();
    if (!(co_await guard(this, answering)) || !shown())
        co_return;
    _page->_maybeCloseDrawer();
    progressShow(QStringLiteral("Volledige backup vóór reset"));
    std::optional<CommandError> failure;
    auto checkpointing =
        makeCheckpoint(static_cast<int>(ExportCheckpointReason::preApplicationReset), true, &failure);
    const auto backup = co_await guard(this, checkpointing);
    // Closed before the result is examined, so the modal is gone on the failure path as well as on
    // the success path.
    progressClose();
    // Without a backup there is no reset and no way round it: the deletion below cannot be undone
    // from anything but this checkpoint.
    if (!backup) {
        const QString message =
            failure && !failure->message.isEmpty() ? failure->message : QStringLiteral("onbekend");
        notice(QStringLiteral("Backup mislukt — reset geannuleerd: ") + message +
                   QStringLiteral(". Zorg dat er voldoende schijfruimte is."),
               8000, true);
        co_return;
    }
    notice(QStringLiteral("Volledige reset wordt uitgevoerd — app herstart…"), 5000);
    auto waiting = delay(_settleDelayMs);
    co_await guard(this, waiting);
    // The read-only connections hold the file open too.
    for (const QFuture<void>& reader : _page->dependencies().closeDatabaseReaders()) {
        // Waits for the readers one after another. The outcome is not looked at, so a reader that
        // reports an error while closing does not end the reset.
        auto closingReader = asOutcome([reader] { return reader; });
        co_await guard(this, closingReader);
    }
    AppDatabase& database = _page->dependencies().database;
    // Worked out while the database is still open; the job below closes it and uses nothing but
    // the copied paths.
    const RuntimeDatabaseFiles files = RuntimeDatabasePaths::resolveRuntimeDatabaseFiles(database);
    std::function<void()> afterClose = _afterClose;
    auto job = asOutcome(database.run([files, afterClose](AppDatabase& d) {
        // Closing and deleting happen in one job, so the connection is shut before the first file
        // is removed.
        d.close();
        if (afterClose)
            afterClose();
        // The main file goes last. If the shm or wal file cannot be removed, the exception leaves
        // the loop before the database file is touched. Files that do not exist are skipped, so a
        // database without these side files is no error.
        for (const QString& path : {files.shmFile, files.walFile, files.databaseFile})
            if (QFileInfo::exists(path) && !QFile::remove(path))
                throw std::runtime_error((QStringLiteral("kan ") + QFileInfo(path).fileName() +
                                          QStringLiteral(" niet verwijderen"))
                                             .toStdString());
    }));
    const TaskOutcome<void> removed = co_await guard(this, job);
    std::exception_ptr failed = removed.error();
    QString restartError;
    // As with the restore, success returns here. A failed restart is reported in the same dialog
    // as a failed deletion, although the files are already gone by then.
    if (!failed && _restart && _restart(&restartError))
        co_return;
    if (!failed)
        failed = std::make_exception_ptr(
            std::runtime_error((QStringLiteral("herstarten mislukt: ") + restartError).toStdString()));
    if (!shown())
        co_return;
    auto asking2 = ask(
        QStringLiteral("drawer-complete-reset-failed-dialog"), QStringLiteral("Reset mislukt"),
        QStringLiteral("Fout tijdens de volledige reset:\n") + drawer_intents_detail::errorText(failed) +
            QStringLiteral("\n\nDe app kan instabiel zijn. Herstart de app handmatig. De backup is veilig "
                           "opgeslagen."),
        QString(), QStringLiteral("OK"), false);
    co_await asking2;
}

// ---- Installation reset ----

QString DrawerSupportAdminIntents::resetCheckpointTime() const {
    // The time of the checkpoint found when the sheet was opened, not of the fresh one made after
    // the confirmation.
    return QStringLiteral("Geëxporteerd: ") +
           drawer_intents_detail::localStamp(_resetManifest.exportedAtUtc,
                                             QStringLiteral("dd-MM-yyyy HH:mm"));
}

// The comparison uses the shortened text. With a limit of 5, going from "abcde" to "abcdef"
// changes nothing and emits no signal.
void DrawerSupportAdminIntents::setResetNote(const QString& note) {
    const QString limited = note.left(kNoteMaxLength);
    if (limited == _resetNote)
        return;
    _resetNote = limited;
    Q_EMIT resetSheetChanged();
}

void DrawerSupportAdminIntents::setResetConfirmText(const QString& text) {
    _resetConfirmText = text;
    Q_EMIT resetSheetChanged();
}

// Either step starts with an empty confirmation field.
void DrawerSupportAdminIntents::showResetStep(int step) {
    // A step change that arrives after the sheet has closed is ignored.
    if (!_resetSheetOpen)
        return;
    _resetStep = step;
    _resetConfirmText.clear();
    Q_EMIT resetSheetChanged();
}

// Step 1 holds the warning and the note, step 2 the final confirmation by typing the word.
void DrawerSupportAdminIntents::resetNext() {
    showResetStep(2);
}

// Going back empties the typed word but keeps the note, so the word has to be typed again to reach
// the end.
void DrawerSupportAdminIntents::resetBack() {
    showResetStep(1);
}

// Answers nullopt, which the waiting reset reads as cancelled. The resolver is taken out of the
// member before the call, as in the other answer methods.
void DrawerSupportAdminIntents::resetCancel() {
    if (!_resetSheetOpen)
        return;
    _resetSheetOpen = false;
    Q_EMIT resetSheetChanged();
    auto done = std::move(_resetDone);
    _resetDone = nullptr;
    if (done)
        done(std::nullopt);
}

// Works only from step 2 with the word typed correctly; otherwise the sheet simply stays open.
// Checking this here means the rule does not depend on a button being disabled.
void DrawerSupportAdminIntents::resetConfirm() {
    if (!_resetSheetOpen || _resetStep != 2 || !resetConfirmed())
        return;
    _resetSheetOpen = false;
    Q_EMIT resetSheetChanged();
    auto done = std::move(_resetDone);
    _resetDone = nullptr;
    // A blank note is answered as an empty string, not as nullopt, because nullopt stands for
    // cancelled. dispatchInstallationReset() turns the empty string into "no note" later.
    if (done)
        done(_resetNote.trimmed());
}

QCoro::Task<std::optional<QString>>
DrawerSupportAdminIntents::askInstallationResetSheet(const ExportCheckpointManifest& manifest) {
    // Shows the sheet and waits for resetConfirm() or resetCancel(). The manifest comes in by
    // reference and is copied into a member before the wait.
    Answer<std::optional<QString>> answer;
    // A sheet that is still waiting is answered as cancelled, so that its action ends instead of
    // losing its resolver.
    if (_resetDone)
        _resetDone(std::nullopt);
    _resetDone = answer.resolver();
    _resetManifest = manifest;
    // All fields start afresh before the sheet opens, so the note and the typed word of an earlier
    // attempt cannot carry over into this one.
    _resetStep = 1;
    _resetNote.clear();
    _resetConfirmText.clear();
    _resetSheetOpen = true;
    Q_EMIT resetSheetChanged();
    auto answering = answer.future();
    co_return co_await answering;
}

// Offers to make the missing checkpoint. Exporting does not carry on with the reset: the user
// starts that again afterwards. The 24 hours are fixed wording here, while findValidCheckpoint()
// makes the decision, so the two have to agree.
QCoro::Task<void> DrawerSupportAdminIntents::showNoCheckpointDialog() {
    auto asking =
        ask(QStringLiteral("drawer-no-checkpoint-dialog"), QStringLiteral("Geen recente checkpoint"),
            QStringLiteral(
                "Installatie reset vereist een checkpoint-export van maximaal 24 uur oud. Maak eerst een "
                "checkpoint aan via \"Checkpoint exporteren\"."),
            QStringLiteral("Sluiten"), QStringLiteral("Checkpoint exporteren"), false);
    const bool make = co_await guard(this, asking);
    if (make && shown()) {
        auto dispatching = dispatchDrawerExportCheckpoint();
        co_await guard(this, dispatching);
    }
}

// Uses two checkpoints. One that is already valid is needed before the sheet opens at all; after
// the confirmation a fresh one is made, and its manifest goes into the reset command.
QCoro::Task<void> DrawerSupportAdminIntents::dispatchInstallationReset() {
    if (!unlocked())
        co_return;
    if (!mayManageDevices()) {
        notice(QString::fromUtf8(kNeedsManager), 4000, true);
        co_return;
    }
    PosShellDependencies& deps = _page->dependencies();
    const QString checkpoints = RuntimeDatabasePaths::checkpointsDirectory(deps.database);
    const QString deviceId = deps.deviceId;
    // Searching the folder happens on a pool thread, with copies of the path and device id instead
    // of references into the page.
    auto working = QtConcurrent::run(
        [checkpoints, deviceId] { return CheckpointGuard::findValidCheckpoint(checkpoints, deviceId); });
    const std::optional<ExportCheckpointManifest> found = co_await guard(this, working);
    if (!shown())
        co_return;
    if (!found) {
        auto dispatching = showNoCheckpointDialog();
        co_await dispatching;
        co_return;
    }
    auto pending = askInstallationResetSheet(*found);
    const std::optional<QString> note = co_await guard(this, pending);
    // Only nullopt stops here; an empty note is a valid confirmation.
    if (!note || !shown())
        co_return;
    _page->_maybeCloseDrawer();
    progressShow(QStringLiteral("Installatie reset"));
    std::optional<CommandError> failure;
    auto checkpointing =
        makeCheckpoint(static_cast<int>(ExportCheckpointReason::preInstallationReset), true, &failure);
    const auto fresh = co_await guard(this, checkpointing);
    // Comes before the shown() test so that the progress state is cleared even when the page has
    // gone.
    progressClose();
    if (!shown())
        co_return;
    // The reset does not go on without the fresh checkpoint, even though the older one was valid.
    if (!fresh) {
        const QString message =
            failure && !failure->message.isEmpty() ? failure->message : QStringLiteral("onbekende fout");
        notice(QStringLiteral("Export mislukt — reset geannuleerd: ") + message, 6000, true);
        co_return;
    }
    PosShellSession* session = _page->session();
    const VenquilUserContext& user = session->settings().userContext();
    GoLiveResetCommand command{CommandMetadata::fresh(session->clock(), session->ids(), deps.deviceId,
                                                      user.userId, user.isSystemOwner),
                               deps.tenantId,
                               deps.locationId,
                               deps.deviceId,
                               deviceCode(),
                               fresh->manifest,
                               note->isEmpty() ? std::nullopt : note};
    // The job's lambda copies what it captures, so the id source goes in as a pointer. The object
    // it points to belongs to the session and must exist until the job has run.
    IdSource* ids = &session->ids();
    // Preset to the general failure, as in makeCheckpoint(): if the job throws, there is still an
    // error to show.
    CommandResult<GoLiveResetResult> result = CommandResult<GoLiveResetResult>::failure(
        CommandError{QString::fromLatin1(GoLiveResetCommandExecutor::kFailedCode),
                     QString::fromUtf8(GoLiveResetCommandExecutor::kFailedMessage)});
    auto job = asOutcome<std::exception>(deps.database.run([command, ids](AppDatabase& d) {
        // The repositories, handler and executor are created inside the job, around the database
        // it is given, and live no longer than the job.
        RuntimeTransactionRepository transactions(d);
        CommandIdempotencyRepository idempotency(d);
        RuntimeCommandHandler handler(transactions, idempotency);
        GoLiveResetCommandExecutor executor(d, *ids);
        return handler.run(command, executor, {.runInTransaction = false});
    }));
    TaskOutcome<CommandResult<GoLiveResetResult>> reset = co_await guard(this, job);
    if (reset)
        result = std::move(reset).value();
    if (!shown())
        co_return;
    // Called after a failure as well as after a success, and before the message. The reload is not
    // awaited.
    [[maybe_unused]] auto reloading = _page->controller().initialize(true);
    if (result.isFailure()) {
        const QString message = result.error().message.isEmpty()
                                    ? QStringLiteral("Installatie reset mislukt.")
                                    : result.error().message;
        notice(message, 8000, true);
        co_return;
    }
    // With 1200 rows and 2 reports this reads "Installatie reset voltooid — 1200 rijen verwijderd.
    // (2 Z-rapport(en) bewaard in checkpoint)". Without reports the part in brackets is left out.
    QString text = QStringLiteral("Installatie reset voltooid — ") +
                   QString::number(result.value().totalRowsRemoved()) + QStringLiteral(" rijen verwijderd.");
    if (result.value().priorZReportCount >= 1)
        text += QStringLiteral(" (") + QString::number(result.value().priorZReportCount) +
                QStringLiteral(" Z-rapport(en) bewaard in checkpoint)");
    notice(text, 8000);
}

QObject* DrawerMaintenanceLookup::page() const {
    return _page;
}

// Links a page to its intents object through of(), which creates that object if needed. Null, or
// an object that is not a PosShellPageState, leaves _intents null; setting the same page again
// emits nothing.
void DrawerMaintenanceLookup::setPage(QObject* page) {
    if (page == _page)
        return;
    _page = page;
    auto* typed = qobject_cast<PosShellPageState*>(page);
    _intents = typed ? &DrawerSupportAdminIntents::of(*typed) : nullptr;
    Q_EMIT changed();
}

// ---- Empty-table release ----

QVariantList DrawerSupportAdminIntents::tafelRows() const {
    // Rows with articles stay in the list but are disabled, and their subtitle explains why.
    // chooseTafel() applies the same rule again.
    QVariantList rows;
    for (const PosBezetteTafelSupport& tafel : _tafels)
        rows.append(QVariantMap{
            {QStringLiteral("tableId"), tafel.tableId},
            {QStringLiteral("naam"), tafel.naam},
            {QStringLiteral("subtitle"), legeTafelSubtitle(tafel)},
            {QStringLiteral("enabled"), tafel.regels == 0},
            {QStringLiteral("objectName"), QStringLiteral("support-lege-tafel-") + tafel.tableId}});
    return rows;
}

// Choosing a table that still has articles is ignored and leaves the list open. An id that is not
// in the list does close it; dispatchLegeTafelVrijgeven() then finds no match and stops.
void DrawerSupportAdminIntents::chooseTafel(const QString& tableId) {
    if (!_tafelListOpen)
        return;
    for (const PosBezetteTafelSupport& tafel : _tafels)
        if (tafel.tableId == tableId && tafel.regels != 0)
            return;
    _tafelListOpen = false;
    Q_EMIT tafelListChanged();
    auto done = std::move(_tafelDone);
    _tafelDone = nullptr;
    if (done)
        done(tableId);
}

// Closing without a choice answers nullopt, which ends the release.
void DrawerSupportAdminIntents::closeTafelList() {
    if (!_tafelListOpen)
        return;
    _tafelListOpen = false;
    Q_EMIT tafelListChanged();
    auto done = std::move(_tafelDone);
    _tafelDone = nullptr;
    if (done)
        done(std::nullopt);
}

// Anything that is not a QQuickItem becomes null, and askText() then passes null as the host.
void DrawerSupportAdminIntents::setDialogHost(QObject* item) {
    _dialogHost = qobject_cast<QQuickItem*>(item);
}

QCoro::Task<std::optional<QString>>
DrawerSupportAdminIntents::askText(QString titleArgument, QString hintArgument, QString confirmArgument) {
    const QString title = titleArgument;
    const QString hint = hintArgument;
    const QString confirm = confirmArgument;
    // When _askText is set it replaces the dialog, and its answer is passed on exactly as it
    // comes, without trimming. That is why the caller tests for a blank reason itself.
    if (_askText) {
        auto pending = _askText(title, hint, confirm);
        co_return co_await pending;
    }
    auto pending2 = askPosInputDialog(PosInputDialogs::Kind::text,
                                      QVariantMap{{QStringLiteral("title"), title},
                                                  {QStringLiteral("hint"), hint},
                                                  {QStringLiteral("confirmLabel"), confirm}},
                                      _dialogHost);
    const QVariant value = co_await guard(this, pending2);
    // An invalid value, an empty text and one of spaces alone all become nullopt, so the caller
    // sees one kind of "no reason given".
    const QString text = value.isValid() ? value.toString().trimmed() : QString();
    co_return text.isEmpty() ? std::nullopt : std::optional(text);
}

// Lists the occupied tables, lets the user choose one, asks for a reason and a confirmation, and
// then has the controller release it. Leaving out the choice, the reason or the confirmation ends
// the action with nothing changed.
QCoro::Task<void> DrawerSupportAdminIntents::dispatchLegeTafelVrijgeven() {
    if (!shown())
        co_return;
    auto pending =
        asOutcome<std::exception>([this] { return _page->controller().bezetteTafelsVoorSupport(); });
    const TaskOutcome<QList<PosBezetteTafelSupport>> listed = co_await guard(this, pending);
    if (!listed) {
        if (shown())
            notice(listed.errorMessage(), 4000, true);
        co_return;
    }
    const QList<PosBezetteTafelSupport> tafels = listed.value();
    if (!shown())
        co_return;
    Answer<std::optional<QString>> choice;
    // A list that is still waiting is answered as cancelled before the new one takes over the
    // member.
    if (_tafelDone)
        _tafelDone(std::nullopt);
    _tafelDone = choice.resolver();
    _tafels = tafels;
    _tafelListOpen = true;
    Q_EMIT tafelListChanged();
    auto answering = choice.future();
    const std::optional<QString> tableId = co_await guard(this, answering);
    if (!tableId || !shown())
        co_return;
    // Looked up in this call's own list rather than in _tafels, which a second call may have
    // replaced during the wait. The match is copied because its name and amount are needed after
    // further waits.
    std::optional<PosBezetteTafelSupport> chosen;
    for (const PosBezetteTafelSupport& tafel : tafels)
        if (tafel.tableId == *tableId)
            chosen = tafel;
    if (!chosen)
        co_return;
    auto pending2 = askText(QStringLiteral("Waarom geef je ") + chosen->naam + QStringLiteral(" vrij?"),
                            QStringLiteral("Bijv. tafel zat vast na weghalen van alle artikelen"),
                            QStringLiteral("Verder"));
    const std::optional<QString> reason = co_await guard(this, pending2);
    if (!reason || reason->trimmed().isEmpty() || !shown())
        co_return;
    QString text = QStringLiteral("De lege bonnen van deze tafel vervallen. ");
    // Money paid without a sale adds a warning, because the release treats it differently by kind:
    // cash payments lapse, card payments stay and have to be refunded by hand.
    if (chosen->betaaldCents != 0)
        text +=
            QStringLiteral("Contante betalingen zonder verkoop vervallen ook; pin blijft staan en moet je "
                           "terugbetalen. ");
    text += QStringLiteral("Dit komt met je reden in het audit-spoor.");
    // Built by hand because ask() derives the button key from the dialog key and would give
    // "support-lege-tafel-vraag-confirm", while this button uses "support-lege-tafel-bevestig".
    PosPageQuestion question;
    question.key = QStringLiteral("support-lege-tafel-vraag");
    question.title = chosen->naam + QStringLiteral(" vrijgeven?");
    question.text = text;
    question.cancelLabel = QStringLiteral("Annuleren");
    question.confirmLabel = QStringLiteral("Vrijgeven");
    question.confirmKey = QStringLiteral("support-lege-tafel-bevestig");
    auto pending3 = _page->pageDialogs().ask(question);
    const bool yes = co_await guard(this, pending3);
    if (!yes || !shown())
        co_return;
    // Capturing by reference works here because chosen and reason live in this coroutine's frame,
    // which remains while the release runs. The reason is trimmed at this point, since askText()
    // may return it untrimmed.
    auto pending4 = asOutcome<std::exception>(
        [&] { return _page->controller().geefLegeTafelVrij(chosen->tableId, reason->trimmed()); });
    const TaskOutcome<PosLegeTafelVrijgave> released = co_await guard(this, pending4);
    // An exception is turned into an unsuccessful outcome that carries its message, so a refusal
    // by the controller and an error share the dialog below.
    const PosLegeTafelVrijgave outcome =
        released ? released.value() : PosLegeTafelVrijgave{false, released.errorMessage()};
    if (!shown())
        co_return;
    auto asking = ask(QStringLiteral("support-lege-tafel-resultaat"),
                      outcome.gelukt ? QStringLiteral("Vrijgegeven") : QStringLiteral("Niet vrijgegeven"),
                      outcome.melding, QString(), QStringLiteral("OK"), false);
    co_await asking;
}

} // namespace venquil
