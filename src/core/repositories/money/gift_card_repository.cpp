/*
 * Keeps gift cards and their transactions, and finds cards by a code that may be typed with other
 * case or punctuation. Reads of whole cards go through readableCards, which checks the raw column
 * values before mapping and logs and skips rows that fail; pullStamps applies the same test in
 * SQL. The source column carries the sync state: an empty source is written as "local",
 * listPendingSync selects on that marker, and the two mark methods replace it with "synced". Only
 * create opens a transaction itself, so callers that combine other calls must supply their own.
 */
#include "core/repositories/money/gift_card_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/gift_card_tables.h"
#include "core/database/sql/sql_error.h"
#include "core/database/store_indexes.h"
#include "core/diagnostics/pilot_diag.h"

namespace venquil {

using schema::GiftCard;
using schema::GiftCardTransaction;

namespace {

// One text serves as the default on write, the filter in listPendingSync and the guard in
// markSyncedIfUnchanged. If it changed, rows already stored with the old text would no longer be
// found as pending.
const QString& kLocal() {
    static const QString value = QStringLiteral("local");
    return value;
}

// Tests for null, not for empty: a null string becomes SQL NULL, while an empty but non-null
// string is stored as empty text.
std::optional<QString> nullableText(const QString& text) {
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

// Covers null as well as empty, so neither reaches the source column.
QString sourceOrLocal(const QString& source) {
    return source.isEmpty() ? kLocal() : source;
}

GiftCardEntry giftCardFromRow(const GiftCard& row) {
    GiftCardEntry e;
    e.id = row.id;
    e.tenantId = row.tenantId;
    e.locationId = row.locationId;
    e.code = row.code;
    e.initialValueCents = row.initialValueCents;
    e.remainingValueCents = row.remainingValueCents;
    e.currencyCode = row.currencyCode;
    e.status = row.status;
    e.expiresAt = row.expiresAt;
    // NULL comes back as a null string, which nullableText turns into NULL again, so reading and
    // writing a card keeps the column unchanged.
    e.issuedBySaleId = row.issuedBySaleId.value_or(QString());
    e.issuedByProductId = row.issuedByProductId;
    e.version = row.version;
    e.source = row.source;
    e.createdAt = row.createdAt;
    e.updatedAt = row.updatedAt;
    e.redemptionScope = row.redemptionScope.value_or(QString());
    e.linkedProductId = row.linkedProductId;
    return e;
}

GiftCard toRow(const GiftCardEntry& e) {
    // Positional initialisation: the order must follow the members of GiftCard exactly. Swapping
    // two neighbours of the same type, such as the initial and the remaining value, would compile
    // and store the amounts in each other's column.
    return GiftCard{e.id,
                    e.tenantId,
                    e.locationId,
                    e.code,
                    e.initialValueCents,
                    e.remainingValueCents,
                    e.currencyCode,
                    e.status,
                    e.expiresAt,
                    nullableText(e.issuedBySaleId),
                    e.issuedByProductId,
                    nullableText(e.redemptionScope),
                    e.linkedProductId,
                    e.version,
                    sourceOrLocal(e.source),
                    e.createdAt,
                    e.updatedAt};
}

// A stored card whose required columns hold no value, or whose number and time columns hold no whole
// number, cannot be mapped faithfully.
bool rowIsReadable(const db::Table<GiftCard>& table, const sql::Statement& st, QString& problem) {
    // Column i of the statement is taken to be table column i, so the query must begin with the
    // table's select list. Extra columns may only follow it.
    const auto& columns = table.columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto value = st.readValue(static_cast<int>(i));
        const bool isNull = std::holds_alternative<std::monostate>(value);
        if (isNull && !columns[i].nullable) {
            problem = QStringLiteral("%1 is null").arg(QString::fromStdString(columns[i].sqlName));
            return false;
        }
        // Times are checked like integers because they are stored as whole numbers. A REAL such as
        // 5.0 fails too, since the test looks at the stored type and not at the value.
        const bool wantsInteger =
            columns[i].type == db::ColumnType::Integer || columns[i].type == db::ColumnType::DateTime;
        if (!isNull && wantsInteger && !std::holds_alternative<qint64>(value)) {
            problem =
                QStringLiteral("%1 is not a whole number").arg(QString::fromStdString(columns[i].sqlName));
            return false;
        }
    }
    return true;
}

// rowIsReadable as a condition on the row, for reads that take only a few of its columns.
std::string readableRowCondition(const db::Table<GiftCard>& table) {
    // Must stay in step with rowIsReadable. For a column "n" a required integer gives typeof("n")
    // = 'integer', which also shuts out NULL because its typeof is 'null'; an optional one also
    // allows IS NULL. Required columns of other types only need a value, and optional ones add no
    // condition.
    std::string condition;
    for (const auto& column : table.columns()) {
        const bool wantsInteger =
            column.type == db::ColumnType::Integer || column.type == db::ColumnType::DateTime;
        std::string part;
        if (wantsInteger)
            part = column.nullable ? "(" + column.quotedName() + " IS NULL OR typeof(" + column.quotedName() +
                                         ") = 'integer')"
                                   : "typeof(" + column.quotedName() + ") = 'integer'";
        else if (!column.nullable)
            part = column.quotedName() + " IS NOT NULL";
        if (!part.empty())
            condition += (condition.empty() ? "" : " AND ") + part;
    }
    return condition;
}

// The rows of `tail` (after FROM) that can be read; the others are logged and left out.
template <typename... Args>
std::vector<GiftCard> readableCards(sql::Connection& db, const std::string& tail, const Args&... args) {
    const auto& table = schema::giftCardsTable();
    // rowid is appended after the table's own columns, so their positions stay unchanged and the
    // log can identify a row even when its id is NULL.
    auto st =
        db.prepareCached("SELECT " + table.selectList() + ", rowid FROM " + table.quotedName() + " " + tail);
    st->bindAll(args...);
    std::vector<GiftCard> rows;
    const int rowidColumn = static_cast<int>(table.columns().size());
    while (st->step()) {
        QString problem;
        // Checked on the raw values before readRow, so a faulty value is reported by column name
        // and never reaches the mapping.
        if (!rowIsReadable(table, *st, problem)) {
            vlog(QStringLiteral("[GiftCardRepository] gift_cards row %1 skipped: %2")
                     .arg(QString::number(st->readInt64(rowidColumn)), problem));
            continue;
        }
        rows.push_back(table.readRow(*st));
    }
    return rows;
}

} // namespace

QString GiftCardRepository::normalizeCode(const QString& code) {
    // Upper-casing comes first, so lower-case letters survive the filter: "ab-12 c" becomes
    // "AB12C". Full case mapping can lengthen the text, as "ß" turns into "SS". A code without any
    // letter or digit in the accepted ranges ends up empty.
    const QString upper = code.toUpper();
    QString out;
    out.reserve(upper.size());
    for (const QChar c : upper) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            out.append(c);
    }
    return out;
}

void GiftCardRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "GiftCardRepository", schema::ensureGiftCardIndexes);
}

void GiftCardRepository::create(const GiftCardEntry& card) {
    ensureIndexes();
    auto& db = _database.connection();
    db.transaction([&] {
        // The scan and the insert share one transaction, so no other write can take the code
        // between them. Normalisation happens in C++ and not in SQL, hence the walk over every
        // code of the tenant, including those of cards the other reads skip. With "AB-12" stored,
        // a new "ab12" is refused.
        const QString normalized = normalizeCode(card.code);
        auto st = db.prepareCached("SELECT code FROM gift_cards WHERE tenant_id = ?");
        st->bindAll(card.tenantId);
        while (st->step()) {
            if (normalizeCode(st->readText(0)) == normalized)
                throw GiftCardCodeInUseError("gift card code already in use in this tenant");
        }
        schema::giftCardsTable().insert(db, toRow(card));
    });
}

std::optional<GiftCardEntry> GiftCardRepository::findById(const QString& id) {
    const auto rows = readableCards(_database.connection(), "WHERE id = ?", id);
    if (rows.empty())
        return std::nullopt;
    return giftCardFromRow(rows.front());
}

std::optional<GiftCardEntry> GiftCardRepository::findByCode(const QString& code, const QString& tenantId) {
    // An input that normalises to nothing is turned away first; otherwise it would match every
    // stored code that also normalises to nothing.
    const QString normalized = normalizeCode(code);
    if (normalized.isEmpty())
        return std::nullopt;
    auto& db = _database.connection();
    // The exact match wins, so a card stays reachable by its literal code even when another card
    // has the same normalised form.
    const auto exact = readableCards(db, "WHERE tenant_id = ? AND code = ?", tenantId, code);
    if (!exact.empty())
        return giftCardFromRow(exact.front());
    std::optional<GiftCard> match;
    for (const auto& row : readableCards(db, "WHERE tenant_id = ?", tenantId)) {
        if (normalizeCode(row.code) != normalized)
            continue;
        // The loop goes on after the first hit to detect a second one. Returning the first would
        // let row order decide whose balance is used.
        if (match)
            throw GiftCardCodeAmbiguousError("gift card code matches more than one card");
        match = row;
    }
    if (!match)
        return std::nullopt;
    return giftCardFromRow(*match);
}

QHash<QByteArray, GiftCardRepository::PullStamp> GiftCardRepository::pullStamps() {
    const auto& table = schema::giftCardsTable();
    // Built once, on the first call; the text depends only on the table definition, so later calls
    // can reuse it.
    static const std::string sql =
        "SELECT id, version, source FROM " + table.quotedName() + " WHERE " + readableRowCondition(table);
    auto st = _database.connection().prepareCached(sql);
    QHash<QByteArray, PullStamp> stamps;
    while (st->step())
        stamps.insert(st->readUtf8(0).toByteArray(),
                      PullStamp{st->readInt64(1), st->readText(2) == kLocal()});
    return stamps;
}

void GiftCardRepository::update(const GiftCardEntry& card) {
    // Code, initial value, currency and expiry are not written, so changes to them in the entry
    // are silently dropped. An unknown id matches no row and raises nothing here.
    schema::giftCardsTable().update(_database.connection(),
                                    schema::GiftCardsCompanion()
                                        .set(&GiftCard::remainingValueCents, card.remainingValueCents)
                                        .set(&GiftCard::status, card.status)
                                        .set(&GiftCard::version, card.version)
                                        .set(&GiftCard::source, sourceOrLocal(card.source))
                                        .set(&GiftCard::updatedAt, card.updatedAt),
                                    "id = ?", card.id);
}

void GiftCardRepository::createTransaction(const GiftCardTransactionEntry& m) {
    // Adds only the movement; the card's balance is not touched. The caller passes the resulting
    // balance and writes it to the card through update. The initialiser is positional here as
    // well.
    schema::giftCardTransactionsTable().insert(
        _database.connection(), GiftCardTransaction{m.id, m.giftCardId, m.tenantId, m.type, m.amountCents,
                                                    m.balanceAfterCents, m.saleId, m.note, m.createdAt});
}

std::vector<GiftCardEntry> GiftCardRepository::listPendingSync(const QString& tenantId) {
    std::vector<GiftCardEntry> out;
    for (const auto& row :
         readableCards(_database.connection(), "WHERE tenant_id = ? AND source = ?", tenantId, kLocal()))
        out.push_back(giftCardFromRow(row));
    return out;
}

void GiftCardRepository::markSynced(const QString& id) {
    // Unconditional: it also overwrites the marker of a card that changed after it was sent.
    // markSyncedIfUnchanged covers that case.
    schema::giftCardsTable().update(
        _database.connection(), schema::GiftCardsCompanion().set(&GiftCard::source, QStringLiteral("synced")),
        "id = ?", id);
}

bool GiftCardRepository::markSyncedIfUnchanged(const QString& id, qint64 version) {
    // Test and write are one statement, so no change can slip in between. If version 4 was sent
    // and a redemption has since stored version 5, no row matches, the result is false and the
    // card stays pending.
    return _database.connection().execute(
               "UPDATE gift_cards SET source = 'synced' WHERE id = ? AND version = ? AND source = ?", id,
               version, kLocal()) > 0;
}

} // namespace venquil
