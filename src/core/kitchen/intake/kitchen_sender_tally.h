#pragma once

// Which tills sent the ticket listener what over the last day: per sender address and kind of ticket
// (this system's envelope, or another till's kitchen-printer stream), how many tickets came, how many of
// them were dropped because that kind was switched off, and when the last one came. The settings sheet
// tells from it which tills a choice of ticket source would cut off.
//
// Bounded: at most kMaxSenders senders (the one heard from longest ago goes first) and kMaxPerSender
// moments a sender; moments older than a day are forgotten.

#include <QDateTime>
#include <QString>

#include <deque>
#include <vector>

namespace venquil {

// The kind of a recognised ticket payload.
enum class KitchenPayloadKind {
    envelope,   // a register of this system, directly over TCP
    kpPrint,    // KPPRINT XML of another till's kitchen printer
    escposText, // plain ESC/POS text of another till's kitchen printer
};

// Whether the kind arrives through the printer source (off: dropped) rather than the register source.
bool isPrinterPayload(KitchenPayloadKind kind);

struct KitchenSenderCount {
    QString address;
    KitchenPayloadKind kind = KitchenPayloadKind::envelope;
    int lastDay = 0;        // tickets in the last 24 hours
    int droppedLastDay = 0; // of those, dropped because the kind was off
    QDateTime lastAt;       // the newest (UTC)
    bool operator==(const KitchenSenderCount&) const = default;
};

class KitchenSenderTally {
public:
    static constexpr int kMaxSenders = 64;
    static constexpr int kMaxPerSender = 20'000;

    // One ticket of `address` at `at` (UTC), taken or dropped.
    void record(const QString& address, KitchenPayloadKind kind, bool dropped, const QDateTime& at);
    // Every sender heard from in the 24 hours before `now`, the most tickets first (then by address).
    std::vector<KitchenSenderCount> lastDay(const QDateTime& now) const;

private:
    struct Sender {
        QString address;
        KitchenPayloadKind kind;
        std::deque<qint64> takenMs;
        std::deque<qint64> droppedMs;
        qint64 lastMs = 0;
    };
    static void forgetBefore(std::deque<qint64>& moments, qint64 limitMs);

    std::vector<Sender> _senders;
};

} // namespace venquil
