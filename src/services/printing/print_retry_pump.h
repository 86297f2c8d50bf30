#pragma once

// Retries unprinted tickets in the background: every interval (20 s) the oldest "pending" and "failed"
// order tickets, online order tickets and order-number tickets are printed again through the
// orchestrator, oldest first. Receipts, bills, reports and gift cards are never retried here.

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>

namespace venquil {

class AppDatabase;
class PrintOrchestrator;

class PrintRetryPump : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultInterval{20'000};

    // The retried document types.
    static QStringList retriedTypes();

    PrintRetryPump(AppDatabase& database, PrintOrchestrator& orchestrator,
                   std::chrono::milliseconds interval = kDefaultInterval, QObject* parent = nullptr);

    // Starts the periodic ticks (the first one interval after this call); later calls do nothing.
    void start();

    // One pass, as the timer runs it: does nothing while another pass is running. Every print error is
    // swallowed (the journal rows record it); an error while listing or loading a document ends the pass.
    QCoro::Task<void> tick();
    bool isBusy() const { return _busy; }

    // At start-up, once, before start(): tickets an ended process left in "printing" become "failed", so
    // the pump prints them again. Documents being printed right now are left alone. The number of rows
    // changed; database errors reach the caller.
    QCoro::Task<int> recoverInterruptedTickets();

private:
    QCoro::Task<void> runPass();

    AppDatabase& _database;
    PrintOrchestrator& _orchestrator;
    std::chrono::milliseconds _interval;
    QTimer _timer;
    bool _busy = false;
};

} // namespace venquil
