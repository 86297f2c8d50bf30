#include "core/kitchen/intake/kitchen_sender_tally.h"

#include <algorithm>

namespace venquil {

namespace {
constexpr qint64 kSenderTallyDayMs = 24LL * 60 * 60 * 1000;
} // namespace

bool isPrinterPayload(KitchenPayloadKind kind) {
    return kind != KitchenPayloadKind::envelope;
}

void KitchenSenderTally::forgetBefore(std::deque<qint64>& moments, qint64 limitMs) {
    while (!moments.empty() && moments.front() <= limitMs)
        moments.pop_front();
}

void KitchenSenderTally::record(const QString& address, KitchenPayloadKind kind, bool dropped,
                                const QDateTime& at) {
    const qint64 ms = at.toMSecsSinceEpoch();
    auto sender = std::find_if(_senders.begin(), _senders.end(),
                               [&](const Sender& s) { return s.kind == kind && s.address == address; });
    if (sender == _senders.end()) {
        if (static_cast<int>(_senders.size()) >= kMaxSenders)
            _senders.erase(
                std::min_element(_senders.begin(), _senders.end(),
                                 [](const Sender& a, const Sender& b) { return a.lastMs < b.lastMs; }));
        _senders.push_back(Sender{address, kind, {}, {}, ms});
        sender = _senders.end() - 1;
    }
    std::deque<qint64>& moments = dropped ? sender->droppedMs : sender->takenMs;
    moments.push_back(ms);
    if (static_cast<int>(moments.size()) > kMaxPerSender)
        moments.pop_front();
    sender->lastMs = std::max(sender->lastMs, ms);
    forgetBefore(sender->takenMs, ms - kSenderTallyDayMs);
    forgetBefore(sender->droppedMs, ms - kSenderTallyDayMs);
}

std::vector<KitchenSenderCount> KitchenSenderTally::lastDay(const QDateTime& now) const {
    const qint64 limit = now.toMSecsSinceEpoch() - kSenderTallyDayMs;
    const auto inDay = [limit](const std::deque<qint64>& moments) {
        return static_cast<int>(moments.end() - std::upper_bound(moments.begin(), moments.end(), limit));
    };
    std::vector<KitchenSenderCount> counts;
    for (const Sender& sender : _senders) {
        const int dropped = inDay(sender.droppedMs);
        const int all = inDay(sender.takenMs) + dropped;
        if (all == 0)
            continue;
        counts.push_back({sender.address, sender.kind, all, dropped,
                          QDateTime::fromMSecsSinceEpoch(sender.lastMs, Qt::UTC)});
    }
    std::sort(counts.begin(), counts.end(), [](const KitchenSenderCount& a, const KitchenSenderCount& b) {
        if (a.lastDay != b.lastDay)
            return a.lastDay > b.lastDay;
        return a.address < b.address;
    });
    return counts;
}

} // namespace venquil
