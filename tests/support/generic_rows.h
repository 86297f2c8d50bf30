#pragma once

// Rows for any register table in tests that only need a table to hold rows (checkpoints, resets): every
// column without a default gets a value of its declared type (1 or 'x', which pass the flag and state
// checks; made from the id for columns in a unique index); the id columns get the given id. Foreign keys
// are switched off for the insert. Inside a database job.

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/database/sql/statement.h"

#include <QString>
#include <QStringList>

namespace venquil::testing {

inline void insertGenericRow(AppDatabase& database, const QString& table, const QString& id) {
    sql::Connection& connection = database.connection();
    QStringList uniqueColumns;
    sql::Statement indexes = connection.prepare("PRAGMA index_list(\"" + table.toStdString() + "\")");
    while (indexes.step()) {
        if (indexes.read<qint64>(2) == 0)
            continue;
        sql::Statement columns =
            connection.prepare("PRAGMA index_info(\"" + indexes.readText(1).toStdString() + "\")");
        while (columns.step())
            if (!columns.isNull(2))
                uniqueColumns.append(columns.readText(2));
    }
    sql::Statement info = connection.prepare("PRAGMA table_info(\"" + table.toStdString() + "\")");
    QStringList names;
    QStringList values;
    while (info.step()) {
        const QString name = info.readText(1);
        const QString type = info.readText(2).toUpper();
        const bool notNull = info.read<qint64>(3) != 0;
        const bool hasDefault = !info.isNull(4);
        const bool primary = info.read<qint64>(5) != 0;
        if (!primary && (!notNull || hasDefault))
            continue;
        names.append(QLatin1Char('"') + name + QLatin1Char('"'));
        if (primary || name == QLatin1String("id"))
            values.append(type.contains(QLatin1String("INT")) ? QString::number(qHash(id) % 1000000000 + 1)
                                                              : QLatin1Char('\'') + id + QLatin1Char('\''));
        else if (type.contains(QLatin1String("INT")) || type.contains(QLatin1String("REAL")) ||
                 type.contains(QLatin1String("NUM")))
            values.append(uniqueColumns.contains(name) ? QString::number(qHash(id + name) % 1000000000 + 1)
                                                       : QStringLiteral("1"));
        else
            values.append(uniqueColumns.contains(name)
                              ? QLatin1Char('\'') + id + QLatin1Char('-') + name + QLatin1Char('\'')
                              : QStringLiteral("'x'"));
    }
    connection.exec("PRAGMA foreign_keys=OFF;");
    connection.exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                        .arg(table, names.join(QLatin1Char(',')), values.join(QLatin1Char(',')))
                        .toStdString());
    connection.exec("PRAGMA foreign_keys=ON;");
}

inline qint64 rowCount(AppDatabase& database, const QString& table) {
    return database.connection()
        .queryScalar<qint64>("SELECT COUNT(*) FROM \"" + table.toStdString() + "\"")
        .value_or(-1);
}

} // namespace venquil::testing
