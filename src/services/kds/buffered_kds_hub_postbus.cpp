#include "services/kds/buffered_kds_hub_postbus.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/services/kds/kds_hub_buffer.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QMetaObject>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <exception>

namespace venquil {

namespace buffered_kds_hub_postbus_detail {

// The stored ticket; an object in every case but text that is no JSON at all (none: the row is dropped).
std::optional<Json> readTicketText(const QString& text) {
    try {
        Json ticket = parsePeerJsonOrThrow(text);
        if (!ticket.is_object())
            ticket = Json::object();
        return ticket;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace buffered_kds_hub_postbus_detail

BufferedKdsHubPostbus::BufferedKdsHubPostbus(AppDatabase& database, KdsHubBuffer& buffer,
                                             std::chrono::milliseconds retryInterval, QObject* parent)
    : QObject(parent), _database(database), _buffer(buffer) {
    _retryTimer.setInterval(retryInterval);
    connect(&_retryTimer, &QTimer::timeout, this, [this] { [[maybe_unused]] auto run = probeerOpnieuw(); });
}

bool BufferedKdsHubPostbus::verstuur(const QString& documentId, const QString& screenKey,
                                     const Json& ticket) {
    const QString ticketJson = jsonText(ticket);
    const auto store = [buffer = &_buffer, documentId, screenKey, ticketJson](AppDatabase&) {
        buffer->zet(documentId, screenKey, ticketJson);
    };
    try {
        if (_database.isWorkerThread()) {
            store(_database);
        } else {
            // Not inside a job: store in one of its own and follow up when it is done.
            auto stored = _database.run(store);
            stored.then(this, [this] { afterStore(); }).onFailed(this, [](const std::exception& error) {
                vlog(QStringLiteral("[KdsHubPostbus] bewaren mislukt: ") + QString::fromUtf8(error.what()));
            });
            return false;
        }
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[KdsHubPostbus] bewaren mislukt: ") + QString::fromUtf8(error.what()));
        return false;
    }
    // The job that stored it has yet to commit; the follow-up runs as a later job on the event loop.
    QMetaObject::invokeMethod(
        this, [this] { afterStore(); }, Qt::QueuedConnection);
    return false;
}

void BufferedKdsHubPostbus::afterStore() {
    if (_bezorger) {
        [[maybe_unused]] auto run = probeerOpnieuw();
        return;
    }
    [[maybe_unused]] auto refresh = herstel();
    if (!_retryTimer.isActive())
        _retryTimer.start();
}

void BufferedKdsHubPostbus::setBezorger(Bezorger bezorger) {
    _bezorger = std::move(bezorger);
}

void BufferedKdsHubPostbus::setWachtend(int count) {
    if (count == _wachtend)
        return;
    _wachtend = count;
    Q_EMIT wachtendChanged(count);
}

QCoro::Task<void> BufferedKdsHubPostbus::herstel() {
    // The postbus may end while a job runs (only outside production, where it lives for the process).
    const QPointer<BufferedKdsHubPostbus> self(this);
    // Awaited tasks are named first: GCC 12 may free temporaries of an awaited expression early.
    auto counting = asOutcome<std::exception>(
        _database.run([buffer = &_buffer](AppDatabase&) { return buffer->aantal(); }));
    const TaskOutcome<qint64> count = co_await counting;
    if (!count || !self)
        co_return;
    setWachtend(static_cast<int>(count.value()));
    if (count.value() > 0 && _bezorger) {
        auto retrying = probeerOpnieuw();
        co_await retrying;
    }
}

QCoro::Task<void> BufferedKdsHubPostbus::probeerOpnieuw() {
    if (_busy || !_bezorger)
        co_return;
    const QPointer<BufferedKdsHubPostbus> self(this);
    _busy = true;
    // The text of the step that failed; the remaining tickets wait for the next try.
    std::optional<QString> failure;
    auto listing = asOutcome<std::exception>(
        _database.run([buffer = &_buffer](AppDatabase&) { return buffer->lijst(); }));
    const TaskOutcome<std::vector<KdsBewaardeBon>> stored = co_await listing;
    if (stored && !self)
        co_return;
    if (!stored)
        failure = stored.errorMessage();
    for (std::size_t i = 0; !failure && i < stored->size(); ++i) {
        const KdsBewaardeBon bon = stored.value()[i];
        std::optional<Json> ticket = buffered_kds_hub_postbus_detail::readTicketText(bon.ticketJson);
        if (ticket) {
            Bezorger bezorger = _bezorger;
            bool delivered = false;
            if (bezorger) {
                auto delivering = asOutcome<std::exception>(
                    [&] { return bezorger(bon.schermKey, bon.documentId, *ticket); });
                const TaskOutcome<bool> answer = co_await delivering;
                delivered = answer && answer.value();
            }
            if (!self)
                co_return;
            if (!delivered)
                break;
        }
        auto removing =
            asOutcome<std::exception>(_database.run([buffer = &_buffer, documentId = bon.documentId](
                                                        AppDatabase&) { buffer->verwijder(documentId); }));
        const TaskOutcome<void> removed = co_await removing;
        if (removed && !self)
            co_return;
        if (!removed)
            failure = removed.errorMessage();
    }
    if (!failure) {
        auto counting = asOutcome<std::exception>(
            _database.run([buffer = &_buffer](AppDatabase&) { return buffer->aantal(); }));
        const TaskOutcome<qint64> count = co_await counting;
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
    if (_wachtend > 0) {
        if (!_retryTimer.isActive())
            _retryTimer.start();
    } else {
        _retryTimer.stop();
    }
}

} // namespace venquil
