#pragma once

// Choosing one image file for a back-office panel. The screen's file dialog answers through
// `QmlFilePicker`; tests put a picker of their own in its place.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The chosen file's local path; none when the operator cancelled.
    virtual QCoro::Task<std::optional<QString>> pickImageFile() = 0;
};

// Asks the screen: `requested` opens the platform file dialog, which answers with `answer` (an empty path
// for cancel). A new request answers a pending one with cancel.
class QmlFilePicker : public QObject, public FilePicker {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a panel")

public:
    explicit QmlFilePicker(QObject* parent = nullptr) : QObject(parent) {}

    QCoro::Task<std::optional<QString>> pickImageFile() override;
    // A file URL or a local path; empty for cancel.
    Q_INVOKABLE void answer(const QString& fileUrlOrPath);

Q_SIGNALS:
    void requested();
    void answered(const QString& path);
};

} // namespace venquil
