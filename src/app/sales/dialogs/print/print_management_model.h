#pragma once

// The print management sheet: the register's recent print jobs from the session's print journal, the
// failed and waiting counts, and the reprint, remove and empty-buffer actions. The rules are the free
// functions below; PrintManagementModel applies them to the page's sales state and the signed-in user's
// device-management permission and redraws on every change, so a job that finishes printing while the
// sheet is open changes its row at once.

#include "app/sales/page/pos_page_watch.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

class PosShellPageState;
struct PosPrintJournalView;

// "Kassabon", "Rekening (tafel)", … by document type; an unknown type is shown as it is.
QString printDocumentTypeLabel(const QString& documentType);
// The stored error text as the operator reads it: the known print codes and socket errors of the printer
// transports get a Dutch text, anything else stays as stored.
QString printFriendlyError(const QString& error);
// The first 12 characters of a longer reference, else the reference.
QString printShortReference(const QString& reference);

struct PrintJournalCounts {
    int failed = 0;
    int waiting = 0; // "pending" only; "printing" counts in neither

    bool operator==(const PrintJournalCounts&) const = default;
};
PrintJournalCounts printJournalCounts(const QList<PosPrintJournalView>& rows);
// "2 mislukt · 3 wachtend", each part only above 0; empty when both are 0.
QString printCountLine(const PrintJournalCounts& counts);
// Every row with `showAll`, else the failed and pending ones.
QList<PosPrintJournalView> printShownRows(const QList<PosPrintJournalView>& rows, bool showAll);

class PrintManagementModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool toonAlles READ toonAlles WRITE setToonAlles NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    Q_PROPERTY(bool canManageDevices READ canManageDevices NOTIFY changed)
    // "Buffer legen" is offered: the permission and at least one failed or waiting job.
    Q_PROPERTY(bool showBufferClear READ showBufferClear NOTIFY changed)
    Q_PROPERTY(QString bufferClearLabel READ bufferClearLabel CONSTANT)
    Q_PROPERTY(QString deleteTooltip READ deleteTooltip CONSTANT)
    // The glyphs of the buttons and of the empty list: printIcon, deleteIcon, bufferClearIcon, emptyIcon.
    Q_PROPERTY(QVariantMap icons READ icons CONSTANT)
    // "Toon openstaand" while every row is shown, else "Toon alles".
    Q_PROPERTY(QString toggleLabel READ toggleLabel NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // One map per shown row: documentId, typeLabel, detailText, errorText, statusIcon, statusTone ("error",
    // "tertiary", "primary"), showPrint, printTooltip, printKey, deleteKey.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY changed)

public:
    explicit PrintManagementModel(QObject* parent = nullptr);

    QObject* pageObject() const;
    void setPage(QObject* page);

    bool toonAlles() const { return _toonAlles; }
    void setToonAlles(bool on);
    static QString title() { return QStringLiteral("Afdrukopdrachten"); }
    QString countLine() const { return _countLine; }
    bool canManageDevices() const { return _canManageDevices; }
    bool showBufferClear() const { return _showBufferClear; }
    static QString bufferClearLabel() { return QStringLiteral("Buffer legen"); }
    static QString deleteTooltip() { return QStringLiteral("Verwijderen uit lijst"); }
    static QVariantMap icons();
    QString toggleLabel() const;
    QString emptyText() const;
    bool busy() const { return _busy; }
    const QVariantList& rows() const { return _rows; }
    int rowCount() const { return int(_rows.size()); }

    Q_INVOKABLE void toggleToonAlles() { setToonAlles(!_toonAlles); }
    // The row buttons and "Buffer legen" (which asks first); nothing while the state is busy.
    Q_INVOKABLE void reprint(const QString& documentId);
    Q_INVOKABLE void remove(const QString& documentId);
    Q_INVOKABLE void clearBuffer();

Q_SIGNALS:
    void pageChanged();
    void changed();

private:
    void rebuild();

    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
    bool _toonAlles = false;
    QString _countLine;
    bool _canManageDevices = false;
    bool _showBufferClear = false;
    bool _busy = false;
    QVariantList _rows;
};

} // namespace venquil
