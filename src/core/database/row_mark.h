#pragma once

// Where a reader of an append-only table stopped: the SQLite row id of the row the table held last, with
// that row's key. New rows take higher row ids, so a reader that has handled every row up to the mark can
// later read only the rows past it. The mark no longer holds once its row id carries another row or none
// (the table was emptied, the file replaced): the reader then starts again from the first row.

#include <QString>

namespace venquil::sql {
class Connection;
}

namespace venquil::db {

class TableDef;

struct RowMark {
    qint64 rowId = 0; // 0: the table was empty
    QString key;      // the row's one-column primary key

    bool operator==(const RowMark&) const = default;
};

// The table's row with the highest row id (row id 0 when the table is empty).
RowMark lastRowMark(sql::Connection& connection, const TableDef& table);

// True while the row id of the mark still carries the row it named (always for an empty table's mark).
bool rowMarkHolds(sql::Connection& connection, const TableDef& table, const RowMark& mark);

} // namespace venquil::db
