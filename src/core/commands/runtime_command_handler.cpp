#include "core/commands/runtime_command_handler.h"

#include "core/database/sql/sql_error.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace venquil {

CommandError RuntimeCommandHandler::alreadyExecutedError() {
    return {QString::fromLatin1(kAlreadyExecutedCode),
            QStringLiteral("Command already executed successfully.")};
}

namespace {
// A command that found the database held by another connection tells the operator what to do; any other
// exception gets the bus's fixed English text.
QString failureMessage(const std::exception_ptr& thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const sql::SqlError& error) {
        if (error.isBusy())
            return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("Unhandled exception while executing command.");
}

QString exceptionText(const std::exception_ptr& thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? RuntimeCommandHandler::commandTypeName(*type) : QStringLiteral("unknown exception");
    }
}
} // namespace

CommandError RuntimeCommandHandler::unhandledExceptionError(const std::exception_ptr& thrown,
                                                            const QString& commandType,
                                                            const CommandMetadata& metadata) {
    Json details = Json::object();
    details["exception"] = exceptionText(thrown);
    // C++ exceptions carry no trace of where they were thrown.
    details["stackTrace"] = "";
    details["commandType"] = commandType;
    details["commandId"] = metadata.commandId;
    details["sourceDeviceId"] = metadata.sourceDeviceId;
    return {QString::fromLatin1(kUnhandledExceptionCode), failureMessage(thrown), std::move(details)};
}

QString RuntimeCommandHandler::commandTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    // Keep the last component of a qualified name, ignoring template arguments.
    const qsizetype templateStart = name.indexOf(QLatin1Char('<'));
    const qsizetype lastScope =
        name.lastIndexOf(QStringLiteral("::"), templateStart < 0 ? -1 : templateStart);
    if (lastScope >= 0)
        name = name.mid(lastScope + 2);
    return name;
}

} // namespace venquil
