#pragma once

// The text dialog's settings and measures; the entered text itself lives in the dialog's field, which the
// on-screen keyboard edits. The result goes out once through finished().

#include "pos_input_dialogs.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosTextInputModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString initialValue READ initialValue NOTIFY changed)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY changed)
    // A secret (a till's socket code): the field shows one dot per character while it is typed.
    Q_PROPERTY(bool obscure READ obscure NOTIFY changed)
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
    explicit PosTextInputModel(QObject* parent = nullptr);

    // title, hint, initialValue (""), confirmLabel ("OK"), obscure (false).
    void begin(const QVariantMap& options);

    QString title() const { return _title; }
    QString hint() const { return _hint; }
    QString initialValue() const { return _initialValue; }
    QString confirmLabel() const { return _confirmLabel; }
    bool obscure() const { return _obscure; }

    double screenWidth() const { return _screen.width(); }
    void setScreenWidth(double width);
    double screenHeight() const { return _screen.height(); }
    void setScreenHeight(double height);
    PosInputDialogLayout layout() const { return posTextDialogLayout(_screen); }
    bool compact() const { return layout().compact; }
    double dialogWidth() const { return layout().width; }
    double insetHorizontal() const { return layout().insetHorizontal; }
    double insetVertical() const { return layout().insetVertical; }
    double otherContentHeight() const { return _otherContentHeight; }
    void setOtherContentHeight(double height);
    double padHeight() const { return posInputDialogPadHeight(layout(), _screen, _otherContentHeight); }

    // Ends the entry with the trimmed text, or without a value when that is empty.
    Q_INVOKABLE void confirm(const QString& text);
    Q_INVOKABLE void cancel();
    bool isFinished() const { return _finished; }

Q_SIGNALS:
    void changed();
    void finished(const QVariant& value);

private:
    QString _title;
    QString _hint;
    QString _initialValue;
    QString _confirmLabel = QStringLiteral("OK");
    bool _obscure = false;
    QSizeF _screen{1280, 720};
    double _otherContentHeight = 0;
    bool _finished = false;
};

} // namespace venquil
