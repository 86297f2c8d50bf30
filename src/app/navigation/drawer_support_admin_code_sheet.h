#pragma once

// The support code sheet of the drawer's maintenance tools: a keypad, the masked code (at most 12 digits),
// "Ontgrendelen" through the support owner-admin service, "Onjuiste code" or the service's wait message.
// A second mode sets or changes the four-digit support code: the code twice. The role admin and the owner
// login go straight to the code; a user whose role holds "support.access" first confirms with their own PIN.
// Created in QML with `page: root.page`; the sheet is shown while `open`.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosShellPageState;

class DrawerSupportAdminCodeSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY changed)
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    // "unlock" or "change".
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString mask READ mask NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
    Q_PROPERTY(int digitCount READ digitCount NOTIFY changed)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString clearLabel READ clearLabel CONSTANT)
    // Measures: the sheet's widest width and its margins, the keypad's tallest height, and the two buttons
    // of the bottom row, which share the row equally so neither label is squeezed on a narrow window.
    Q_PROPERTY(int sheetMaxWidth READ sheetMaxWidth CONSTANT)
    Q_PROPERTY(int sheetMargin READ sheetMargin CONSTANT)
    Q_PROPERTY(int keypadMaxHeight READ keypadMaxHeight CONSTANT)
    Q_PROPERTY(int buttonHeight READ buttonHeight CONSTANT)
    Q_PROPERTY(int buttonSpacing READ buttonSpacing CONSTANT)

public:
    static constexpr int kMaxDigits = 12;

    explicit DrawerSupportAdminCodeSheetModel(QObject* parent = nullptr);

    QObject* pageObject() const;
    void setPageObject(QObject* page);

    bool isOpen() const { return _open; }
    QString mode() const { return _changing ? QStringLiteral("change") : QStringLiteral("unlock"); }
    QString title() const;
    QString explanation() const;
    QString mask() const;
    QString errorText() const { return _error; }
    bool busy() const { return _busy; }
    bool canSubmit() const { return !_busy && !_digits.isEmpty(); }
    QString submitLabel() const;
    int digitCount() const { return static_cast<int>(_digits.size()); }
    static QString cancelLabel() { return QStringLiteral("Annuleren"); }
    static QString clearLabel() { return QStringLiteral("Wis"); }
    static constexpr int sheetMaxWidth() { return 480; }
    static constexpr int sheetMargin() { return 20; }
    static constexpr int keypadMaxHeight() { return 300; }
    static constexpr int buttonHeight() { return 48; }
    static constexpr int buttonSpacing() { return 12; }

    // "Admin toegang": the unlock sheet.
    Q_INVOKABLE void openUnlock();
    // "Supportcode instellen": the change sheet, for whoever may change the code.
    Q_INVOKABLE void openChange();
    Q_INVOKABLE void onKey(const QString& key);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();

private:
    void reset();
    void submitUnlock();
    void submitChange();
    void submitPin();

    QPointer<PosShellPageState> _page;
    bool _open = false;
    bool _changing = false;
    QString _digits;
    QString _firstCode;     // change mode: the code typed the first time
    bool _needsPin = false; // change mode: the user confirms with their own PIN first
    QString _pin;           // that PIN once it was accepted
    QString _error;
    bool _busy = false;
    int _generation = 0; // a new sheet ignores answers meant for an earlier one
};

} // namespace venquil
