#pragma once

// A test page on one chosen print target: a "test" document whose payload names the target, queued with
// a "pending" journal row, and printed through a print request after the commit.

#include "core/commands/runtime_command_executor.h"
#include "core/runtime/id_source.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

namespace venquil {

class AppDatabase;
class PrintRequestPublisher;

struct TestPrintCommand {
    CommandMetadata metadata;
    QString targetId;
    QString message;
};

// Result: the id of the new "test" document. One executor serves one command.
class TestPrintCommandExecutor : public RuntimeCommandExecutor<TestPrintCommand, QString>,
                                 public RuntimeCommandPostCommitHook<TestPrintCommand, QString> {
public:
    static constexpr const char* kTargetNotConfiguredCode = "print.target_not_configured";

    // `publisher` and `ids` must outlive the executor.
    TestPrintCommandExecutor(AppDatabase& database, PrintRequestPublisher& publisher,
                             IdSource& ids = UuidIdSource::instance());

    CommandResult<QString> execute(const TestPrintCommand& command) override;
    void onCommitted(const TestPrintCommand& command, const CommandResult<QString>& result) override;

private:
    AppDatabase& _database;
    PrintRequestPublisher& _publisher;
    IdSource& _ids;
    std::optional<std::pair<QString, QDateTime>> _pending;
};

} // namespace venquil
