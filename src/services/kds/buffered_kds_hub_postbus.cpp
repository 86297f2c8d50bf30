/*
 * Joins two threads: buffer rows are read and written inside database jobs, while the counters,
 * the timer, the deliverer and the signals are used on the event loop. verstuur writes a row and
 * queues afterStore or storeFailed there. afterStore starts a run in probeerOpnieuw, or, without a
 * deliverer, has herstel refresh the count and leaves the timer ticking. A run lists the rows,
 * offers them one by one, and removes or sets aside a row before taking the next. Coroutines hold
 * a QPointer to the postbus and check it after waiting, before they touch members.
 */
#include "services/kds/buffered_kds_hub_postbus.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/kitchen/hub_buffer/kds_hub_buffer.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QMetaObject>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace venquil {

namespace buffered_kds_hub_postbus_detail {

// The end of one store job, told once: by the job, or when the job goes without having run.
struct StoreEnd {
    std::function<void(const std::optional<QString>&)> tell;
    bool told = false;
    // Runs when the last shared copy goes. If the job was discarded unrun, told is still false and
    // the failure text goes out from here.
    ~StoreEnd() {
        if (!told && tell)
            tell(QStringLiteral("opdracht niet uitgevoerd"));
    }
};

} // namespace buffered_kds_hub_postbus_detail

namespace buffered_kds_hub_postbus_detail {

// The stored ticket; an object in every case but text that is no JSON at all (none: the row is dropped).
std::optional<Json> readTicketText(const QString& text) {
    try {
        Json ticket = parsePeerJsonOrThrow(text);
        // Valid JSON of another kind, such as [1,2], becomes {} and is still offered to the
        // deliverer; only a parse failure gives nullopt.
        if (!ticket.is_object())
            ticket = Json::object();
        return ticket;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString setAsideText(const QString& screenKey, int status) {
    return QStringLiteral(
               "Een keukenbon voor scherm %1 is %2 keer geweigerd door de hoofdkassa (status %3) en "
               "apart gezet. Geef de bestelling zo nodig mondeling door aan de keuken.")
        .arg(screenKey)
        .arg(BufferedKdsHubPostbus::kMaxWeigeringen)
        .arg(status);
}

} // namespace buffered_kds_hub_postbus_detail

// Without a status there was no answer to judge, so the refusal is not lasting. For example 422
// gives true, while 429, 503 and a delivered ticket give false.
bool KdsHubAflevering::isBlijvendGeweigerd() const {
    if (bezorgd || !status)
        return false;
    const int code = *status;
    return code >= 400 && code < 500 && code != 408 && code != 409 && code != 425 && code != 429;
}

BufferedKdsHubPostbus::BufferedKdsHubPostbus(AppDatabase& database, KdsHubBuffer& buffer,
                                             std::chrono::milliseconds retryInterval, QObject* parent)
    : QObject(parent), _database(database), _buffer(buffer) {
    // Only the interval is set here; the timer starts once tickets are known to wait. The task
    // handle can be dropped in the slot because a QCoro task starts at once and runs on without
    // it.
    _retryTimer.setInterval(retryInterval);
    connect(&_retryTimer, &QTimer::timeout, this, [this] { [[maybe_unused]] auto run = probeerOpnieuw(); });
}

bool BufferedKdsHubPostbus::verstuur(const QString& documentId, const QString& screenKey,
                                     const Json& ticket) {
    // Serialised before any job is queued, so the job owns its text and does not depend on the
    // caller's ticket staying alive.
    const QString ticketJson = jsonText(ticket);
    const auto store = [buffer = &_buffer, documentId, screenKey, ticketJson](AppDatabase&) {
        buffer->zet(documentId, screenKey, ticketJson);
    };
    try {
        // Already inside a job: writing directly makes the row part of that job's work, where a
        // job of its own would commit separately.
        if (_database.isWorkerThread()) {
            store(_database);
        } else {
            // Not inside a job: store in one of its own, which tells its own end, also when the worker
            // refuses it unrun. No continuation is attached to the job's future: Qt 6.4 races when this
            // thread attaches one while the worker finishes it.
            const OwnerPost<BufferedKdsHubPostbus> post(this);
            auto end = std::make_shared<buffered_kds_hub_postbus_detail::StoreEnd>();
            end->tell = [post, screenKey](const std::optional<QString>& error) {
                if (error)
                    post([screenKey, text = *error](BufferedKdsHubPostbus& self) {
                        self.storeFailed(screenKey, text);
                    });
                else
                    post([](BufferedKdsHubPostbus& self) { self.afterStore(); });
            };
            [[maybe_unused]] auto stored = _database.run([store, end](AppDatabase& database) {
                std::optional<QString> error;
                try {
                    store(database);
                } catch (const std::exception& failure) {
                    error = QString::fromUtf8(failure.what());
                }
                // Set before tell is called, so the destructor cannot report a second end for the
                // same job.
                end->told = true;
                end->tell(error);
            });
            return false;
        }
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        // This may be the worker thread, so the report is queued to the postbus's own thread
        // instead of emitting from here.
        QMetaObject::invokeMethod(
            this, [this, screenKey, text] { storeFailed(screenKey, text); }, Qt::QueuedConnection);
        return false;
    }
    // The job that stored it has yet to commit; the follow-up runs as a later job on the event loop.
    QMetaObject::invokeMethod(
        this, [this] { afterStore(); }, Qt::QueuedConnection);
    return false;
}

// If a run is already busy, the new call returns at once. The closing count of that run includes
// rows stored meanwhile, and a count above zero keeps the timer going.
void BufferedKdsHubPostbus::afterStore() {
    if (_bezorger) {
        [[maybe_unused]] auto run = probeerOpnieuw();
        return;
    }
    [[maybe_unused]] auto refresh = herstel();
    // Ticks without a deliverer do nothing, but once setBezorger has installed one, the next tick
    // delivers the waiting tickets.
    if (!_retryTimer.isActive())
        _retryTimer.start();
}

void BufferedKdsHubPostbus::storeFailed(const QString& screenKey, const QString& error) {
    vlog(QStringLiteral("[KdsHubPostbus] bewaren mislukt: ") + error);
    Q_EMIT meldingVoorOperator(
        QStringLiteral(
            "Een keukenbon voor scherm %1 kon niet worden bewaard en is niet naar de keuken gegaan. "
            "Geef de bestelling mondeling door en meld dit aan de beheerder.")
            .arg(screenKey));
}

// Any other outcome breaks the row of refusals. Four times 422 followed by one 503 clears the
// counter, after which five new lasting refusals are needed; the fifth in a row returns true.
bool BufferedKdsHubPostbus::countRefusal(const QString& documentId, const KdsHubAflevering& answer) {
    if (!answer.isBlijvendGeweigerd()) {
        _weigeringen.erase(documentId);
        return false;
    }
    return ++_weigeringen[documentId] >= kMaxWeigeringen;
}

void BufferedKdsHubPostbus::setBezorger(Bezorger bezorger) {
    _bezorger = std::move(bezorger);
}

void BufferedKdsHubPostbus::setWachtend(int count) {
    if (count == _wachtend)
        return;
    // Assigned before the signal, so a listener that calls wachtend() sees the new count.
    _wachtend = count;
    Q_EMIT wachtendChanged(count);
}

QCoro::Task<void> BufferedKdsHubPostbus::herstel() {
    // The postbus may end while a job runs (only outside production, where it lives for the process).
    const QPointer<BufferedKdsHubPostbus> self(this);
    // Awaited tasks are named first: GCC 12 may free temporaries of an awaited expression early.
    auto counting = asOutcome<std::exception>(
        _database.run([buffer = &_buffer](AppDatabase&) { return buffer->aantal(); }));
    const TaskOutcome<qint64> count = co_await guard(this, counting);
    if (!count || !self)
        co_return;
    setWachtend(static_cast<int>(count.value()));
    if (count.value() > 0 && _bezorger) {
        auto retrying = probeerOpnieuw();
        co_await guard(this, retrying);
    }
}

QCoro::Task<void> BufferedKdsHubPostbus::probeerOpnieuw() {
    // Checked and set without a suspension in between, so two runs cannot offer the same row at
    // the same time.
    if (_busy || !_bezorger)
        co_return;
    const QPointer<BufferedKdsHubPostbus> self(this);
    _busy = true;
    // The text of the step that failed; the remaining tickets wait for the next try.
    std::optional<QString> failure;
    auto listing = asOutcome<std::exception>(
        _database.run([buffer = &_buffer](AppDatabase&) { return buffer->lijst(); }));
    const TaskOutcome<std::vector<KdsBewaardeBon>> stored = co_await guard(this, listing);
    // After a failed listing the run goes on to the log line below, which needs no member; self is
    // checked again after it.
    if (stored && !self)
        co_return;
    if (!stored)
        failure = stored.errorMessage();
    for (std::size_t i = 0; !failure && i < stored->size(); ++i) {
        const KdsBewaardeBon bon = stored.value()[i];
        std::optional<Json> ticket = buffered_kds_hub_postbus_detail::readTicketText(bon.ticketJson);
        // An unreadable ticket is dropped; one refused for good too often is set aside.
        std::optional<int> setAsideStatus;
        if (ticket) {
            // The run works on a copy, since setBezorger may replace or clear the member while the
            // delivery is suspended. If it was cleared between two tickets, the answer stays
            // undelivered and the run ends.
            Bezorger bezorger = _bezorger;
            KdsHubAflevering answer;
            if (bezorger) {
                auto delivering = asOutcome<std::exception>(
                    [&] { return bezorger(bon.schermKey, bon.documentId, *ticket); });
                const TaskOutcome<KdsHubAflevering> delivery = co_await guard(this, delivering);
                // A deliverer that threw leaves the default answer, without a status: it counts as
                // a passing failure and clears the refusal counter.
                if (delivery)
                    answer = delivery.value();
            }
            if (!self)
                co_return;
            if (!answer.bezorgd) {
                // Stopping here keeps later tickets from overtaking this one; its row stays first
                // for the next run.
                if (!countRefusal(bon.documentId, answer))
                    break;
                setAsideStatus = answer.status;
            }
            _weigeringen.erase(bon.documentId);
        }
        // Reached by delivered, unreadable and set-aside tickets. Only the last kind has a status
        // here, so the other two are deleted. Waiting for the job before the next ticket means a
        // failed removal ends the loop.
        auto removing = asOutcome<std::exception>(
            _database.run([buffer = &_buffer, documentId = bon.documentId, setAsideStatus](AppDatabase&) {
                if (setAsideStatus)
                    buffer->zetOpzij(documentId, *setAsideStatus);
                else
                    buffer->verwijder(documentId);
            }));
        const TaskOutcome<void> removed = co_await guard(this, removing);
        if (removed && !self)
            co_return;
        if (!removed)
            failure = removed.errorMessage();
        else if (setAsideStatus)
            Q_EMIT meldingVoorOperator(
                buffered_kds_hub_postbus_detail::setAsideText(bon.schermKey, *setAsideStatus));
    }
    // Skipped after a failure, in which case the waiting count keeps its earlier value.
    if (!failure) {
        auto counting = asOutcome<std::exception>(
            _database.run([buffer = &_buffer](AppDatabase&) { return buffer->aantal(); }));
        const TaskOutcome<qint64> count = co_await guard(this, counting);
        if (count && !self)
            co_return;
        if (count)
            setWachtend(static_cast<int>(count.value()));
        else
            failure = count.errorMessage();
    }
    if (failure)
        vlog(QStringLiteral("[KdsHubPostbus] opnieuw proberen mislukt: ") + *failure);
    if (!self)
        co_return;
    _busy = false;
    // Rows left behind by a refusal, or added during the run, keep the timer ticking; an empty
    // buffer stops it until a later store or run.
    if (_wachtend > 0) {
        if (!_retryTimer.isActive())
            _retryTimer.start();
    } else {
        _retryTimer.stop();
    }
}

} // namespace venquil
