#pragma once

// The operator texts of the sales session's failures: the plain text of a failed command and the Dutch text
// shown for anything an operation throws.

#include <QString>

#include <stdexcept>

namespace venquil {

struct CommandError;

// What an operation of the sales session throws for a refused step; its text form is "Bad state: " and the
// message, as the error mapper expects.
class PosShellStateError : public std::runtime_error {
public:
    explicit PosShellStateError(const QString& message);
    const QString& message() const { return _message; }

private:
    QString _message;
};

// "code: message", with " (exception)" for an unhandled exception that names one; "Command failed." without
// an error.
QString posShellCommandErrorText(const CommandError* error);

// The Dutch text for a thrown error's text: the error mapper's translation of a "code: message" text, else
// the first known key the text contains, else the text itself.
QString posShellFriendlyErrorMessage(const QString& text);

} // namespace venquil
