#pragma once

// The text a form keeps for one of its tap-to-edit fields: the form owns it, the field shows it and writes
// the dialog's result into it, and the form reads it when it saves.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosTextController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit PosTextController(QObject* parent = nullptr) : QObject(parent) {}

    QString text() const { return _text; }
    void setText(const QString& text) {
        if (text == _text)
            return;
        _text = text;
        Q_EMIT textChanged();
    }

Q_SIGNALS:
    void textChanged();

private:
    QString _text;
};

} // namespace venquil
