#pragma once

// A small reader of separated text (RFC 4180): fields separated by a separator (a comma unless said
// otherwise), a line feed ends a record, a field in double quotes may hold separators, line feeds and doubled
// double quotes. It never fails: text with
// broken quoting is still split somehow (a stray quote inside an unquoted field is kept as it is, text
// after a closing quote joins the field, an unclosed quote runs to the end). Cells are not trimmed.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace venquil {

struct CsvRecord {
    int line = 1; // the line of the text where the record starts, the first line being 1
    QStringList cells;

    bool operator==(const CsvRecord&) const = default;
};

// Every record of the text, in order; an empty line is a record with one empty cell. A final line feed
// starts no record.
std::vector<CsvRecord> readCsvRecords(QStringView text, QChar separator = u',');

// The separator of the text as its first line (outside double quotes) shows it: a comma when that line has
// one, else a semicolon (what Dutch spreadsheet programs write), else a tab, else a comma.
QChar guessCsvSeparator(QStringView text);

// The bytes as UTF-8 when they are valid UTF-8, else as ISO-8859-1 (each byte the character of its number).
QString decodeUtf8OrLatin1(const QByteArray& bytes);

} // namespace venquil
