#pragma once

// A register file for the benchmarks: a register set up for cash and card sales, and earlier sales made
// by real finalizations (lines, payments, drawer movements, print documents with their journal rows,
// fiscal entries, audit and outbox rows), as a register holds them after months of use.

#include <QDateTime>
#include <QString>

class QTemporaryDir;

namespace venquil {
class AppDatabase;
}

namespace venquil::bench {

inline constexpr int kOrderLines = 10;
extern const QString kBenchTenant;
extern const QString kBenchLocation;
extern const QString kBenchDevice;
extern const QString kBenchUser;
// The time of the benchmarks' own sales; the earlier sales lie before it, one a minute.
extern const QDateTime kBenchTime;

// An open order of 10 priced lines, locked by this device, with a card and a cash payment of 12,50.
void seedOpenOrder(AppDatabase& database, const QString& orderId, const QDateTime& at);

// Finalizes the order through the command bus with the real finalize command (fakes only for the
// network peers); command `n` gets its own ids.
bool finalizeOrder(AppDatabase& database, const QString& orderId, qint64 n, const QDateTime& at);

// How many finalizations the earlier-sales file holds by default.
int earlierFinalizations();

// The earlier-sales file of `finalizations` earlier sales (the last one a minute before kBenchTime): built
// once by real finalizations (when no cached copy of this layout and size is left in the temporary
// folder), then reused. Never written by the benchmarks: they work on copies.
QString earlierSalesFile(int finalizations = earlierFinalizations());

// Copies that file into `into` as the register's database file; returns its path.
QString copyOfEarlierSalesFile(QTemporaryDir& into, int finalizations = earlierFinalizations());

// A register in the middle of a business day: kDaySales sales of the open day (real finalizations, one
// every 15 s, the last a minute before kBenchTime) after `earlierSales` sales in closed periods (days of
// 300 sales, each day's drawer session closed). The earlier sales are the rows of one real finalization
// written again with raw SQL in one transaction: fresh keys, their own times, fiscal chain positions and
// receipt numbers (from 1 each day, as every Z restarts them); the print journal printed, every other
// day's outbox rows delivered. Built once per size and kept in the cache folder.
inline constexpr int kDaySales = 2000;
// The start of the open day (its period runs from here to kBenchTime).
QDateTime openDayStart();
QString historyFile(int earlierSales);

// One working copy of that file per size, copy number and process, open on its own database worker; the
// benchmarks that write to copy 0 remove what they wrote or add only a few sales, those that add more work
// on a copy of their own.
AppDatabase& historyRegister(int earlierSales, int copy = 0);

} // namespace venquil::bench
