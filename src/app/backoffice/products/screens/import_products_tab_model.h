#pragma once

// View model of the "Import" tab of the article management page: a CSV file in four steps (choose the
// file, link its columns to the article fields, check every row, import the accepted ones, see the
// outcome). Reading the file and checking its rows run off the UI thread; the import goes through the
// session's ArticleManagementController. The step follows from the state: the result, else the checked
// rows, else the file's rows, else the choice.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/article_management_state.h"
#include "core/use_cases/article_management/product_import.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class CsvFileChooser;
class QmlCsvFileChooser;
class VenquilBackofficeContext;

// The key of the device value that keeps the folder of the last chosen import file.
QString importFolderKey();

// The step 3 texts of one checked row.
QString importRowStatusText(const ProductImportRow& row, bool overwrite);
// "normal", "amber" or "error".
QString importRowStatusTone(const ProductImportRow& row);
// Cents as euros with two decimals and a point ("2.50", "-0.05").
QString importPriceText(qint64 cents);
// "2 nieuw aangemaakt, 1 bijgewerkt."
QString importResultLine(const ImportProductsResult& result);
// "Importeren… 400 van 20.000" (counts with Dutch thousands separators).
QString importProgressText(int done, int total);

// The checked rows as the table of step 3 shows them.
class ImportCheckRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the import tab")

public:
    enum Role {
        RijRole = Qt::UserRole + 1,
        NaamRole,
        OmzetgroepRole,
        BtwRole,
        PrijsRole,
        StatusRole,
        ToneRole
    };

    explicit ImportCheckRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void reset(const std::vector<ProductImportRow>* rows, bool overwrite);
    void setOverwrite(bool overwrite);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const std::vector<ProductImportRow>* _rows = nullptr;
    bool _overwrite = false;
};

class ImportProductsTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")
    Q_MOC_INCLUDE("app/backoffice/products/screens/csv_file_chooser.h")

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY changed)
    Q_PROPERTY(QObject* chooser READ chooserObject CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // Reading or checking a file.
    Q_PROPERTY(bool working READ working NOTIFY changed)
    // Step 2.
    Q_PROPERTY(QString fileLine READ fileLine NOTIFY changed)
    // [{key, label, choices: [{value, label}], currentIndex}] in field order.
    Q_PROPERTY(QVariantList fields READ fields NOTIFY changed)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY changed)
    // Step 3: [{key, label, count}] of nieuw, bestaatAl, dubbelInBestand and fout.
    Q_PROPERTY(QVariantList counts READ counts NOTIFY changed)
    Q_PROPERTY(bool showOverwrite READ showOverwrite NOTIFY changed)
    Q_PROPERTY(bool overwrite READ overwrite WRITE setOverwrite NOTIFY changed)
    Q_PROPERTY(QString overwriteExplanation READ overwriteExplanation NOTIFY changed)
    Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)
    Q_PROPERTY(QString importLabel READ importLabel NOTIFY changed)
    Q_PROPERTY(bool importEnabled READ importEnabled NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // While an import runs: how far it is, as a text and as a fraction from 0 to 1.
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
    // Step 4.
    Q_PROPERTY(bool resultEmpty READ resultEmpty NOTIFY changed)
    Q_PROPERTY(QString resultLine READ resultLine NOTIFY changed)
    Q_PROPERTY(QString failureHeader READ failureHeader NOTIFY changed)
    Q_PROPERTY(QStringList failureLines READ failureLines NOTIFY changed)

public:
    explicit ImportProductsTabModel(QObject* parent = nullptr);
    ~ImportProductsTabModel() override;

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    // Replaces the file dialog (tests).
    void setChooser(std::shared_ptr<CsvFileChooser> chooser) { _chooser = std::move(chooser); }
    QObject* chooserObject() const;
    QObject* rowsObject() const { return _rowsModel; }

    static QString title();
    static QString hint();
    int step() const;
    QString error() const { return _fout.value_or(QString()); }
    bool working() const { return _working; }
    QString fileLine() const;
    QVariantList fields() const;
    bool canCheck() const;
    QVariantList counts() const;
    bool showOverwrite() const;
    bool overwrite() const { return _overschrijven; }
    void setOverwrite(bool on);
    QString overwriteExplanation() const;
    QString importLabel() const;
    bool importEnabled() const;
    bool busy() const { return _bezig; }
    QString progressText() const;
    double progressValue() const;
    bool resultEmpty() const;
    QString resultLine() const;
    QString failureHeader() const;
    QStringList failureLines() const;

    const std::optional<std::vector<ProductImportRow>>& checkedRows() const { return _gecontroleerd; }
    const ProductImportMapping& mapping() const { return _koppeling; }

    Q_INVOKABLE void chooseFile() { kiesBestand(); }
    Q_INVOKABLE void setMapping(const QString& fieldKey, const QString& header);
    Q_INVOKABLE void check() { gaNaarControleren(); }
    Q_INVOKABLE void importRows() { importeer(); }
    Q_INVOKABLE void restart();

    QCoro::Task<void> kiesBestand();
    QCoro::Task<void> gaNaarControleren();
    QCoro::Task<void> importeer();

Q_SIGNALS:
    void changed();

private:
    int countOf(ImportRowStatus status) const;

    QPointer<VenquilBackofficeContext> _context;
    QmlCsvFileChooser* _qmlChooser = nullptr;
    std::shared_ptr<CsvFileChooser> _chooser;
    ImportCheckRowsModel* _rowsModel = nullptr;
    quint64 _generation = 0; // raised by restart: a late answer of an earlier file is dropped

    QString _bestandsnaam;
    std::optional<ProductImportFile> _rijen;
    ProductImportMapping _koppeling;
    std::optional<std::vector<ProductImportRow>> _gecontroleerd;
    bool _overschrijven = false;
    bool _bezig = false;
    int _importedRows = 0; // of the running import
    int _importRows = 0;
    bool _working = false;
    std::optional<QString> _fout;
    std::optional<ImportProductsResult> _resultaat;
};

} // namespace venquil
