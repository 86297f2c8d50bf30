#pragma once

// The update package on disk: unpacking it into a staging folder beside the program folder, and the
// updater's swap of the staged folder into place. Synchronous; the swap runs in the staged program itself
// after the old program has ended.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace venquil {

// Unpacks every entry of `zipPath` into `folder` (created; an older one removed first). Entry names with
// "..", a drive letter or a leading separator are refused, as is more than `maxBytes` unpacked. Throws
// std::runtime_error with a Dutch text.
void unpackUpdatePackage(const QString& zipPath, const QString& folder, qint64 maxBytes);

// The folder inside `folder` that holds `executableName`: the folder itself or its only subfolder; empty
// when neither does.
QString stagedProgramFolder(const QString& folder, const QString& executableName);

// The options of the updater mode of the program.
inline constexpr const char* kUpdateInstallOption = "--update-installeer=";

// What the updater mode works on.
struct UpdateSwapPlan {
    QString programFolder;  // the folder of the installed program
    QString stagedFolder;   // the verified, unpacked new program
    QString executableName; // started from the program folder after the swap
    QString packagePath;    // removed at the end
    QString logPath;        // "venquil_update.log", appended to
    qint64 waitForPid = 0;
};

// The system as the swap sees it; `real()` uses the file system, the process table and a detached start.
struct UpdateSwapSystem {
    std::function<bool(qint64 pid)> processRunning;
    std::function<bool(const QString& from, const QString& to, QString* error)> rename;
    std::function<void(int ms)> sleep;
    std::function<void(const QString& folder)> clearOriginMark;
    std::function<bool(const QString& program, const QString& workingFolder, QString* error)> start;
    std::function<QDateTime()> now;

    static UpdateSwapSystem real();
};

// Waits for the old program (at most 60 s), renames the program folder to "<folder>.vorige" and the staged
// folder to the program folder (6 tries, 2 s apart; the first rename undone when the second fails), clears
// the origin marks, starts the program and removes the package and the previous folder. Every step is
// logged. Answers 0 when the new program runs from the program folder, 1 otherwise.
int runUpdateSwap(const UpdateSwapPlan& plan, const UpdateSwapSystem& system);

// The updater mode: when `arguments` hold "--update-installeer=<program folder>" (with
// "--wacht-op-pid=<pid>"), swaps this program's own folder into place with the package and log of the
// temporary folder, and answers the exit code; none for a normal start. Call it once the application object
// exists.
std::optional<int> runUpdaterModeIfAsked(const QStringList& arguments);

// The suffixes of the previous program folder and of the staging folder beside the program folder.
inline constexpr const char* kPreviousFolderSuffix = ".vorige";
inline constexpr const char* kUpdateStagingSuffix = ".nieuw";

} // namespace venquil
