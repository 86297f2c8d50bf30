#pragma once

#include <QString>
#include <QStringList>

namespace venquil::platform {

// The option a restarted program receives: the process id of the instance that started it, so that the
// new instance waits for the old one to end before it checks for another running copy.
inline constexpr const char* kWaitForProcessOption = "--wacht-op-pid=";

// Whether a process with this id still runs (a process that has ended but was not yet reaped by its
// parent counts as ended: it holds no files any more).
bool processIsRunning(qint64 processId);

// The arguments of a restart of the process `processId`: the old instance's own options (`ownOptions`,
// without the program name), so its window comes back as it was started, with the wait option for this
// process in place of any earlier one.
QStringList restartArguments(qint64 processId, const QStringList& ownOptions = {});

// Starts `program` as a new process with `restartArguments(own process id, own options)`, directly (not
// through a shell), detached from this one. True once the new process has started; `error` says why not.
bool startProgramAsRestart(const QString& program, QString* error = nullptr);

// Restarts the register program: starts its own executable again and, once that has started, ends the
// event loop with exit code 0 so the process shuts down in order. When the new process cannot be started
// nothing ends and false is returned, so the caller can say so instead of leaving the register closed.
bool herstartKassaApp(QString* error = nullptr);

} // namespace venquil::platform
