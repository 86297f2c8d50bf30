/*
 * Drives a product import in four steps: choose a CSV file, link its columns, check the rows,
 * import them. Three coroutines fill _rijen, _gecontroleerd and _resultaat in turn, and step()
 * derives the current step from which of these are set. _working covers reading and checking,
 * _bezig covers the import itself, and _generation lets restart() disown a read or check that is
 * still under way. The table model reads the checked rows through a pointer into _gecontroleerd,
 * so both have to be changed together.
 */
#include "app/backoffice/products/screens/import_products_tab_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/article_management_controller.h"
#include "app/backoffice/products/screens/csv_file_chooser.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "services/backoffice/article_management_service.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QLocale>

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace venquil {

QString importFolderKey() {
    return QStringLiteral("product_import.last_folder");
}

// The overwrite choice changes the text of existing rows only. A faulty row shows its own message
// when it has one.
QString importRowStatusText(const ProductImportRow& row, bool overwrite) {
    switch (row.rijStatus) {
    case ImportRowStatus::nieuw:
        return QStringLiteral("Nieuw");
    case ImportRowStatus::bestaatAl:
        return overwrite ? QStringLiteral("Wordt overschreven") : QStringLiteral("Overgeslagen (bestaat al)");
    case ImportRowStatus::dubbelInBestand:
        return QStringLiteral("Dubbel in bestand");
    case ImportRowStatus::fout:
        return row.melding.value_or(QStringLiteral("Fout"));
    }
    return QString();
}

QString importRowStatusTone(const ProductImportRow& row) {
    switch (row.rijStatus) {
    case ImportRowStatus::nieuw:
        return QStringLiteral("normal");
    case ImportRowStatus::bestaatAl:
        return QStringLiteral("amber");
    case ImportRowStatus::dubbelInBestand:
    case ImportRowStatus::fout:
        return QStringLiteral("error");
    }
    return QStringLiteral("normal");
}

QString importPriceText(qint64 cents) {
    // Subtracting in unsigned arithmetic also gives the right magnitude for the lowest qint64,
    // whose negation does not fit in the signed type. The sign is written separately, because -5
    // cents has 0 whole euros and would lose it: -5 becomes "-0.05" and -1205 becomes "-12.05".
    const quint64 magnitude = cents < 0 ? 0ULL - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
           QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString importResultLine(const ImportProductsResult& result) {
    return QStringLiteral("%1 nieuw aangemaakt, %2 bijgewerkt.")
        .arg(result.createdCount)
        .arg(result.updatedCount);
}

// The Dutch locale groups thousands with a dot, so 1500 is shown as "1.500".
QString importProgressText(int done, int total) {
    const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    return QStringLiteral("Importeren\u2026 %1 van %2").arg(dutch.toString(done), dutch.toString(total));
}

// --- the table of step 3 ---

void ImportCheckRowsModel::reset(const std::vector<ProductImportRow>* rows, bool overwrite) {
    // The model keeps the pointer and copies no rows. The vector has to stay alive and unchanged
    // in size until the next reset, and a null pointer stands for an empty table.
    beginResetModel();
    _rows = rows;
    _overwrite = overwrite;
    endResetModel();
}

void ImportCheckRowsModel::setOverwrite(bool overwrite) {
    if (overwrite == _overwrite)
        return;
    _overwrite = overwrite;
    // The status text is the one role that depends on the overwrite choice, so the other columns
    // need no refresh. An empty table is skipped because it has no first and last row to name.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {StatusRole});
}

int ImportCheckRowsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent gives 0, since this is a flat list whose rows have no children.
    return parent.isValid() || !_rows ? 0 : static_cast<int>(_rows->size());
}

QVariant ImportCheckRowsModel::data(const QModelIndex& index, int role) const {
    // The row is checked before the vector is indexed, since an invalid QModelIndex carries row
    // -1.
    if (!_rows || index.row() < 0 || index.row() >= rowCount())
        return {};
    const ProductImportRow& row = (*_rows)[static_cast<std::size_t>(index.row())];
    const QString none = QStringLiteral("-");
    switch (role) {
    case RijRole:
        return QString::number(row.rijNummer);
    case NaamRole:
        return row.artikelNaam.value_or(none);
    case OmzetgroepRole:
        return row.omzetgroepNaam.value_or(none);
    case BtwRole:
        return row.btwNaam.value_or(none);
    case PrijsRole:
        return row.prijsCents ? importPriceText(*row.prijsCents) : none;
    case StatusRole:
        return importRowStatusText(row, _overwrite);
    case ToneRole:
        return importRowStatusTone(row);
    default:
        return {};
    }
}

QHash<int, QByteArray> ImportCheckRowsModel::roleNames() const {
    return {{RijRole, "rij"},  {NaamRole, "naam"},   {OmzetgroepRole, "omzetgroep"},
            {BtwRole, "btw"},  {PrijsRole, "prijs"}, {StatusRole, "status"},
            {ToneRole, "tone"}};
}

// --- the tab ---

ImportProductsTabModel::ImportProductsTabModel(QObject* parent)
    : QObject(parent), _qmlChooser(new QmlCsvFileChooser(this)), _rowsModel(new ImportCheckRowsModel(this)) {
    // The aliasing constructor with an empty owner gives a shared_ptr that points at the chooser
    // without owning it. The chooser is a child of this object and is deleted by it; an owning
    // pointer would delete it a second time.
    _chooser = std::shared_ptr<CsvFileChooser>(std::shared_ptr<CsvFileChooser>(), _qmlChooser);
}

ImportProductsTabModel::~ImportProductsTabModel() = default;

void ImportProductsTabModel::setContext(VenquilBackofficeContext* context) {
    if (context == _context)
        return;
    _context = context;
    Q_EMIT changed();
}

QObject* ImportProductsTabModel::chooserObject() const {
    return _qmlChooser;
}

QString ImportProductsTabModel::title() {
    return QStringLiteral("Artikelen importeren");
}

QString ImportProductsTabModel::hint() {
    return QStringLiteral(
        "Kies een CSV-bestand, koppel de kolommen aan naam, barcode, omzetgroep, prijs en BTW, "
        "controleer het resultaat en importeer.");
}

// Tested from the last result back to the first, because earlier results stay set: at step 4
// _rijen and _gecontroleerd are still filled. Resetting all three leads back to step 1.
int ImportProductsTabModel::step() const {
    if (_resultaat)
        return 4;
    if (_gecontroleerd)
        return 3;
    if (_rijen)
        return 2;
    return 1;
}

QString ImportProductsTabModel::fileLine() const {
    if (!_rijen)
        return QString();
    // The header is one of the rows, so it is subtracted: a file of 11 lines read as rows shows
    // 10.
    return QStringLiteral("Bestand: %1 (%2 rijen, gescheiden door %3)")
        .arg(_bestandsnaam)
        .arg(_rijen->rows.size() - 1)
        .arg(importSeparatorName(_rijen->separator));
}

QVariantList ImportProductsTabModel::fields() const {
    QVariantList out;
    if (!_rijen)
        return out;
    const QStringList& header = _rijen->rows.front();
    // The empty value stands for no link and takes index 0, which moves each header cell up by
    // one.
    QVariantList choices{QVariantMap{{"value", QString()}, {"label", QStringLiteral("— geen —")}}};
    for (const QString& cell : header)
        choices.append(QVariantMap{{"value", cell}, {"label", cell}});
    for (std::size_t f = 0; f < kImportTargetFields.size(); ++f) {
        const std::optional<QString>& linked = _koppeling[f];
        // A field linked to the second header cell has at = 1 and currentIndex 2. A field without
        // a link, or linked to a name the header lacks, shows index 0. When two columns carry the
        // same name, the first is shown.
        const qsizetype at = linked ? header.indexOf(*linked) : -1;
        out.append(QVariantMap{{"key", importTargetFieldKey(kImportTargetFields[f])},
                               {"label", importTargetFieldLabel(kImportTargetFields[f])},
                               {"choices", choices},
                               {"currentIndex", at >= 0 ? static_cast<int>(at) + 1 : 0}});
    }
    return out;
}

// False while a read or check runs, which also keeps gaNaarControleren from starting a second
// check beside the first.
bool ImportProductsTabModel::canCheck() const {
    return _rijen && !_working && requiredImportFieldsMapped(_koppeling);
}

// Before the check there is nothing to count and the result is 0, so showOverwrite stays false
// until then.
int ImportProductsTabModel::countOf(ImportRowStatus status) const {
    if (!_gecontroleerd)
        return 0;
    return static_cast<int>(
        std::count_if(_gecontroleerd->begin(), _gecontroleerd->end(),
                      [status](const ProductImportRow& row) { return row.rijStatus == status; }));
}

QVariantList ImportProductsTabModel::counts() const {
    auto entry = [this](const char* key, const char* label, ImportRowStatus status) {
        return QVariantMap{
            {"key", QString::fromUtf8(key)}, {"label", QString::fromUtf8(label)}, {"count", countOf(status)}};
    };
    return {entry("nieuw", "Nieuw: ", ImportRowStatus::nieuw),
            entry("bestaat-al", "Bestaat al: ", ImportRowStatus::bestaatAl),
            entry("dubbel", "Dubbel in bestand (geweigerd): ", ImportRowStatus::dubbelInBestand),
            entry("fout", "Fout (geweigerd): ", ImportRowStatus::fout)};
}

bool ImportProductsTabModel::showOverwrite() const {
    return countOf(ImportRowStatus::bestaatAl) > 0;
}

void ImportProductsTabModel::setOverwrite(bool on) {
    // Refused during the import, because the inputs were already built with the old choice and the
    // table would then show something else than what is being imported.
    if (on == _overschrijven || _bezig)
        return;
    _overschrijven = on;
    _rowsModel->setOverwrite(on);
    Q_EMIT changed();
}

QString ImportProductsTabModel::overwriteExplanation() const {
    return QStringLiteral(
               "Staat dit uit, dan worden de %1 rij(en) die al bestaan (zelfde barcode/recordnummer) "
               "overgeslagen in plaats van bijgewerkt.")
        .arg(countOf(ImportRowStatus::bestaatAl));
}

QString ImportProductsTabModel::importLabel() const {
    // Counts what would be imported under the present overwrite choice, so the number on the
    // button moves when the choice changes.
    const std::size_t count =
        _gecontroleerd ? productImportSelection(*_gecontroleerd, _overschrijven).size() : 0;
    return QStringLiteral("Importeer %1 artikel(en)").arg(count);
}

bool ImportProductsTabModel::importEnabled() const {
    return _gecontroleerd && !_bezig && !productImportSelection(*_gecontroleerd, _overschrijven).empty();
}

QString ImportProductsTabModel::progressText() const {
    return _bezig ? importProgressText(_importedRows, _importRows) : QString();
}

double ImportProductsTabModel::progressValue() const {
    // The total is tested first, so an import of zero rows does not divide by zero.
    return _bezig && _importRows > 0 ? static_cast<double>(_importedRows) / _importRows : 0.0;
}

// True only for a finished import that created, updated and refused nothing; before the result is
// there it is false.
bool ImportProductsTabModel::resultEmpty() const {
    return _resultaat && _resultaat->createdCount == 0 && _resultaat->updatedCount == 0 &&
           _resultaat->failures.isEmpty();
}

QString ImportProductsTabModel::resultLine() const {
    return _resultaat ? importResultLine(*_resultaat) : QString();
}

QString ImportProductsTabModel::failureHeader() const {
    if (!_resultaat || _resultaat->failures.isEmpty())
        return QString();
    return QStringLiteral("%1 mislukt:").arg(_resultaat->failures.size());
}

QStringList ImportProductsTabModel::failureLines() const {
    QStringList lines;
    if (_resultaat)
        for (const QString& failure : _resultaat->failures)
            lines.append(QStringLiteral("• ") + failure);
    return lines;
}

void ImportProductsTabModel::setMapping(const QString& fieldKey, const QString& header) {
    for (std::size_t f = 0; f < kImportTargetFields.size(); ++f)
        if (importTargetFieldKey(kImportTargetFields[f]) == fieldKey) {
            // An empty header is the value of the "geen" choice and removes the link. An unknown
            // field key falls through the loop, changes nothing and sends no signal.
            _koppeling[f] = header.isEmpty() ? std::nullopt : std::optional<QString>(header);
            Q_EMIT changed();
            return;
        }
}

void ImportProductsTabModel::restart() {
    // An import under way cannot be restarted, which is why importeer can do without a check of
    // _generation.
    if (_bezig)
        return;
    // A read or check still waiting compares its saved number with this one and drops its result,
    // so it cannot fill the fresh state.
    ++_generation;
    _bestandsnaam.clear();
    _rijen.reset();
    // Before _gecontroleerd is cleared, because the table model points at the vector inside it and
    // would otherwise be left with rows that no longer exist.
    _rowsModel->reset(nullptr, false);
    _gecontroleerd.reset();
    _resultaat.reset();
    _fout.reset();
    _overschrijven = false;
    _working = false;
    _koppeling = ProductImportMapping();
    Q_EMIT changed();
}

QCoro::Task<void> ImportProductsTabModel::kiesBestand() {
    if (_working || _bezig)
        co_return;
    // The object can be destroyed while the coroutine waits; the QPointer then becomes null, which
    // is tested before members are used for the result.
    const QPointer<ImportProductsTabModel> self(this);
    _fout.reset();
    Q_EMIT changed();
    PosShellSession* session = _context ? _context->session() : nullptr;
    AppDatabase* database = session ? &session->dependencies().database : nullptr;
    // The folder memory is a convenience: a database that cannot give it, or keep it, never stops the choice.
    std::optional<QString> lastFolder;
    if (database) {
        auto loading = asOutcome(database->run(
            [](AppDatabase& d) { return PosLocalKvRepository(d).getString(importFolderKey()); }));
        const TaskOutcome<std::optional<QString>> loaded = co_await guard(this, loading);
        if (loaded)
            lastFolder = loaded.value();
    }
    const std::shared_ptr<CsvFileChooser> chooser = _chooser;
    auto asking = chooser->chooseCsvFile(lastFolder.value_or(QString()));
    const std::optional<ChosenCsvFile> chosen = co_await guard(this, asking);
    // No chosen file means the choice was cancelled; the tab stays as it was, apart from the
    // cleared error.
    if (!self || !chosen)
        co_return;
    // The folder is kept for the next choice, also after a restart.
    if (database && !chosen->folder.isEmpty() && chosen->folder != lastFolder) {
        // The lambda gets its own copy of the folder, so it does not depend on chosen. On a first
        // choice lastFolder is empty, which differs from each real folder, so that one is stored
        // too.
        const QString folder = chosen->folder;
        auto saving = asOutcome(database->run(
            [folder](AppDatabase& d) { PosLocalKvRepository(d).setString(importFolderKey(), folder); }));
        const TaskOutcome<void> saved = co_await guard(this, saving);
        if (!saved)
            PilotDiag::log(QStringLiteral("import"),
                           QStringLiteral("map van het importbestand niet bewaard: ") + saved.errorMessage());
    }
    // _working is not yet set while the chooser is open, so another choice may have loaded its
    // rows in the meantime. The step is then past 1 and this file is dropped.
    if (step() != 1)
        co_return;
    // Taken just before the read, so a restart from here on makes the numbers differ.
    const quint64 generation = _generation;
    _working = true;
    Q_EMIT changed();
    const std::optional<QByteArray> content = chosen->content;
    // The file is parsed on a thread of the pool, which keeps the interface responsive. The lambda
    // holds a copy of the content and touches no member of this object.
    auto reading = QtConcurrent::run([content] { return readProductImportFile(content); });
    const ProductImportRead read = co_await guard(this, reading);
    // After a restart _working is left alone here: restart() already cleared it, and it may by now
    // belong to a newer read.
    if (!self || generation != _generation)
        co_return;
    _working = false;
    if (read.error) {
        _fout = read.error;
    } else {
        _bestandsnaam = chosen->name;
        _rijen = read.file;
        // The first row is taken as the header and gives a first proposal for the links, which
        // setMapping can change. This, fields() and fileLine() count on a successful read having
        // at least that one row.
        _koppeling = guessProductImportMapping(_rijen->rows.front());
    }
    Q_EMIT changed();
}

QCoro::Task<void> ImportProductsTabModel::gaNaarControleren() {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!canCheck() || !session)
        co_return;
    const QPointer<ImportProductsTabModel> self(this);
    // Remembered with the same purpose as in kiesBestand: a restart during the check makes this
    // result worthless.
    const quint64 generation = _generation;
    _working = true;
    _fout.reset();
    Q_EMIT changed();
    auto checking = asOutcome(session->articleManagement().checkProductImport(*_rijen, _koppeling));
    TaskOutcome<std::vector<ProductImportRow>> checked = co_await guard(this, checking);
    if (!self || generation != _generation)
        co_return;
    _working = false;
    if (!checked) {
        // _gecontroleerd is left untouched, so a failed first check stays at step 2 with the links
        // intact and can be tried again.
        _fout = QStringLiteral("Controleren mislukt: ") + checked.errorMessage();
    } else {
        _gecontroleerd = std::move(checked).value();
        // The pointer is handed over after the assignment, so the table resets onto the new rows.
        // It refers to the vector inside the member, not to the local result, and so stays valid
        // after the coroutine ends.
        _rowsModel->reset(&*_gecontroleerd, _overschrijven);
    }
    Q_EMIT changed();
}

QCoro::Task<void> ImportProductsTabModel::importeer() {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!importEnabled() || !session)
        co_return;
    const QPointer<ImportProductsTabModel> self(this);
    // Built before the first wait, with the overwrite choice of this moment; _bezig then blocks
    // both setOverwrite and restart until the result is in.
    std::vector<ProductEditInput> inputs = productImportInputs(*_gecontroleerd, _overschrijven);
    _bezig = true;
    _importedRows = 0;
    // Read before inputs is moved into the call below. It gives the progress bar a total before
    // the first report arrives.
    _importRows = static_cast<int>(inputs.size());
    Q_EMIT changed();
    // The progress callback holds the QPointer and not this, because a report may still come after
    // the tab has been destroyed. Each report replaces both numbers, so the total follows what the
    // controller gives.
    auto importing =
        session->articleManagementController().importProducts(std::move(inputs), [self](int done, int total) {
            if (!self)
                return;
            self->_importedRows = done;
            self->_importRows = total;
            Q_EMIT self->changed();
        });
    const ImportProductsResult result = co_await guard(this, importing);
    if (!self)
        co_return;
    _bezig = false;
    // Setting the result moves step() to 4. Rows that failed are part of it and are shown by
    // failureLines, so a partly failed import ends here as well.
    _resultaat = result;
    Q_EMIT changed();
}

} // namespace venquil
