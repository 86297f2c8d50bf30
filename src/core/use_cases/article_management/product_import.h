#pragma once

// The product import of the article management page: reading a CSV file into rows, guessing which column
// feeds which article field, checking every data row against the location's live revenue groups and VAT
// rates and its existing articles, and turning the accepted rows into product saves. Pure functions, but
// for loadProductImportReference, which reads the database (call inside a database job).

#include "core/use_cases/article_management/article_edit_inputs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace venquil {

class AppDatabase;

// The article fields a column can feed, in the order of the mapping step.
enum class ImportTargetField { naam, barcode, recordnummer, omzetgroep, prijs, btw };
inline constexpr std::array<ImportTargetField, 6> kImportTargetFields{
    ImportTargetField::naam,       ImportTargetField::barcode, ImportTargetField::recordnummer,
    ImportTargetField::omzetgroep, ImportTargetField::prijs,   ImportTargetField::btw};

QString importTargetFieldKey(ImportTargetField field);   // "naam", "barcode", ...
QString importTargetFieldLabel(ImportTargetField field); // "Artikelnaam *", "Barcode", ...
bool importTargetFieldRequired(ImportTargetField field);
// Whether the header text, lower-cased and trimmed, is one of the field's guesses.
bool matchesImportHeaderGuess(ImportTargetField field, const QString& header);

// The kept rows of a file: no blank rows, every cell trimmed (a byte-order mark and a carriage return count
// as white space); the first is the header row. `lines` holds the file line where each row starts.
struct ProductImportFile {
    std::vector<QStringList> rows;
    std::vector<int> lines;
    QChar separator = u','; // as the header line showed it: ',', ';' or a tab

    bool operator==(const ProductImportFile&) const = default;
};

struct ProductImportRead {
    std::optional<ProductImportFile> file;
    std::optional<QString> error; // set when `file` is none
};

// Decodes (UTF-8, else ISO-8859-1), reads with the separator its header line shows, drops blank rows and
// trims. No content: "Kon het bestand niet lezen."; fewer than two rows left: "Bestand heeft geen koprij of
// geen gegevensrijen.".
ProductImportRead readProductImportFile(const std::optional<QByteArray>& content);
// The separator's name for the operator: "komma", "puntkomma" or "tab".
QString importSeparatorName(QChar separator);

// For each field the header text of its linked column, or none.
using ProductImportMapping = std::array<std::optional<QString>, kImportTargetFields.size()>;

// For each field the leftmost header cell that matches its guesses.
ProductImportMapping guessProductImportMapping(const QStringList& header);
// Whether naam, omzetgroep, prijs and btw all have a column.
bool requiredImportFieldsMapped(const ProductImportMapping& mapping);

enum class ImportRowStatus { nieuw, bestaatAl, dubbelInBestand, fout };

struct ProductImportRow {
    int rijNummer = 0; // the file line where the record starts
    ImportRowStatus rijStatus = ImportRowStatus::nieuw;
    std::optional<QString> artikelNaam;
    std::optional<QString> barcodeWaarde;
    std::optional<qint64> recordNummer;
    std::optional<QString> omzetgroepId;
    std::optional<QString> omzetgroepNaam;
    std::optional<QString> btwId;
    std::optional<QString> btwNaam;
    std::optional<qint64> prijsCents;
    std::optional<QString> bestaandArtikelId;
    std::optional<QString> melding;

    bool operator==(const ProductImportRow&) const = default;
};

// What the check compares with: the location's live revenue groups and VAT rates in their list order, and
// every product of the location (live, inactive and soft-deleted) by its barcodes and record number.
struct ProductImportReference {
    struct Group {
        QString id;
        QString name;
    };
    struct Tax {
        QString id;
        QString name;
        qint64 rateBps = 0;
    };
    std::vector<Group> groups;
    std::vector<Tax> taxes;
    // Products in list order (sort order, then name): the position of the first with that code or number.
    std::vector<QString> productIds;
    std::unordered_map<QString, std::size_t> productByBarcode; // the primary barcode rows and the sku
    std::unordered_map<qint64, std::size_t> productByRecordNr; // stored record numbers of 1 or more
};

ProductImportReference loadProductImportReference(AppDatabase& database, const QString& tenantId,
                                                  const QString& locationId);

// One examined row per data row of the file, in file order.
std::vector<ProductImportRow> checkProductImport(const ProductImportFile& file,
                                                 const ProductImportMapping& mapping,
                                                 const ProductImportReference& reference);

// The rows to import: `nieuw`, and `bestaatAl` when `overwrite`, in row order.
std::vector<const ProductImportRow*> productImportSelection(const std::vector<ProductImportRow>& rows,
                                                            bool overwrite);
// The saves of the selected rows. An overwrite changes only the name, default price, revenue group, VAT
// rate and, when the row has one, the barcode; the article becomes active; the rest keeps its value.
std::vector<ProductEditInput> productImportInputs(const std::vector<ProductImportRow>& rows, bool overwrite);

} // namespace venquil
