/*
 * Turns raw bytes into text, guesses the separator from the first line and splits the text into
 * records in one pass. The functions share no state; the guess and the split both take decoded
 * text, so decoding comes first.
 */
#include "core/domain/csv_records.h"

#include <QStringDecoder>

namespace venquil {

std::vector<CsvRecord> readCsvRecords(QStringView text, QChar separator) {
    std::vector<CsvRecord> records;
    CsvRecord record;
    QString field;
    int line = 1;
    bool quoted = false;       // inside a quoted field
    bool fieldStarted = false; // the current field has a character (or an opening quote)
    // Tells a last line without a line feed, which still has to be added after the loop, from the
    // nothing that follows a final line feed.
    bool recordStarted = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // A doubled quote adds one quote and skips its twin; a single one closes the
                // field.
                if (i + 1 < size && text[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
                continue;
            }
            // Line feeds inside quotes count too, so a later record's line is its place in the
            // text, not its record number.
            if (c == u'\n')
                ++line;
            field.append(c);
            continue;
        }
        if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
            recordStarted = true;
            continue;
        }
        if (c == separator) {
            record.cells.append(field);
            field.clear();
            fieldStarted = false;
            // Set even for an empty field, so a text ending in a separator still yields its last
            // empty cell.
            recordStarted = true;
            continue;
        }
        if (c == u'\n') {
            record.cells.append(field);
            records.push_back(std::move(record));
            record = CsvRecord();
            field.clear();
            fieldStarted = false;
            recordStarted = false;
            ++line;
            record.line = line;
            continue;
        }
        field.append(c);
        fieldStarted = true;
        recordStarted = true;
    }
    if (recordStarted) {
        record.cells.append(field);
        records.push_back(std::move(record));
    }
    return records;
}

QChar guessCsvSeparator(QStringView text) {
    bool quoted = false;
    bool semicolon = false;
    bool tab = false;
    for (const QChar c : text) {
        if (c == u'"') {
            // A doubled quote toggles twice and leaves the state as it was.
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'\n')
            break;
        // A comma outranks the others wherever it stands, so it decides at once: "a;b,c" gives a
        // comma.
        if (c == u',')
            return u',';
        semicolon = semicolon || c == u';';
        tab = tab || c == u'\t';
    }
    if (semicolon)
        return u';';
    return tab ? u'\t' : u',';
}

QString decodeUtf8OrLatin1(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString runs the decoding, so hasError is read only afterwards.
    // Stateless makes a sequence cut off at the end an error too.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace venquil
