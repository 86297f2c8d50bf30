#pragma once

// The two ways a new release reaches the register: the update card on the support page (check on demand,
// install without a PIN for a user who may manage devices) and the start-up prompt (once per release,
// installed after a manager PIN). Both share the install flow with its progress dialog "Update installeren".

#include "core/update/update_manifest.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace venquil {

class PosShellSession;
class VenquilBackofficeContext;
class WindowsUpdateInstaller;

// The key of the release the user chose "Later" for at start-up.
inline constexpr const char* kUpdateStartupSnoozeKey = "update_startup_snoozed_version";

// [{header, points}]: "versie — titel" (titel only when not empty) and the bullet points.
QVariantList updateReleaseNotesView(const std::vector<UpdateReleaseNote>& notes);
// The tick row of a result without an available update.
QString updateResultMessage(const UpdateCheckResult& result);

// Where the update check and install come from; tests put their own here.
struct UpdateSources {
    std::function<QString()> manifestUrl;
    std::function<QString()> runningVersion;
    std::function<WindowsUpdateInstaller()> installer;
};
UpdateSources& updateSources();

// The progress dialog of an install, shared by the card and the prompt.
class UpdateInstallFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")
    Q_PROPERTY(QObject* context READ contextObject WRITE setContextObject NOTIFY changed)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QString stepText READ stepText NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)

public:
    explicit UpdateInstallFlow(QObject* parent = nullptr) : QObject(parent) {}
    QObject* contextObject() const;
    void setContextObject(QObject* context);

    bool open() const { return _open; }
    bool indeterminate() const { return !_fraction.has_value(); }
    double fraction() const { return _fraction.value_or(0.0); }
    QString stepText() const { return _step; }
    static QString title() { return QStringLiteral("Update installeren"); }
    static QString note() { return QStringLiteral("Venquil sluit zo af en start automatisch opnieuw op."); }

    // Installs the manifest's Windows package with the progress dialog open.
    void install(const UpdateManifest& manifest);

Q_SIGNALS:
    void changed();

private:
    QPointer<VenquilBackofficeContext> _context;
    bool _open = false;
    std::optional<double> _fraction;
    QString _step;
};

class UpdateCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")
    Q_PROPERTY(QObject* context READ contextObject WRITE setContextObject NOTIFY changed)
    Q_PROPERTY(QObject* flow READ flowObject WRITE setFlowObject NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString currentVersionLine READ currentVersionLine NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString availableTitle READ availableTitle NOTIFY changed)
    Q_PROPERTY(QVariantList notes READ notes NOTIFY changed)
    Q_PROPERTY(bool downloadShown READ downloadShown NOTIFY changed)
    Q_PROPERTY(QString lockedText READ lockedText NOTIFY changed)
    Q_PROPERTY(QString tickText READ tickText NOTIFY changed)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString checkText READ checkText NOTIFY changed)
    Q_PROPERTY(bool checkEnabled READ checkEnabled NOTIFY changed)
    Q_PROPERTY(bool errorShown READ errorShown NOTIFY changed)
    Q_PROPERTY(QString downloadText READ downloadText CONSTANT)
    Q_PROPERTY(bool downloadEnabled READ downloadEnabled NOTIFY changed)
    Q_PROPERTY(bool lockedShown READ lockedShown NOTIFY changed)
    Q_PROPERTY(bool resultShown READ resultShown NOTIFY changed)
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)

public:
    explicit UpdateCardModel(QObject* parent = nullptr);
    QObject* contextObject() const;
    void setContextObject(QObject* context);
    QObject* flowObject() const;
    void setFlowObject(QObject* flow);

    // Only for a user who may manage devices.
    bool shown() const;
    QString currentVersionLine() const;
    bool busy() const { return _busy; }
    QString errorText() const { return _error; }
    bool hasResult() const { return _result.has_value(); }
    bool available() const { return _result && _result->updateBeschikbaar(); }
    QString availableTitle() const;
    QVariantList notes() const;
    bool downloadShown() const;
    QString lockedText() const;
    QString tickText() const;
    static QString heading() { return QStringLiteral("\u21BB Update"); }
    // "Controleer op updates": the refresh icon, replaced by the spinner while a check runs.
    QString checkText() const;
    bool checkEnabled() const { return !_busy; }
    bool errorShown() const { return !_error.isEmpty(); }
    static QString downloadText() { return QStringLiteral("\u2B07 Download nieuwe versie"); }
    bool downloadEnabled() const { return !_busy; }
    bool lockedShown() const { return !lockedText().isEmpty(); }
    // The tick row: a result without an available update.
    bool resultShown() const { return hasResult() && !available(); }
    QString resultText() const;

    // The result line of a check on the demonstration register, which fetches nothing.
    static QString demonstrationText() {
        return QStringLiteral("De demonstratiekassa zoekt niet naar updates.");
    }

    // Fetches the manifest and keeps the result; on the demonstration register only the line above.
    Q_INVOKABLE void check();
    Q_INVOKABLE void download();

Q_SIGNALS:
    void changed();

private:
    QPointer<VenquilBackofficeContext> _context;
    QPointer<UpdateInstallFlow> _flow;
    QString _version;
    bool _busy = false;
    QString _error;
    std::optional<UpdateCheckResult> _result;
};

// The PIN of the manager PIN dialog: at most 8 digits, shown as dots.
class ManagerPinModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString pin READ pin NOTIFY changed)
    Q_PROPERTY(QString display READ display NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(bool pinEntered READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString clearLabel READ clearLabel CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)

public:
    explicit ManagerPinModel(QObject* parent = nullptr) : QObject(parent) {}
    QString pin() const { return _pin; }
    // One dot per digit (shown large and spaced), or "Voer PIN in" while empty.
    QString display() const;
    bool canConfirm() const { return !_pin.isEmpty(); }
    static QString title() { return QStringLiteral("Manager-PIN om te installeren"); }
    static QString hint();
    static QString clearLabel() { return QStringLiteral("Wis"); }
    static QString cancelText() { return QStringLiteral("Annuleren"); }
    static QString confirmText() { return QStringLiteral("Bevestigen"); }
    // A digit, "CLEAR" or "BACKSPACE" of the keypad.
    Q_INVOKABLE void press(const QString& key);
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void changed();

private:
    QString _pin;
};

// The start-up prompt: once per release, 4 s after the sales page's first frame.
class StartupUpdatePrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")
    Q_PROPERTY(QObject* context READ contextObject WRITE setContextObject NOTIFY changed)
    Q_PROPERTY(QObject* flow READ flowObject WRITE setFlowObject NOTIFY changed)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY changed)
    Q_PROPERTY(bool pinOpen READ pinOpen NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariantList notes READ notes NOTIFY changed)
    Q_PROPERTY(QString reminder READ reminder CONSTANT)
    Q_PROPERTY(QString reminderText READ reminderText CONSTANT)
    Q_PROPERTY(QString laterText READ laterText CONSTANT)
    Q_PROPERTY(QString installText READ installText CONSTANT)
    Q_PROPERTY(int startDelayMs READ startDelayMs CONSTANT)

public:
    explicit StartupUpdatePrompt(QObject* parent = nullptr) : QObject(parent) {}
    QObject* contextObject() const;
    void setContextObject(QObject* context);
    QObject* flowObject() const;
    void setFlowObject(QObject* flow);

    bool dialogOpen() const { return _dialogOpen; }
    bool pinOpen() const { return _pinOpen; }
    QString title() const;
    QVariantList notes() const;
    static QString reminder() {
        return QStringLiteral("Vergeet niet ook je kiosk en je keukenscherm bij te werken.");
    }
    // The reminder behind its devices icon.
    static QString reminderText() { return QStringLiteral("\u2750 ") + reminder(); }
    static QString laterText() { return QStringLiteral("Later"); }
    static QString installText() { return QStringLiteral("\u2B07 Nu installeren"); }
    // The prompt's check runs this long after the sales page's first frame.
    static int startDelayMs() { return 4000; }

    // The prompt's check; never raises. Not on a kiosk, not on the demonstration register.
    Q_INVOKABLE void maybeShow();
    Q_INVOKABLE void later();
    Q_INVOKABLE void installNow();
    // The PIN dialog's answer; an empty PIN is a cancel.
    Q_INVOKABLE void confirmPin(const QString& pin);
    Q_INVOKABLE void cancelPin();

Q_SIGNALS:
    void changed();
    void finished();

private:
    QPointer<VenquilBackofficeContext> _context;
    QPointer<UpdateInstallFlow> _flow;
    std::optional<UpdateCheckResult> _result;
    bool _dialogOpen = false;
    bool _pinOpen = false;
    bool _running = false;
};

} // namespace venquil
