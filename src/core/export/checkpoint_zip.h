#pragma once

// The ZIP side of checkpoints through libzip: packing a folder under its own name (deflate, each entry
// with its file's time and mode), the SHA-256 of a file read as a stream, and reading back: the manifest
// entry and the database entry streamed into a file with a size limit. Entry names with ".." or an
// absolute path are refused. Errors throw std::runtime_error with a Dutch text.

#include <QByteArray>
#include <QString>

namespace venquil {

struct ZipFileDigest {
    qint64 bytes = 0;
    QString sha256; // 64 lowercase hexadecimal digits
};

// Writes `zipPath` (replacing a file of that name) with every file and folder below `folder`, under the
// folder's own name; then reads the finished file back for its length and SHA-256.
ZipFileDigest packFolderAndHash(const QString& folder, const QString& zipPath);

ZipFileDigest digestOfFile(const QString& path);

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
