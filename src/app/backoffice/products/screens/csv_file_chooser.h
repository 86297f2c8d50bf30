#pragma once

// The file choice of the product import: one CSV file, handed over with its name, its folder and its content.
// The screen's one is QmlCsvFileChooser over the platform file dialog; tests hand over a name and bytes of
// their own.

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

struct ChosenCsvFile {
    QString name;
    std::optional<QByteArray> content; // none when the file could not be read
    QString folder;                    // the file's folder as a local path; empty when not known
};

class CsvFileChooser {
public:
    virtual ~CsvFileChooser() = default;
    // None when the operator cancelled. The choice opens in `startFolder` (a local path) when it is given.
    virtual QCoro::Task<std::optional<ChosenCsvFile>> chooseCsvFile(QString startFolder) = 0;
};

// Asks the screen: `requested` opens the file dialog in `folder`, which answers with `answer` (the file's
// URL, empty for cancel). The file is read off the UI thread. A new request answers a pending one with
// cancel, and so does the end of the dialog (`dialog`, set by the screen) or of the chooser itself: a wait
// never outlives the page.
class QmlCsvFileChooser : public QObject, public CsvFileChooser {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the import tab")
    // The folder the dialog opens in, as a file URL; empty for the dialog's own choice.
    Q_PROPERTY(QUrl folder READ folder NOTIFY folderChanged)
    // The dialog that answers; when it goes, a pending choice ends without a file.
    Q_PROPERTY(QObject* dialog READ dialog WRITE setDialog NOTIFY dialogChanged)

public:
    explicit QmlCsvFileChooser(QObject* parent = nullptr) : QObject(parent) {}

    QCoro::Task<std::optional<ChosenCsvFile>> chooseCsvFile(QString startFolder) override;
    Q_INVOKABLE void answer(const QString& fileUrlOrPath);
    QUrl folder() const { return _folder; }
    QObject* dialog() const { return _dialog; }
    void setDialog(QObject* dialog);

Q_SIGNALS:
    void requested();
    void answered(const QString& path);
    void folderChanged();
    void dialogChanged();

private:
    QUrl _folder;
    QPointer<QObject> _dialog;
    QMetaObject::Connection _dialogGone;
};

} // namespace venquil
