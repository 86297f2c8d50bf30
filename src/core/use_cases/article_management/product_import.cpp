/*
 * Turns a CSV file of products into edit inputs, in steps that the caller runs in order. Reading
 * cuts the text into trimmed rows with their line numbers, a mapping links header texts to target
 * fields, and the reference load fetches the groups, taxes and products to compare with. The check
 * then gives each data row a status with either a message or the resolved ids, and the last step
 * turns the usable rows into inputs. The database is only read here. Arrays indexed by field rely
 * on kImportTargetFields standing in the order of the enum values.
 */
#include "core/use_cases/article_management/product_import.h"

#include "core/database/app_database.h"
#include "core/domain/csv_records.h"
#include "core/domain/decimal_text.h"

#include <QSet>

#include <algorithm>

namespace venquil {

namespace {

// Qt does not count the byte order mark U+FEFF as a space, so it is named here; left in place, it
// would cling to the first header cell and "naam" would not be recognised.
bool isImportBlank(QChar c) {
    return c.isSpace() || c == QChar(0xFEFF);
}

// Narrows the text from both ends: for "  ab " start becomes 2 and end 4, so mid takes two
// characters. A cell of blanks alone ends with start equal to end and comes back empty.
QString trimImportCell(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isImportBlank(text[start]))
        ++start;
    while (end > start && isImportBlank(text[end - 1]))
        --end;
    return start == 0 && end == text.size() ? text : text.mid(start, end - start);
}

// The lists must stand in the order of the enum values, since the field itself is the index. Keep
// the texts lowercase: the header is lowered before the comparison, so a capital here would never
// match.
const QStringList& importHeaderGuesses(ImportTargetField field) {
    static const std::array<QStringList, kImportTargetFields.size()> guesses{
        QStringList{QStringLiteral("naam"), QStringLiteral("artikelnaam"), QStringLiteral("name")},
        QStringList{QStringLiteral("barcode"), QStringLiteral("ean")},
        QStringList{QStringLiteral("recordnummer"), QStringLiteral("recordnr"), QStringLiteral("record_nr")},
        QStringList{QStringLiteral("omzetgroep"), QStringLiteral("groep"), QStringLiteral("revenuegroup")},
        QStringList{QStringLiteral("prijs"), QStringLiteral("price")},
        QStringList{QStringLiteral("btw"), QStringLiteral("tax"), QStringLiteral("vat")}};
    return guesses[static_cast<std::size_t>(field)];
}

// A number as the check reads it: commas become points, then the exact decimal reader at two decimals.
std::optional<qint64> importHundredths(QString text) {
    // "12,50" gives 1250. A percentage read at this scale is in basis points, so "21" gives 2100.
    text.replace(u',', u'.');
    return scaledDecimalFromText(text, 2);
}

QString quotedImportCell(const char* what, const QString& cell, const char* tail) {
    return QString::fromUtf8(what) + QStringLiteral(" \"") + cell + QStringLiteral("\" ") +
           QString::fromUtf8(tail);
}

} // namespace

QString importTargetFieldKey(ImportTargetField field) {
    switch (field) {
    case ImportTargetField::naam:
        return QStringLiteral("naam");
    case ImportTargetField::barcode:
        return QStringLiteral("barcode");
    case ImportTargetField::recordnummer:
        return QStringLiteral("recordnummer");
    case ImportTargetField::omzetgroep:
        return QStringLiteral("omzetgroep");
    case ImportTargetField::prijs:
        return QStringLiteral("prijs");
    case ImportTargetField::btw:
        return QStringLiteral("btw");
    }
    return QString();
}

// The star marks the same fields that importTargetFieldRequired names; change the two together, or
// the labels no longer agree with the check.
QString importTargetFieldLabel(ImportTargetField field) {
    switch (field) {
    case ImportTargetField::naam:
        return QStringLiteral("Artikelnaam *");
    case ImportTargetField::barcode:
        return QStringLiteral("Barcode");
    case ImportTargetField::recordnummer:
        return QStringLiteral("Recordnummer");
    case ImportTargetField::omzetgroep:
        return QStringLiteral("Omzetgroep *");
    case ImportTargetField::prijs:
        return QStringLiteral("Prijs *");
    case ImportTargetField::btw:
        return QStringLiteral("BTW *");
    }
    return QString();
}

bool importTargetFieldRequired(ImportTargetField field) {
    return field == ImportTargetField::naam || field == ImportTargetField::omzetgroep ||
           field == ImportTargetField::prijs || field == ImportTargetField::btw;
}

bool matchesImportHeaderGuess(ImportTargetField field, const QString& header) {
    return importHeaderGuesses(field).contains(header.toLower().trimmed());
}

// Absent content means that the file could not be read. An empty file is a different case: it
// yields no rows and gets the second message. The file is filled in only when there is no error.
ProductImportRead readProductImportFile(const std::optional<QByteArray>& content) {
    ProductImportRead read;
    if (!content) {
        read.error = QStringLiteral("Kon het bestand niet lezen.");
        return read;
    }
    ProductImportFile file;
    const QString text = decodeUtf8OrLatin1(*content);
    file.separator = guessCsvSeparator(text);
    for (CsvRecord& record : readCsvRecords(text, file.separator)) {
        bool blank = true;
        for (QString& cell : record.cells) {
            cell = trimImportCell(cell);
            blank = blank && cell.isEmpty();
        }
        // Blank stays true only if each trimmed cell is empty, so a line such as ";;" is dropped.
        // rows and lines grow together, which keeps lines[i] the file line of rows[i] even after
        // dropped lines.
        if (blank)
            continue;
        file.rows.push_back(std::move(record.cells));
        file.lines.push_back(record.line);
    }
    if (file.rows.size() < 2) {
        read.error = QStringLiteral("Bestand heeft geen koprij of geen gegevensrijen.");
        return read;
    }
    read.file = std::move(file);
    return read;
}

QString importSeparatorName(QChar separator) {
    if (separator == u';')
        return QStringLiteral("puntkomma");
    if (separator == u'\t')
        return QStringLiteral("tab");
    return QStringLiteral("komma");
}

// For each field the leftmost matching header cell wins: with "Naam" before "Artikelnaam", "Naam"
// is linked. The mapping stores the cell's text, not its position, and checkProductImport looks
// the column up again.
ProductImportMapping guessProductImportMapping(const QStringList& header) {
    ProductImportMapping mapping;
    for (std::size_t f = 0; f < kImportTargetFields.size(); ++f)
        for (const QString& cell : header)
            if (matchesImportHeaderGuess(kImportTargetFields[f], cell)) {
                mapping[f] = cell;
                break;
            }
    return mapping;
}

bool requiredImportFieldsMapped(const ProductImportMapping& mapping) {
    for (std::size_t f = 0; f < kImportTargetFields.size(); ++f)
        if (importTargetFieldRequired(kImportTargetFields[f]) && !mapping[f])
            return false;
    return true;
}

ProductImportReference loadProductImportReference(AppDatabase& database, const QString& tenantId,
                                                  const QString& locationId) {
    sql::Connection& db = database.connection();
    const bool located = !locationId.isEmpty();
    // Rows without a location are included in either case; with a location, its own rows join
    // them. The same text goes into all four queries, so ?1 must remain the tenant and ?2 the
    // location in each.
    const std::string scope =
        located ? " AND (\"location_id\" = ?2 OR \"location_id\" IS NULL)" : " AND \"location_id\" IS NULL";
    const std::string live = " AND \"is_active\" = 1 AND \"deleted_at\" IS NULL";
    auto bound = [&](sql::Statement& statement) {
        statement.bind(1, tenantId);
        // The query text holds ?2 only when there is a location, so it may be bound only then.
        if (located)
            statement.bind(2, locationId);
    };
    ProductImportReference reference;

    sql::Statement groups =
        db.prepare("SELECT \"id\", \"name\" FROM \"revenue_groups\" WHERE \"tenant_id\" = ?1" + scope + live +
                   " ORDER BY \"sort_order\", \"name\"");
    bound(groups);
    while (groups.step())
        reference.groups.push_back({groups.readText(0), groups.readText(1)});

    sql::Statement taxes =
        db.prepare("SELECT \"id\", \"name\", \"rate_bps\" FROM \"tax_rates\" WHERE \"tenant_id\" = ?1" +
                   scope + live + " ORDER BY \"rate_bps\", \"name\"");
    bound(taxes);
    while (taxes.step())
        reference.taxes.push_back({taxes.readText(0), taxes.readText(1), taxes.readInt64(2)});

    // Every product of the location, whatever its state, in the list order of the products tab.
    sql::Statement products =
        db.prepare("SELECT \"id\", \"sku\", \"record_nr\" FROM \"products\" WHERE \"tenant_id\" = ?1" +
                   scope + " ORDER BY \"sort_order\" ASC, \"name\" ASC, \"id\" ASC");
    bound(products);
    std::unordered_map<QString, std::size_t> position;
    // The index in productIds is the product's rank. try_emplace keeps the first entry, so a
    // repeated sku or record number belongs to the product that comes earliest in the list. A
    // missing record number becomes 0 and is left out, like any below 1.
    while (products.step()) {
        const std::size_t at = reference.productIds.size();
        const QString id = products.readText(0);
        reference.productIds.push_back(id);
        position.emplace(id, at);
        if (!products.isNull(1))
            reference.productByBarcode.try_emplace(products.readText(1), at);
        const qint64 recordNr = products.isNull(2) ? 0 : products.readInt64(2);
        if (recordNr >= 1)
            reference.productByRecordNr.try_emplace(recordNr, at);
    }

    sql::Statement barcodes = db.prepare(
        "SELECT \"product_id\", \"barcode\" FROM \"product_barcodes\" WHERE \"is_primary\" = 1 AND "
        "\"deleted_at\" IS NULL AND \"product_id\" IN (SELECT \"id\" FROM \"products\" WHERE \"tenant_id\" = "
        "?1" +
        scope + ")");
    bound(barcodes);
    while (barcodes.step()) {
        const auto at = position.find(barcodes.readText(0));
        if (at == position.end())
            continue;
        // This query has no sort order, so positions are compared instead: if the barcode stands
        // at position 5 and now turns up for position 2, the entry becomes 2. The sku entries made
        // above take part in the same comparison.
        const auto [entry, added] = reference.productByBarcode.try_emplace(barcodes.readText(1), at->second);
        if (!added && at->second < entry->second)
            entry->second = at->second;
    }
    return reference;
}

// Checks each data row in a fixed order: name, barcode, record number, group, tax, price. The
// first failure ends the row with one message, and the fields read before it stay filled in. Each
// data row yields one result row, in file order.
std::vector<ProductImportRow> checkProductImport(const ProductImportFile& file,
                                                 const ProductImportMapping& mapping,
                                                 const ProductImportReference& reference) {
    // The column of each field: the leftmost header cell with the linked text.
    std::array<qsizetype, kImportTargetFields.size()> columns;
    // -1 means no column, either because the field is not linked or because the header lacks the
    // linked text. Such a field reads as empty, as does a cell beyond the end of a short row.
    columns.fill(-1);
    if (!file.rows.empty())
        for (std::size_t f = 0; f < kImportTargetFields.size(); ++f)
            if (mapping[f])
                columns[f] = file.rows.front().indexOf(*mapping[f]);
    std::vector<QString> groupNames, taxNames;
    for (const auto& group : reference.groups)
        groupNames.push_back(group.name.toLower());
    for (const auto& tax : reference.taxes)
        taxNames.push_back(tax.name.toLower());

    std::vector<ProductImportRow> rows;
    rows.reserve(file.rows.empty() ? 0 : file.rows.size() - 1);
    QSet<QString> barcodesMet;
    QSet<qint64> recordNumbersMet;
    for (std::size_t r = 1; r < file.rows.size(); ++r) {
        const QStringList& cells = file.rows[r];
        auto cell = [&](ImportTargetField field) {
            const qsizetype column = columns[static_cast<std::size_t>(field)];
            return column >= 0 && column < cells.size() ? cells[column] : QString();
        };
        ProductImportRow row;
        row.rijNummer = r < file.lines.size() ? file.lines[r] : static_cast<int>(r) + 1;
        // Moves the row into the result, so each call must be followed by continue; later code
        // would otherwise work on a moved-from row.
        auto refuse = [&](ImportRowStatus status, QString text) {
            row.rijStatus = status;
            row.melding = std::move(text);
            rows.push_back(std::move(row));
        };

        const QString name = cell(ImportTargetField::naam);
        if (name.isEmpty()) {
            refuse(ImportRowStatus::fout, QStringLiteral("Geen artikelnaam."));
            continue;
        }
        row.artikelNaam = name;

        const QString barcode = cell(ImportTargetField::barcode);
        if (!barcode.isEmpty()) {
            row.barcodeWaarde = barcode;
            if (barcodesMet.contains(barcode)) {
                refuse(ImportRowStatus::dubbelInBestand,
                       QStringLiteral("Barcode komt al eerder voor in dit bestand."));
                continue;
            }
            // The barcode counts as met from here on, even if this row fails later, so a second
            // row with it is still a duplicate. A row without a name does not get this far.
            barcodesMet.insert(barcode);
        }

        bool whole = false;
        // An empty cell or a text such as "12a" is no reason to refuse: the row goes on without a
        // record number.
        const qint64 recordNumber = cell(ImportTargetField::recordnummer).toLongLong(&whole, 10);
        if (whole) {
            row.recordNummer = recordNumber;
            if (recordNumbersMet.contains(recordNumber)) {
                refuse(ImportRowStatus::dubbelInBestand,
                       QStringLiteral("Recordnummer komt al eerder voor in dit bestand."));
                continue;
            }
            recordNumbersMet.insert(recordNumber);
        }

        const QString groupCell = cell(ImportTargetField::omzetgroep);
        const QString groupKey = groupCell.toLower();
        const auto group = std::find(groupNames.begin(), groupNames.end(), groupKey);
        if (group == groupNames.end()) {
            refuse(ImportRowStatus::fout, quotedImportCell("Omzetgroep", groupCell, "bestaat niet."));
            continue;
        }
        row.omzetgroepId = reference.groups[group - groupNames.begin()].id;
        row.omzetgroepNaam = reference.groups[group - groupNames.begin()].name;

        const QString taxCell = cell(ImportTargetField::btw);
        const QString taxKey = taxCell.toLower();
        // "21%" loses its sign, reads as 2100 and matches a rate of 2100 basis points. The loop
        // below accepts a name or a rate, and the first tax in the reference order that fits
        // either way wins.
        const std::optional<qint64> taxNumber = importHundredths(QString(taxKey).remove(u'%').trimmed());
        std::optional<std::size_t> tax;
        for (std::size_t t = 0; t < reference.taxes.size() && !tax; ++t)
            if (taxNames[t] == taxKey || (taxNumber && reference.taxes[t].rateBps == *taxNumber))
                tax = t;
        if (!tax) {
            refuse(ImportRowStatus::fout, quotedImportCell("BTW", taxCell, "niet herkend."));
            continue;
        }
        row.btwId = reference.taxes[*tax].id;
        row.btwNaam = reference.taxes[*tax].name;

        const QString priceCell = cell(ImportTargetField::prijs);
        // "€ 12,50" becomes "12,50" and then 1250 cents.
        const std::optional<qint64> cents = importHundredths(QString(priceCell).remove(u'€').trimmed());
        if (!cents) {
            refuse(ImportRowStatus::fout, quotedImportCell("Prijs", priceCell, "niet herkend."));
            continue;
        }
        row.prijsCents = cents;

        // Barcode and record number may point to different products; the one earlier in the list
        // wins. With the barcode at position 7 and the record number at 3, existing becomes 3. A
        // row that finds neither keeps its initial status.
        std::optional<std::size_t> existing;
        if (row.barcodeWaarde)
            if (const auto found = reference.productByBarcode.find(*row.barcodeWaarde);
                found != reference.productByBarcode.end())
                existing = found->second;
        if (row.recordNummer)
            if (const auto found = reference.productByRecordNr.find(*row.recordNummer);
                found != reference.productByRecordNr.end() && (!existing || found->second < *existing))
                existing = found->second;
        if (existing) {
            row.rijStatus = ImportRowStatus::bestaatAl;
            row.bestaandArtikelId = reference.productIds[*existing];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The pointers refer into the caller's vector, so it must outlive the selection and stay unchanged
// while they are in use.
std::vector<const ProductImportRow*> productImportSelection(const std::vector<ProductImportRow>& rows,
                                                            bool overwrite) {
    std::vector<const ProductImportRow*> selected;
    for (const ProductImportRow& row : rows)
        if (row.rijStatus == ImportRowStatus::nieuw ||
            (overwrite && row.rijStatus == ImportRowStatus::bestaatAl))
            selected.push_back(&row);
    return selected;
}

std::vector<ProductEditInput> productImportInputs(const std::vector<ProductImportRow>& rows, bool overwrite) {
    std::vector<ProductEditInput> inputs;
    for (const ProductImportRow* row : productImportSelection(rows, overwrite)) {
        ProductEditInput input;
        if (row->rijStatus == ImportRowStatus::bestaatAl)
            input.id = row->bestaandArtikelId;
        input.name = row->artikelNaam.value_or(QString());
        input.priceCents = row->prijsCents.value_or(0);
        if (row->barcodeWaarde)
            input.barcode = std::optional<QString>(*row->barcodeWaarde);
        input.revenueGroupId = row->omzetgroepId.value_or(QString());
        input.taxRateId = row->btwId.value_or(QString());
        // The reference also holds inactive products, so overwriting one of those asks for it to
        // be active.
        input.isActive = true;
        input.sourceLine = row->rijNummer;
        // A record number below 1, such as 0, passes the check but is dropped here, in line with
        // the reference, which holds none below 1.
        if (row->recordNummer && *row->recordNummer >= 1)
            input.recordNr = row->recordNummer;
        inputs.push_back(std::move(input));
    }
    return inputs;
}

} // namespace venquil
