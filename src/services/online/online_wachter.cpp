/*
 * Works through one snapshot of the online order queue per pass. ronde first accepts new orders,
 * oldest first, then finishes orders this register accepted earlier, then undoes cancelled ones,
 * and last counts the new orders left over. Markers in the key-value table tell it which steps
 * were already done; this code only reads them. afmaken serves both the first and the second step,
 * and magNogEens limits the attempts at finishing and undoing. A failed detail read, booking or
 * cancellation becomes an outcome, so the pass goes on to the next order.
 */
#include "services/online/online_wachter.h"
#include "core/runtime/owner_guard.h"

#include "core/json/qt_json.h"
#include "core/online/online_order_ticket.h"
#include "core/runtime/shared_mark.h"
#include "services/online/online_orders_service.h"
#include "services/runtime/task_outcome.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace venquil {

namespace online_wachter_detail {

// An order without a creation time sorts as created at the start of 2000.
QDateTime aanmaakSorteertijd(const OnlineOrderSummary& order) {
    static const QDateTime begin2000(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    return order.createdAt ? *order.createdAt : begin2000;
}

// An order without an accepting device never matches, and one accepted on another register is left
// to that register.
bool isVanDezeKassa(const OnlineOrderSummary& order, const QString& deviceId) {
    return (order.status == QLatin1String("accepted") || order.status == QLatin1String("ready")) &&
           order.acceptedByDeviceId && *order.acceptedByDeviceId == deviceId;
}

} // namespace online_wachter_detail

QString onlineAutomatischGeaccepteerdMelding(const OnlineOrderSummary& order,
                                             const std::optional<QString>& boekingMelding) {
    // Stays empty without a promised time, or when onlineKopTijd gives no text for it; the notice
    // then ends right after "geaccepteerd".
    QString klaar;
    if (order.promisedTime) {
        const Json kop{{"tijd", jsonUtcTime(*order.promisedTime)}};
        if (const auto tijd = onlineKopTijd(kop))
            klaar = QStringLiteral(" (klaar ") + *tijd + QStringLiteral(")");
    }
    QString tekst = QStringLiteral("Online bestelling ") + onlineBonLabel(order) +
                    QStringLiteral(" automatisch geaccepteerd") + klaar + QStringLiteral(".");
    if (boekingMelding)
        tekst += QStringLiteral(" ") + *boekingMelding;
    return tekst;
}

OnlineWachter::OnlineWachter(Deps deps) : _deps(std::move(deps)) {}

// The count goes up before the attempt and is not lowered on success: calls 1, 2 and 3 for a key
// give true, call 4 and later false. The callers' prefixes "afmaken:" and "annuleren:" give one
// order a separate budget for each kind of work.
bool OnlineWachter::magNogEens(const QString& key) {
    const int count = _pogingen.value(key, 0) + 1;
    _pogingen.insert(key, count);
    return count <= kMaxPogingen;
}

void OnlineWachter::meld(const QString& tekst) const {
    if (_deps.melding)
        _deps.melding(tekst);
}

QCoro::Task<std::optional<int>> OnlineWachter::ronde() {
    using namespace online_wachter_detail;
    // Nothing is awaited between this test and raising the mark, so two calls on the event loop
    // cannot both get past it.
    if (*_bezig || !_deps.service)
        co_return std::nullopt;
    // Lowered on every way out of the pass, also when it ends after this watcher went.
    const SharedFlagMark bezig(_bezig);

    auto lezen = _deps.service->fetchWachtrij();
    const std::optional<OnlineWachtrij> wachtrij = co_await guard(_lifetime, lezen);
    if (!wachtrij)
        co_return std::nullopt;

    // The snapshot keeps the status from before this pass, so an order accepted below still looks
    // new in it. This set records those orders for the later steps.
    QSet<QString> afgehandeld;

    if (_deps.magZelfAccepteren && wachtrij->autoAcceptEnabled && _deps.automatischAccepteren) {
        auto vragen = _deps.automatischAccepteren();
        const bool mag = co_await guard(_lifetime, vragen);
        if (mag) {
            std::vector<OnlineOrderSummary> nieuw;
            for (const OnlineOrderSummary& order : wachtrij->orders)
                if (order.isNew())
                    nieuw.push_back(order);
            // Oldest first. The stable sort keeps the queue's order for equal times, such as two
            // orders that both lack a creation time.
            std::stable_sort(nieuw.begin(), nieuw.end(),
                             [](const OnlineOrderSummary& a, const OnlineOrderSummary& b) {
                                 return aanmaakSorteertijd(a) < aanmaakSorteertijd(b);
                             });
            for (const OnlineOrderSummary& order : nieuw) {
                auto accepteren =
                    _deps.service->acceptEerste(order.id, wachtrij->prepMinutes, _deps.deviceId, true);
                const OnlineAcceptUitkomst uitkomst = co_await guard(_lifetime, accepteren);
                // Already accepted elsewhere: no longer waiting, and not finished here. With an
                // outcome other than these two the order stays out of the set and is counted as
                // waiting.
                if (uitkomst == OnlineAcceptUitkomst::alGeaccepteerd) {
                    afgehandeld.insert(order.id);
                } else if (uitkomst == OnlineAcceptUitkomst::geaccepteerd) {
                    afgehandeld.insert(order.id);
                    // A booking that fails here can be tried again by the loop below in a later
                    // pass, once the queue shows the order as accepted by this register. This
                    // attempt counts as the first of the three.
                    auto afmakend = afmaken(order.id, true);
                    co_await guard(_lifetime, afmakend);
                }
            }
        }
    }

    for (const OnlineOrderSummary& order : wachtrij->orders) {
        if (afgehandeld.contains(order.id) || !isVanDezeKassa(order, _deps.deviceId))
            continue;
        auto lezenMarker = _deps.markerBestaat(QStringLiteral("online.verwerkt.") + order.id);
        const bool verwerkt = co_await guard(_lifetime, lezenMarker);
        if (!verwerkt) {
            auto afmakend = afmaken(order.id, false);
            co_await guard(_lifetime, afmakend);
        }
    }

    for (const OnlineOrderSummary& order : wachtrij->orders) {
        if (order.status != QLatin1String("cancelled"))
            continue;
        auto lezenWerkbon = _deps.markerBestaat(QStringLiteral("online.werkbon.") + order.id);
        const bool werkbon = co_await guard(_lifetime, lezenWerkbon);
        auto lezenVerkoop = _deps.markerBestaat(QStringLiteral("online.verkoop.") + order.id);
        const bool verkoop = co_await guard(_lifetime, lezenVerkoop);
        if (!werkbon && !verkoop)
            continue;
        // A side that was never processed has nothing to undo and counts as done. With a werkbon
        // marker but no verkoop marker, only the annulering marker decides whether work is left.
        bool keukenKlaar = !werkbon;
        if (!keukenKlaar) {
            auto lezenAnnulering = _deps.markerBestaat(QStringLiteral("online.annulering.") + order.id);
            keukenKlaar = co_await guard(_lifetime, lezenAnnulering);
        }
        bool verkoopKlaar = !verkoop;
        if (!verkoopKlaar) {
            auto lezenRetour = _deps.markerBestaat(QStringLiteral("online.retour.") + order.id);
            verkoopKlaar = co_await guard(_lifetime, lezenRetour);
        }
        if (keukenKlaar && verkoopKlaar)
            continue;
        // Asked after the marker checks, so an order that is already undone uses up no attempts. A
        // detail read that fails below does use one.
        if (!magNogEens(QStringLiteral("annuleren:") + order.id))
            continue;

        auto detailLezen = asOutcome([this, id = order.id] { return _deps.service->fetchDetail(id); });
        const TaskOutcome<std::optional<OnlineOrderDetail>> detail = co_await guard(_lifetime, detailLezen);
        if (!detail || !detail.value() || !_deps.annuleer)
            continue;
        auto annuleren = asOutcome([this, d = *detail.value()] { return _deps.annuleer(d); });
        const TaskOutcome<std::optional<QString>> bericht = co_await guard(_lifetime, annuleren);
        if (bericht && bericht.value())
            meld(*bericht.value());
    }

    // With four new orders, of which one was accepted in this pass and one turned out to be
    // accepted already, the result is 2.
    int wachtend = 0;
    for (const OnlineOrderSummary& order : wachtrij->orders)
        if (order.isNew() && !afgehandeld.contains(order.id))
            ++wachtend;
    co_return wachtend;
}

QCoro::Task<void> OnlineWachter::afmaken(QString orderIdArgument, bool automatisch) {
    const QString orderId = orderIdArgument;
    if (!magNogEens(QStringLiteral("afmaken:") + orderId))
        co_return;
    auto detailLezen = asOutcome([this, orderId] { return _deps.service->fetchDetail(orderId); });
    const TaskOutcome<std::optional<OnlineOrderDetail>> detail = co_await guard(_lifetime, detailLezen);
    if (!detail || !detail.value() || !_deps.verwerk)
        co_return;
    const OnlineOrderDetail order = *detail.value();
    auto verwerken = asOutcome([this, order] { return _deps.verwerk(order); });
    const TaskOutcome<std::optional<QString>> bericht = co_await guard(_lifetime, verwerken);
    // A failed booking gives no notice. Without its marker the order comes up again in a later
    // pass while attempts remain.
    if (!bericht)
        co_return;
    // An automatic accept is reported even when the booking gives no text, because no operator
    // took part in it; otherwise only the booking's own text is shown.
    if (automatisch)
        meld(onlineAutomatischGeaccepteerdMelding(order.summary, bericht.value()));
    else if (bericht.value())
        meld(*bericht.value());
}

} // namespace venquil
