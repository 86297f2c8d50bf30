#pragma once

// A stand-in for the machine's printer spooler: lists the names it was given and keeps what is sent. Tests
// that start a sales session use it so no real spooler is asked (one may browse the network for printers).
// A test may make it hold the jobs it accepts (a paused queue), refuse them with the spooler's reason, or
// hang on them (a daemon that does not answer), and its printer list may give no answer.

#include "platform/raw_printer_spooler.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace venquil::testing {

class FakePrinterSpooler : public platform::RawPrinterSpooler {
public:
    explicit FakePrinterSpooler(QStringList printers = {}) : _printers(std::move(printers)) {}

    // Called on a print lane.
    platform::RawSpoolerJob sendRawBytes(const QByteArray& bytes, const QString& printerName) override {
        std::unique_lock lock(_mutex);
        if (_hangs) {
            // A daemon that does not answer: the call returns only once released (at most 30 s) and fails.
            ++_hanging;
            _changed.notify_all();
            _changed.wait_for(lock, std::chrono::seconds(30), [this] { return !_hangs; });
            --_hanging;
            _changed.notify_all();
            throw platform::RawPrinterSpoolerError(QStringLiteral("print.spooler_failed: geen antwoord."));
        }
        if (_refusal)
            throw platform::RawPrinterSpoolerError(*_refusal);
        sent.emplace_back(printerName, bytes);
        return {int(sent.size()), _holds};
    }
    QStringList listPrinters() override {
        const std::lock_guard lock(_mutex);
        if (!_listAnswers)
            throw platform::RawPrinterSpoolerError(
                QStringLiteral("print.spooler_unreachable: Het printsysteem (CUPS) is niet bereikbaar."));
        return _printers;
    }
    // From now on the printer list names `printers`.
    void setPrinters(QStringList printers) {
        const std::lock_guard lock(_mutex);
        _printers = std::move(printers);
    }
    // From now on the printer list is answered (true) or the spooler cannot be asked for it (false).
    void answerList(bool answers) {
        const std::lock_guard lock(_mutex);
        _listAnswers = answers;
    }

    // From now on the queue holds what it accepts (true) or prints it (false).
    void holdJobs(bool holds) {
        const std::lock_guard lock(_mutex);
        _holds = holds;
    }
    // From now on every job is refused with `reason` ("print.…: …"); none: accepted again.
    void refuseJobs(std::optional<QString> reason) {
        const std::lock_guard lock(_mutex);
        _refusal = std::move(reason);
    }
    // From now on every job hangs inside the spooler (true) until this is called with false.
    void hangJobs(bool hangs) {
        const std::lock_guard lock(_mutex);
        _hangs = hangs;
        _changed.notify_all();
    }
    // How many jobs hang inside the spooler now.
    int hangingCount() {
        const std::lock_guard lock(_mutex);
        return _hanging;
    }
    std::size_t sentCount() {
        const std::lock_guard lock(_mutex);
        return sent.size();
    }

    std::vector<std::pair<QString, QByteArray>> sent;

private:
    std::mutex _mutex;
    QStringList _printers;
    std::condition_variable _changed;
    bool _holds = false;
    bool _hangs = false;
    bool _listAnswers = true;
    int _hanging = 0;
    std::optional<QString> _refusal;
};

} // namespace venquil::testing
