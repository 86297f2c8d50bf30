#pragma once

#include "core/json/qt_json.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <variant>

namespace venquil {

// What a pure rule (validator, state machine, guard) returns when it refuses.
struct ValidationIssue {
    QString reasonCode; // dotted lower case
    QString message;
    bool operator==(const ValidationIssue&) const = default;
};

struct CommandError {
    QString code;    // dotted lower case, e.g. "validation.required"
    QString message; // English for shape checks, Dutch for operator rules
    Json details = Json::object();

    bool operator==(const CommandError&) const = default;

    static CommandError fromIssue(const ValidationIssue& issue) { return {issue.reasonCode, issue.message}; }
};

// The value of a command that yields nothing.
using Nothing = std::monostate;

template <typename R> struct CommandSuccess {
    R value;
    bool operator==(const CommandSuccess&) const = default;
};

struct CommandFailure {
    CommandError error;
    bool operator==(const CommandFailure&) const = default;
};

// Success with a value, or failure with an error. Failures are returned, never thrown.
template <typename R> class CommandResult {
public:
    static CommandResult success(R value = R{}) { return CommandResult(CommandSuccess<R>{std::move(value)}); }
    static CommandResult failure(CommandError error) {
        return CommandResult(CommandFailure{std::move(error)});
    }
    static CommandResult failure(const ValidationIssue& issue) {
        return failure(CommandError::fromIssue(issue));
    }

    bool isSuccess() const { return std::holds_alternative<CommandSuccess<R>>(_value); }
    bool isFailure() const { return !isSuccess(); }

    std::optional<R> valueOrNull() const {
        if (isSuccess())
            return std::get<CommandSuccess<R>>(_value).value;
        return std::nullopt;
    }
    std::optional<CommandError> errorOrNull() const {
        if (isFailure())
            return std::get<CommandFailure>(_value).error;
        return std::nullopt;
    }

    // Checked accessors: calling the wrong one is a programming error.
    const R& value() const {
        if (!isSuccess())
            throw std::logic_error("CommandResult::value on a failure");
        return std::get<CommandSuccess<R>>(_value).value;
    }
    const CommandError& error() const {
        if (!isFailure())
            throw std::logic_error("CommandResult::error on a success");
        return std::get<CommandFailure>(_value).error;
    }

    bool operator==(const CommandResult&) const = default;

private:
    explicit CommandResult(std::variant<CommandSuccess<R>, CommandFailure> value)
        : _value(std::move(value)) {}
    std::variant<CommandSuccess<R>, CommandFailure> _value;
};

} // namespace venquil
