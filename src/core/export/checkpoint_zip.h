#pragma once

// The ZIP side of checkpoints through libzip: packing a folder under its own name (deflate, each entry
// with its file's time and mode), the SHA-256 of a file read as a stream, and reading back: the manifest
// entry and the database entry streamed into a file with a size limit. Entry names with ".." or an
// absolute path are refused. Errors throw std::runtime_error with a Dutch text.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace venquil {

struct ZipFileDigest {
    qint64 bytes = 0;
    QString sha256; // 64 lowercase hexadecimal digits
};

// Deflates finished files of a folder on background threads while the rest of the folder is still being
// written; `packFolderAndHash` then takes their deflated bytes unchanged. Each call of `deflate` writes one
// part archive beside the ZIP ("<zip>.pre<n>"); the parts of one lane are written one after the other, the
// two lanes at once. Going away cancels what still runs, waits for it and removes the parts.
class ZipPrepacker {
public:
    static constexpr int kLanes = 2;

    // Once `stop` is set, the parts under way end early and `finish` fails.
    explicit ZipPrepacker(const QString& zipPath, std::shared_ptr<const std::atomic<bool>> stop = nullptr);
    ~ZipPrepacker();
    ZipPrepacker(const ZipPrepacker&) = delete;
    ZipPrepacker& operator=(const ZipPrepacker&) = delete;

    // Makes the files first (given the flag that asks it to stop early), on the lane's thread.
    using Prepare = std::function<void(const std::atomic<bool>& cancelled)>;

    // Queues `files` (paths of finished files that no longer change, or that `prepare` writes) on `lane`
    // (0 or 1).
    void deflate(int lane, const QStringList& files, Prepare prepare = {});
    // Waits for every queued part; rethrows the first failure.
    void finish();

    struct State;
    State& state() { return *_state; }

private:
    std::unique_ptr<State> _state;
};

// Writes `zipPath` (replacing a file of that name) with every file and folder below `folder`, under the
// folder's own name; then reads the finished file back for its length and SHA-256. Files that `prepacked`
// (finished first) deflated keep those bytes; the others are deflated here. Once `stop` is set the packing
// ends early (between blocks of data) with a failure and removes what it wrote, the ZIP included.
ZipFileDigest packFolderAndHash(const QString& folder, const QString& zipPath,
                                ZipPrepacker* prepacked = nullptr, const std::atomic<bool>* stop = nullptr);

// Read in blocks; fails once `stop` is set.
ZipFileDigest digestOfFile(const QString& path, const std::atomic<bool>* stop = nullptr);

// Whether the file opens as a consistent ZIP archive (its central directory written whole).
bool isWholeZip(const QString& path);

// The first file entry, in archive order, whose name ends in "manifest.json" and has at most two
// slash-separated parts (backslashes count as slashes); throws "manifest.json niet gevonden in het
// ZIP-bestand" when there is none, or when the file is no ZIP.
QByteArray readCheckpointManifestEntry(const QString& zipPath);

// Streams the first file entry named "database/<fileName>" (at the end of the name) into `targetPath`;
// throws "<fileName> niet gevonden in de backup (database/ map ontbreekt)." when there is none.
void extractCheckpointDatabaseEntry(const QString& zipPath, const QString& fileName,
                                    const QString& targetPath, qint64 maxBytes);

// Whether an entry name is safe to read: no "..", not absolute, no drive letter.
bool zipEntryNameIsSafe(const QString& name);

} // namespace venquil
