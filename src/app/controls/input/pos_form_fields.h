#pragma once

// The tap-to-edit form fields (text, euro amount, whole number): none can be typed into; a tap opens the
// matching input dialog and writes its result into the form's text controller. A filled field can also be
// emptied with its clear button. PosFormFieldModel holds the rules the three fields' QML binds to.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace venquil {

// The price field's text of an amount: "" below 1 cent, else "12,50" (no currency sign or thousands
// separator).
QString posCentsToEuroText(qint64 cents);
// The cents of a price field's text, read exactly (centsFromDecimalText: a comma or a point, halves away from
// zero); an empty text or one that is not a number ("1.234,56" included) gives 0.
qint64 posEuroTextToCents(const QString& text);

enum class PosFormFieldKind { text, price, integer };

class PosFormFieldModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // "text", "price" or "int".
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    // Any object with a `text` property (a PosTextController, a TextField).
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY changed)
    Q_PROPERTY(bool obscure READ obscure WRITE setObscure NOTIFY changed)
    Q_PROPERTY(bool allowZero READ allowZero WRITE setAllowZero NOTIFY changed)
    Q_PROPERTY(bool clearable READ clearable WRITE setClearable NOTIFY changed)
    Q_PROPERTY(QString suffix READ suffix WRITE setSuffix NOTIFY changed)
    // Digits a number field takes; 0: 12 for an obscured (PIN) field, else the dialog's 6.
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY changed)

    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool interactive READ interactive NOTIFY changed)
    Q_PROPERTY(bool labelFloating READ labelFloating NOTIFY changed)
    Q_PROPERTY(QString prefixText READ prefixText NOTIFY changed)
    Q_PROPERTY(QString displayText READ displayText NOTIFY changed)
    Q_PROPERTY(QString suffixText READ suffixText NOTIFY changed)
    // "keyboard", "dialpad", or "" when the field does not react to taps.
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(bool showClear READ showClear NOTIFY changed)
    Q_PROPERTY(int fieldHeight READ fieldHeight CONSTANT)
    Q_PROPERTY(int iconSize READ iconSize CONSTANT)

public:
    explicit PosFormFieldModel(QObject* parent = nullptr);

    QString kind() const;
    PosFormFieldKind fieldKind() const { return _kind; }
    void setKind(const QString& kind);
    QObject* controller() const { return _controller; }
    void setController(QObject* controller);
    bool enabled() const { return _enabled; }
    void setEnabled(bool on);
    bool readOnly() const { return _readOnly; }
    void setReadOnly(bool on);
    bool obscure() const { return _obscure; }
    void setObscure(bool on);
    bool allowZero() const { return _allowZero; }
    void setAllowZero(bool on);
    bool clearable() const { return _clearable; }
    void setClearable(bool on);
    QString suffix() const { return _suffix; }
    void setSuffix(const QString& suffix);
    int maxLength() const { return _maxLength; }
    void setMaxLength(int length);

    QString text() const;
    bool interactive() const;
    bool labelFloating() const { return !text().isEmpty(); }
    QString prefixText() const;
    QString displayText() const;
    QString suffixText() const;
    QString icon() const;
    bool showClear() const;
    int fieldHeight() const { return 56; }
    int iconSize() const { return 18; }

    // The tap: opens the field's input dialog over `context`; its result goes into the controller and out
    // through edited(). Nothing happens on a field that is not interactive.
    Q_INVOKABLE void open(QObject* context);
    // Empties the value (a text field cannot be emptied through its dialog).
    Q_INVOKABLE void clear();
    // Writes a dialog's result as the field does (the value, or an invalid QVariant for a cancel).
    void applyResult(const QVariant& value);

Q_SIGNALS:
    void changed();
    // The new text, after the controller took it.
    void edited(const QString& text);

private Q_SLOTS:
    void controllerTextChanged();

private:
    void setText(const QString& text);

    PosFormFieldKind _kind = PosFormFieldKind::text;
    QPointer<QObject> _controller;
    bool _enabled = true;
    bool _readOnly = false;
    bool _obscure = false;
    bool _allowZero = false;
    bool _clearable = true;
    QString _suffix;
    int _maxLength = 0;
};

} // namespace venquil
