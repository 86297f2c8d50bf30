#pragma once

// The file choice of the product import: one CSV file, handed over with its name and content. The screen's
// one is QmlCsvFileChooser over the platform file dialog; tests hand over a name and bytes of their own.

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

struct ChosenCsvFile {
    QString name;
    std::optional<QByteArray> content; // none when the file could not be read
};

class CsvFileChooser {
public:
    virtual ~CsvFileChooser() = default;
    // None when the operator cancelled.
    virtual QCoro::Task<std::optional<ChosenCsvFile>> chooseCsvFile() = 0;
};

// Asks the screen: `requested` opens the file dialog, which answers with `answer` (the file's URL, empty for
// cancel). The file is read off the UI thread. A new request answers a pending one with cancel.
class QmlCsvFileChooser : public QObject, public CsvFileChooser {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the import tab")

public:
    explicit QmlCsvFileChooser(QObject* parent = nullptr) : QObject(parent) {}

    QCoro::Task<std::optional<ChosenCsvFile>> chooseCsvFile() override;
    Q_INVOKABLE void answer(const QString& fileUrlOrPath);

Q_SIGNALS:
    void requested();
    void answered(const QString& path);
};

} // namespace venquil
