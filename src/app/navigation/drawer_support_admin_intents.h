#pragma once

// The maintenance actions of the drawer's support tools: checkpoint export, backup, restore, empty-table
// release, installation reset and complete reset, with their dialogs, the progress dialog
// (BackupVoortgangDialog) and the installation reset sheet. One object per sales page (its child), shown
// by DrawerMaintenanceLayer.qml. Every action first checks that the tools are unlocked; restore and both
// resets also need a signed-in user who may manage devices (or the role admin / the owner login). Dialogs,
// the file choice and the restart are replaceable for tests.

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"
#include "core/export/export_checkpoint_manifest.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class PosShellPageState;
struct ExportCheckpointResult;
struct CommandError;

// The file-open dialog of the restore ("Selecteer Venquil backupbestand", "zip"): the chosen path, or none.
class BackupFilePicker {
public:
    virtual ~BackupFilePicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickBackupFile() = 0;
};

class DrawerSupportAdminIntents : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One per sales page: DrawerSupportAdminIntents.of(page)")

    // BackupVoortgangDialog.
    Q_PROPERTY(bool progressOpen READ progressOpen NOTIFY progressChanged)
    Q_PROPERTY(QString progressTitle READ progressTitle NOTIFY progressChanged)
    Q_PROPERTY(QString progressStep READ progressStep NOTIFY progressChanged)
    // −1 while indeterminate.
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY progressChanged)
    Q_PROPERTY(QString progressNote READ progressNote CONSTANT)

    // The installation reset sheet.
    Q_PROPERTY(bool resetSheetOpen READ resetSheetOpen NOTIFY resetSheetChanged)
    Q_PROPERTY(int resetStep READ resetStep NOTIFY resetSheetChanged)
    Q_PROPERTY(QString resetCheckpointFile READ resetCheckpointFile NOTIFY resetSheetChanged)
    Q_PROPERTY(QString resetCheckpointTime READ resetCheckpointTime NOTIFY resetSheetChanged)
    Q_PROPERTY(QString resetNote READ resetNote NOTIFY resetSheetChanged)
    Q_PROPERTY(QString resetConfirmText READ resetConfirmText NOTIFY resetSheetChanged)
    Q_PROPERTY(bool resetConfirmed READ resetConfirmed NOTIFY resetSheetChanged)

    // The "RESET" question of the complete reset.
    Q_PROPERTY(bool completeResetTypingOpen READ completeResetTypingOpen NOTIFY completeResetChanged)
    Q_PROPERTY(bool completeResetTypingOk READ completeResetTypingOk NOTIFY completeResetChanged)

    // The empty-table list: {tableId, naam, subtitle, enabled, objectName}.
    Q_PROPERTY(bool tafelListOpen READ tafelListOpen NOTIFY tafelListChanged)
    Q_PROPERTY(QVariantList tafelRows READ tafelRows NOTIFY tafelListChanged)

    // Asks QML for the file-open dialog; answered through answerFilePick.
    Q_PROPERTY(bool filePickOpen READ filePickOpen NOTIFY filePickChanged)
    // Where the file-open dialog starts: the register's checkpoint folder.
    Q_PROPERTY(QUrl filePickFolder READ filePickFolder NOTIFY filePickChanged)

    // The fixed texts and glyphs of the sheets and dialogs over the page, and the note's length limit.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(int noteMaxLength READ noteMaxLength CONSTANT)
    Q_PROPERTY(QString resetNoteCount READ resetNoteCount NOTIFY resetSheetChanged)

public:
    static constexpr int kNoteMaxLength = 200;
    static constexpr const char* kNeedsManager =
        "Meld eerst een manager aan om deze onderhoudsactie uit te voeren.";

    explicit DrawerSupportAdminIntents(PosShellPageState& page);
    ~DrawerSupportAdminIntents() override;

    // The page's one instance (created on first use).
    static DrawerSupportAdminIntents& of(PosShellPageState& page);

    // Starts the action of a tool entry: "export-checkpoint", "backup-maken", "backup-terugzetten",
    // "lege-tafel-vrijgeven", "installation-reset", "complete-reset".
    Q_INVOKABLE void run(const QString& id);

    QCoro::Task<void> dispatchDrawerExportCheckpoint();
    QCoro::Task<void> dispatchBackupMaken();
    QCoro::Task<void> dispatchBackupTerugzetten();
    QCoro::Task<void> dispatchLegeTafelVrijgeven();
    QCoro::Task<void> dispatchInstallationReset();
    QCoro::Task<void> dispatchCompleteReset();

    static QVariantMap texts();
    static constexpr int noteMaxLength() { return kNoteMaxLength; }
    // "<length>/200" under the note field.
    QString resetNoteCount() const;

    // "1023 B", "1.0 KiB", "1.5 KiB".
    static QString formatKiB(qint64 bytes);
    // The subtitle of an occupied table in the empty-table list.
    static QString legeTafelSubtitle(const PosBezetteTafelSupport& tafel);
    // Whether the confirmation field of the installation reset sheet confirms (trimmed text is "RESET").
    static bool installationResetConfirms(const QString& text) {
        return text.trimmed() == QLatin1String("RESET");
    }
    // Whether the complete reset's field confirms (upper-cased text is "RESET").
    static bool completeResetConfirms(const QString& text) {
        return text.toUpper() == QLatin1String("RESET");
    }

    // Replaceable platform steps.
    void setFilePicker(std::shared_ptr<BackupFilePicker> picker) { _picker = std::move(picker); }
    // Starts the program again and ends this one; false (with a reason) when it could not start.
    void setRestart(std::function<bool(QString*)> restart) { _restart = std::move(restart); }
    // The pause before the database is replaced or deleted (800 ms; tests: 0).
    void setSettleDelayMs(int ms) { _settleDelayMs = ms; }
    // A step run after the database is closed, before its files change; a throw there is a failure (tests
    // inject faults here).
    void setAfterCloseHook(std::function<void()> hook) { _afterClose = std::move(hook); }

    bool progressOpen() const { return _progressOpen; }
    QString progressTitle() const { return _progressTitle; }
    QString progressStep() const { return _progressStep; }
    double progressFraction() const { return _progressFraction.value_or(-1); }
    QString progressNote() const;

    bool resetSheetOpen() const { return _resetSheetOpen; }
    int resetStep() const { return _resetStep; }
    QString resetCheckpointFile() const { return _resetManifest.exportFileName; }
    QString resetCheckpointTime() const;
    QString resetNote() const { return _resetNote; }
    QString resetConfirmText() const { return _resetConfirmText; }
    bool resetConfirmed() const { return installationResetConfirms(_resetConfirmText); }
    Q_INVOKABLE void setResetNote(const QString& note);
    Q_INVOKABLE void setResetConfirmText(const QString& text);
    Q_INVOKABLE void resetNext();
    Q_INVOKABLE void resetBack();
    Q_INVOKABLE void resetCancel();
    Q_INVOKABLE void resetConfirm();

    bool completeResetTypingOpen() const { return _completeTypingOpen; }
    bool completeResetTypingOk() const { return completeResetConfirms(_completeTypingText); }
    Q_INVOKABLE void setCompleteResetText(const QString& text);
    Q_INVOKABLE void answerCompleteReset(bool confirmed);

    bool tafelListOpen() const { return _tafelListOpen; }
    QVariantList tafelRows() const;
    Q_INVOKABLE void chooseTafel(const QString& tableId);
    Q_INVOKABLE void closeTafelList();

    bool filePickOpen() const { return _filePickOpen; }
    QUrl filePickFolder() const;
    Q_INVOKABLE void answerFilePick(const QString& pathOrUrl);

    // The item over which the reason input opens (the maintenance layer sets itself).
    Q_INVOKABLE void setDialogHost(QObject* item);

    // For tests and the layer: the text input step (reason of the empty-table release).
    using TextAsker =
        std::function<QCoro::Task<std::optional<QString>>(QString title, QString hint, QString confirm)>;
    void setTextAsker(TextAsker asker) { _askText = std::move(asker); }

    // The progress dialog's two operations.
    void progressShow(const QString& title);
    void progressUpdate(const QString& step, std::optional<double> fraction);
    void progressClose();

Q_SIGNALS:
    void progressChanged();
    void resetSheetChanged();
    void completeResetChanged();
    void tafelListChanged();
    void filePickChanged();

private:
    friend class QmlBackupFilePicker;
    bool shown() const;
    bool unlocked() const;
    bool mayManageDevices() const;
    std::optional<QString> deviceCode() const;
    QCoro::Task<std::optional<ExportCheckpointResult>> makeCheckpoint(int reason, bool withProgress,
                                                                      std::optional<CommandError>* failure);
    QCoro::Task<bool> ask(const QString& key, const QString& title, const QString& text,
                          const QString& cancel, const QString& confirm, bool danger);
    QCoro::Task<void> delay(int ms);
    void notice(const QString& text, int ms, bool error = false);
    QCoro::Task<void> showNoCheckpointDialog();
    QCoro::Task<std::optional<QString>> askInstallationResetSheet(const ExportCheckpointManifest& manifest);
    void showResetStep(int step);
    QCoro::Task<std::optional<QString>> askText(QString title, QString hint, QString confirm);

    QPointer<PosShellPageState> _page;
    std::shared_ptr<BackupFilePicker> _picker;
    std::function<bool(QString*)> _restart;
    std::function<void()> _afterClose;
    int _settleDelayMs = 800;
    QPointer<QQuickItem> _dialogHost;
    TextAsker _askText;

    bool _progressOpen = false;
    QString _progressTitle;
    QString _progressStep;
    std::optional<double> _progressFraction;

    bool _resetSheetOpen = false;
    int _resetStep = 1;
    ExportCheckpointManifest _resetManifest;
    QString _resetNote;
    QString _resetConfirmText;
    std::function<void(std::optional<QString>)> _resetDone;

    bool _completeTypingOpen = false;
    QString _completeTypingText;
    std::function<void(bool)> _completeDone;

    bool _tafelListOpen = false;
    QList<PosBezetteTafelSupport> _tafels;
    std::function<void(std::optional<QString>)> _tafelDone;

    bool _filePickOpen = false;
    std::function<void(std::optional<QString>)> _filePickDone;
};

// QML's way to the page's maintenance actions.
class DrawerMaintenanceLookup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* page READ page WRITE setPage NOTIFY changed)
    Q_PROPERTY(DrawerSupportAdminIntents* intents READ intents NOTIFY changed)

public:
    explicit DrawerMaintenanceLookup(QObject* parent = nullptr) : QObject(parent) {}
    QObject* page() const;
    void setPage(QObject* page);
    DrawerSupportAdminIntents* intents() const { return _intents; }

Q_SIGNALS:
    void changed();

private:
    QPointer<QObject> _page;
    QPointer<DrawerSupportAdminIntents> _intents;
};

} // namespace venquil
