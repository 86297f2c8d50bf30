#pragma once

#include "core/commands/runtime_command_handler.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <functional>

namespace venquil::testing {

// A command bus over one database, built inside a job as production code does.
struct Bus {
    explicit Bus(AppDatabase& database)
        : transactions(database), idempotency(database), handler(transactions, idempotency) {}
    RuntimeTransactionRepository transactions;
    CommandIdempotencyRepository idempotency;
    RuntimeCommandHandler handler;
};

// Metadata with a given command id at a fixed time, from device "device-1".
inline CommandMetadata metadataFor(const QString& commandId,
                                   const QDateTime& createdAt = QDateTime::fromSecsSinceEpoch(1765790527,
                                                                                              Qt::UTC)) {
    return CommandMetadata{commandId, QStringLiteral("device-1"), createdAt, QStringLiteral("user-1"), false};
}

// An executor whose behaviour is a function, for tests of the bus and of code around it.
template <RuntimeCommand C, typename R> class LambdaExecutor : public RuntimeCommandExecutor<C, R> {
public:
    explicit LambdaExecutor(std::function<CommandResult<R>(const C&)> body) : _body(std::move(body)) {}
    CommandResult<R> execute(const C& command) override {
        ++calls;
        return _body(command);
    }
    int calls = 0;

private:
    std::function<CommandResult<R>(const C&)> _body;
};

} // namespace venquil::testing
