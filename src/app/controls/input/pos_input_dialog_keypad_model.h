#pragma once

// The state of one open numeric, price or weight dialog: the typed text, what the display box shows, whether
// the confirm button may be pressed, and the dialog's measures. The dialog's QML binds to it; the result goes
// out once through finished().

#include "pos_input_dialogs.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosKeypadInputModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString keyPrefix READ keyPrefix NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString helperText READ helperText NOTIFY changed)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY changed)
    Q_PROPERTY(bool telephoneOrder READ telephoneOrder NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString displayText READ displayText NOTIFY changed)
    Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY changed)
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY changed)
    Q_PROPERTY(double screenHeight READ screenHeight WRITE setScreenHeight NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(double dialogWidth READ dialogWidth NOTIFY changed)
    Q_PROPERTY(double insetHorizontal READ insetHorizontal NOTIFY changed)
    Q_PROPERTY(double insetVertical READ insetVertical NOTIFY changed)
    // The height the rest of the dialog takes (set by the dialog), and what is left for the pad within it.
    Q_PROPERTY(double otherContentHeight READ otherContentHeight WRITE setOtherContentHeight NOTIFY changed)
    Q_PROPERTY(double padHeight READ padHeight NOTIFY changed)

public:
    explicit PosKeypadInputModel(QObject* parent = nullptr);

    // Starts an entry of this kind with the options of its dialog (see PosInputDialogs).
    void begin(PosKeypadEntryKind kind, const QVariantMap& options);

    QString kind() const;
    QString keyPrefix() const;
    QString title() const { return _title; }
    QString helperText() const { return _helperText; }
    QString confirmLabel() const { return _confirmLabel; }
    bool telephoneOrder() const { return _telephoneOrder; }
    QString text() const { return _text; }
    qsizetype maxLength() const { return _maxLength; }
    // The typed text as cents (price) or grams (weight).
    qint64 value() const { return posParseCentInput(_text); }
    QString displayText() const;
    bool confirmEnabled() const;

    double screenWidth() const { return _screen.width(); }
    void setScreenWidth(double width);
    double screenHeight() const { return _screen.height(); }
    void setScreenHeight(double height);
    PosInputDialogLayout layout() const { return posKeypadDialogLayout(_screen); }
    bool compact() const { return layout().compact; }
    double dialogWidth() const { return layout().width; }
    double insetHorizontal() const { return layout().insetHorizontal; }
    double insetVertical() const { return layout().insetVertical; }
    double otherContentHeight() const { return _otherContentHeight; }
    void setOtherContentHeight(double height);
    double padHeight() const { return posInputDialogPadHeight(layout(), _screen, _otherContentHeight); }

    // A key of the keypad ("0"-"9", "CLEAR", "BACKSPACE").
    Q_INVOKABLE void press(const QString& key);
    // Ends the entry with its value (the digit text, the cents, the grams) while confirming is allowed.
    Q_INVOKABLE void confirm();
    // Ends the entry without a value.
    Q_INVOKABLE void cancel();
    bool isFinished() const { return _finished; }

Q_SIGNALS:
    void changed();
    // Once per entry: the value, or an invalid QVariant when cancelled.
    void finished(const QVariant& value);

private:
    PosKeypadEntryKind _kind = PosKeypadEntryKind::numeric;
    QString _title;
    QString _helperText;
    QString _suffix;
    QString _confirmLabel = QStringLiteral("OK");
    bool _telephoneOrder = false;
    bool _allowZero = false;
    qsizetype _maxLength = 6;
    QString _text;
    QSizeF _screen{1280, 720};
    double _otherContentHeight = 0;
    bool _finished = false;
    // The dialog opened on a value (an amount, a prefilled number): the first digit replaces it, any other
    // key edits it.
    bool _replaceOnDigit = false;
};

} // namespace venquil
