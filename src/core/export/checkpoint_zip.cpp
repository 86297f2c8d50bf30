/*
 * Packs a folder into a ZIP with its SHA-256 and reads the manifest and the database back out of
 * such a ZIP, all through libzip. Deflating is spread over threads by writing part archives, whose
 * compressed bytes the final archive takes over. A ZipPrepacker can do part of that work
 * beforehand: its deflate calls queue files, finish waits for them, and packFolderAndHash then
 * uses the results. Failures leave as std::runtime_error with Dutch text, and misuse of the
 * prepacker as std::logic_error.
 */
#include "core/export/checkpoint_zip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace venquil {

namespace checkpoint_zip_detail {

[[noreturn]] void zipFail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

QString zipErrorText(zip_t* archive) {
    return QString::fromUtf8(zip_strerror(archive));
}

// Discarding closes an archive without writing its changes. An archive that goes out of scope
// through an exception therefore leaves no half-made ZIP; only closeZip writes.
struct ZipArchiveCloser {
    void operator()(zip_t* archive) const {
        if (archive)
            zip_discard(archive);
    }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveCloser>;

ZipArchive openZipForReading(const QString& zipPath) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    // On failure there is no archive to ask for the reason, only a code. The code is put into a
    // temporary error object, and its text is copied before that object is released.
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&details));
        zip_error_fini(&details);
        zipFail(QStringLiteral("Het bestand is geen leesbaar ZIP-bestand (%1).").arg(text));
    }
    return ZipArchive(archive);
}

QStringList zipNameParts(const QString& name) {
    QString normalized = name;
    // Backslashes count as separators too. A name ending in a slash yields an empty last part:
    // "a/b/" gives "a", "b" and "".
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normalized.split(QLatin1Char('/'));
}

bool isZipFileEntry(const char* name) {
    const size_t length = std::char_traits<char>::length(name);
    // A folder entry is recognised by its trailing slash, and an empty name is not a file either.
    return length > 0 && name[length - 1] != '/';
}

} // namespace checkpoint_zip_detail

using namespace checkpoint_zip_detail;

bool zipEntryNameIsSafe(const QString& name) {
    QString normalized = name;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Refuses absolute names and drive prefixes: "/x", "\x" and "C:x" all stop here.
    if (normalized.startsWith(QLatin1Char('/')) ||
        (normalized.size() > 1 && normalized.at(1) == QLatin1Char(':')))
        return false;
    for (const QString& part : normalized.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

ZipFileDigest digestOfFile(const QString& path, const std::atomic<bool>* stop) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        zipFail(QStringLiteral("Kan %1 niet lezen: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    constexpr qint64 kBlock = 1 << 20;
    while (!file.atEnd()) {
        // The stop flag is looked at between blocks of 1 MiB, so a stop takes effect after at most
        // one more block.
        if (stop && *stop)
            zipFail(QStringLiteral("Gestopt"));
        const QByteArray block = file.read(kBlock);
        // An empty block before the end means a read error. Without this test the loop would go
        // round forever, because the end is never reached.
        if (block.isEmpty() && !file.atEnd())
            zipFail(QStringLiteral("Kan %1 niet lezen.").arg(QFileInfo(path).fileName()));
        hash.addData(block);
    }
    return ZipFileDigest{file.size(), QString::fromLatin1(hash.result().toHex())};
}

bool isWholeZip(const QString& path) {
    int error = 0;
    // The extra flag makes libzip compare the archive's directory with its local headers while
    // opening. The entries themselves are not unpacked.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return false;
    zip_discard(archive);
    return true;
}

namespace checkpoint_zip_detail {

// One entry of the folder to pack, in the order the folder is listed.
struct PackEntry {
    QByteArray name; // below the top folder; a folder's name without its trailing slash
    QFileInfo info;
};

std::vector<PackEntry> listPackEntries(const QString& folder) {
    const QDir root(folder);
    const QString top = root.dirName();
    std::vector<PackEntry> entries;
    // Hidden files are included and links are followed. Folders get entries of their own, so empty
    // ones survive packing.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        QFileInfo info(it.next());
        // Names start with the packed folder's own name: for the folder "x/backup", the file
        // "x/backup/database/a.db" becomes "backup/database/a.db".
        entries.push_back({(top + QLatin1Char('/') + root.relativeFilePath(info.filePath())).toUtf8(), info});
    }
    return entries;
}

ZipArchive createZip(const QString& zipPath) {
    // An older file at this path is gone from here on, even when packing fails later.
    QFile::remove(zipPath);
    int error = 0;
    zip_t* raw = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!raw)
        zipFail(QStringLiteral("Kan het ZIP-bestand niet aanmaken (code %1).").arg(error));
    return ZipArchive(raw);
}

int stopCallback(zip_t*, void* flag) {
    // A non-zero answer tells libzip to cancel the close that is under way.
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

// The archive ends early (its close fails) once `stop` is set.
void stopWith(zip_t* archive, const std::atomic<bool>* stop) {
    // libzip keeps the bare pointer, so the flag must live until the archive is closed. The cast
    // only fits the void* parameter; the callback just reads the flag.
    if (stop)
        zip_register_cancel_callback_with_state(archive, stopCallback, nullptr,
                                                const_cast<std::atomic<bool>*>(stop));
}

void closeZip(ZipArchive archive) {
    // Ownership is given up before closing, because a successful zip_close frees the handle and
    // the smart pointer would free it again. After a failed close the handle is still ours: its
    // error text is copied first, then it is discarded.
    zip_t* closing = archive.release();
    if (zip_close(closing) < 0) {
        const QString text = zipErrorText(closing);
        zip_discard(closing);
        zipFail(QStringLiteral("Inpakken mislukt: %1").arg(text));
    }
}

// Adds a file entry from `source` (taken over, also when adding fails); its index.
zip_uint64_t addZipFile(zip_t* raw, const QByteArray& name, zip_source_t* source) {
    // A null source means that creating it failed; the reason lies in the archive it was created
    // for.
    if (!source)
        zipFail(QStringLiteral("Inpakken mislukt: %1").arg(zipErrorText(raw)));
    const zip_int64_t index =
        zip_file_add(raw, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // libzip takes over the source only when adding succeeds, so after a failure it has to be
        // freed here.
        zip_source_free(source);
        zipFail(QStringLiteral("Inpakken mislukt: %1").arg(zipErrorText(raw)));
    }
    return static_cast<zip_uint64_t>(index);
}

zip_uint64_t addZipFolder(zip_t* raw, const QByteArray& name) {
    const zip_int64_t index = zip_dir_add(raw, (name + "/").constData(), ZIP_FL_ENC_UTF_8);
    if (index < 0)
        zipFail(QStringLiteral("Inpakken mislukt: %1").arg(zipErrorText(raw)));
    return static_cast<zip_uint64_t>(index);
}

// The file's deflated entry, from the file itself.
zip_uint64_t addDeflatedFile(zip_t* raw, const PackEntry& entry) {
    // Start 0 and length -1 mean the whole file. Its data is read when the archive is closed, so
    // the file must still be there and unchanged at that moment.
    const zip_uint64_t index = addZipFile(
        raw, entry.name, zip_source_file(raw, QFile::encodeName(entry.info.filePath()).constData(), 0, -1));
    zip_set_file_compression(raw, index, ZIP_CM_DEFLATE, 6);
    return index;
}

void setEntryTimeAndMode(zip_t* raw, zip_uint64_t index, const QFileInfo& info) {
    zip_file_set_mtime(raw, index, static_cast<time_t>(info.lastModified().toSecsSinceEpoch()), 0);
    // Folders get mode 755 and files 644, whatever their own permissions are. The ZIP format keeps
    // the Unix mode in the upper 16 bits of the external attributes, hence the shift.
    const zip_uint32_t mode = info.isDir() ? 040755u : 0100644u;
    zip_file_set_external_attributes(raw, index, 0, ZIP_OPSYS_UNIX, mode << 16);
}

// Removes the part archives of a split pack on every way out.
struct PartFiles {
    std::array<QString, 2> paths;
    ~PartFiles() {
        for (const QString& path : paths)
            QFile::remove(path);
    }
};

// Below this many bytes of files one archive is written directly: splitting would not pay.
constexpr qint64 kSplitPackBytes = 8 * 1024 * 1024;

} // namespace checkpoint_zip_detail

namespace checkpoint_zip_detail {

// Both the prepacker and the final pack use this key, so a file is found again when its path was
// spelled differently: "a/./b" and "a/b" give the same key.
QString packKey(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Where a prepacked file's deflated bytes are: its part archive and its index there.
struct PackedEntry {
    QString partPath;
    zip_uint64_t index = 0;
};

} // namespace checkpoint_zip_detail

// The shared state of the caller and the lane threads. Each lane has one thread and its own queue,
// so jobs of one lane run in order while different lanes run side by side. The mutex guards the
// queues, `closed`, `failed`, `partPaths` and `packed` while threads run; `cancelled` is atomic
// because libzip's callback reads it without the lock.
struct ZipPrepacker::State {
    struct Job {
        QString partPath;
        QStringList files;
        ZipPrepacker::Prepare prepare;
    };
    struct Lane {
        std::thread thread;
        std::deque<Job> jobs;
    };

    QString zipPath;
    std::mutex mutex;
    std::condition_variable changed;
    std::array<Lane, kLanes> lanes;
    bool closed = false;
    std::atomic<bool> cancelled{false};
    std::shared_ptr<const std::atomic<bool>> externalStop;
    std::exception_ptr failed;
    std::vector<QString> partPaths;
    std::map<QString, PackedEntry> packed; // by packKey
    bool finished = false;

    // Two sources can stop the work: the prepacker's own flag, set by its destructor, and the
    // optional flag handed in by the caller.
    bool stopping() const { return cancelled || (externalStop && *externalStop); }

    static int cancelCallback(zip_t*, void* self) {
        return static_cast<const State*>(self)->stopping() ? 1 : 0;
    }

    void writePart(const Job& job) {
        // Runs on the lane's thread before any file of the job is opened, so it may still finish
        // those files.
        if (job.prepare)
            job.prepare(cancelled);
        // The preparation may have taken long, so the stop is checked again before a part archive
        // is made.
        if (stopping())
            return;
        ZipArchive archive = createZip(job.partPath);
        zip_register_cancel_callback_with_state(archive.get(), cancelCallback, nullptr, this);
        std::vector<std::pair<QString, zip_uint64_t>> entries;
        for (const QString& file : job.files)
            entries.emplace_back(packKey(file),
                                 addDeflatedFile(archive.get(), PackEntry{{}, QFileInfo(file)}));
        closeZip(std::move(archive));
        // Entries are recorded only after the part was closed successfully, so `packed` does not
        // point into an unfinished archive. The lock is taken this late so that deflating does not
        // hold up the other lane.
        const std::lock_guard lock(mutex);
        for (const auto& [key, index] : entries)
            packed[key] = PackedEntry{job.partPath, index};
    }

    void runLane(Lane& lane) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return closed || !lane.jobs.empty(); });
                // The wait ends with an empty queue only after closing. Jobs still queued at that
                // moment are worked off first.
                if (lane.jobs.empty())
                    return;
                job = std::move(lane.jobs.front());
                lane.jobs.pop_front();
                // After a failure or a stop the remaining jobs are taken off the queue without
                // being run, so the thread still reaches its end.
                if (failed || stopping())
                    continue;
            }
            try {
                writePart(job);
            } catch (...) {
                const std::lock_guard lock(mutex);
                // An exception must not leave a thread, as that would end the program. The first
                // one of all lanes is kept for finish to throw again.
                if (!failed)
                    failed = std::current_exception();
            }
        }
    }

    void stop() {
        {
            // Setting the flag under the mutex prevents a lane from testing it, missing the
            // notification and then waiting forever.
            const std::lock_guard lock(mutex);
            closed = true;
        }
        changed.notify_all();
        // A joined thread is no longer joinable, so a second call, such as the destructor's after
        // finish, passes over it.
        for (Lane& lane : lanes)
            if (lane.thread.joinable())
                lane.thread.join();
    }
};

ZipPrepacker::ZipPrepacker(const QString& zipPath, std::shared_ptr<const std::atomic<bool>> stop)
    : _state(std::make_unique<State>()) {
    _state->zipPath = zipPath;
    _state->externalStop = std::move(stop);
}

ZipPrepacker::~ZipPrepacker() {
    // The order matters: cancelling makes running jobs end early, joining waits for them, and only
    // then are the part files removed, since a thread could still be writing one. Because the
    // parts disappear here, the prepacker has to outlive the packFolderAndHash call that uses it.
    _state->cancelled = true;
    _state->stop();
    for (const QString& path : _state->partPaths)
        QFile::remove(path);
}

void ZipPrepacker::deflate(int lane, const QStringList& files, Prepare prepare) {
    State& state = *_state;
    // A lane number outside the range throws std::out_of_range.
    State::Lane& into = state.lanes.at(static_cast<size_t>(lane));
    {
        const std::lock_guard lock(state.mutex);
        if (state.closed)
            throw std::logic_error("the prepacker was finished");
        // Part names count up over all lanes, ".pre1", ".pre2" and so on, so two jobs never share
        // a file.
        const QString partPath =
            state.zipPath + QStringLiteral(".pre") + QString::number(state.partPaths.size() + 1);
        state.partPaths.push_back(partPath);
        into.jobs.push_back({partPath, files, std::move(prepare)});
    }
    state.changed.notify_all();
    // A lane's thread starts with its first job. The thread object is handled outside the mutex,
    // so deflate and finish must not be called from several threads at once.
    if (!into.thread.joinable())
        into.thread = std::thread([&state, &into] { state.runLane(into); });
}

void ZipPrepacker::finish() {
    // Unlike the destructor this does not cancel, so the queued jobs are completed before it
    // returns.
    _state->stop();
    _state->finished = true;
    // A job's own error goes before the general stop message.
    if (_state->failed)
        std::rethrow_exception(_state->failed);
    if (_state->stopping())
        zipFail(QStringLiteral("Gestopt"));
}

ZipFileDigest packFolderAndHash(const QString& folder, const QString& zipPath, ZipPrepacker* prepacked,
                                const std::atomic<bool>* stop) {
    if (stop && *stop)
        zipFail(QStringLiteral("Gestopt"));
    const std::vector<PackEntry> entries = listPackEntries(folder);
    const QByteArray top = QDir(folder).dirName().toUtf8();

    // Files deflated beforehand come from their part archives.
    std::map<QString, ZipArchive> prepackedParts;
    std::vector<const PackedEntry*> prepackedOf(entries.size(), nullptr);
    if (prepacked) {
        ZipPrepacker::State& state = prepacked->state();
        // After finish the lane threads are joined, which is why `packed` can be read below
        // without the mutex.
        if (!state.finished)
            throw std::logic_error("the prepacker must be finished before packing");
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].info.isDir())
                continue;
            const auto found = state.packed.find(packKey(entries[i].info.filePath()));
            // A file that was not deflated beforehand is no error; it is deflated further down.
            if (found == state.packed.end())
                continue;
            prepackedOf[i] = &found->second;
            // Each part archive is opened once, however many files come from it, and stays open
            // because its bytes are read only when the final archive is closed.
            if (!prepackedParts.count(found->second.partPath))
                prepackedParts.emplace(found->second.partPath, openZipForReading(found->second.partPath));
        }
    }

    // Deflating is the slow part: the other files go into two part archives, deflated at once on two
    // threads (largest files first, each to the lighter part), and the archive then takes each entry's
    // deflated bytes from its part unchanged. A small set of files is written directly.
    std::vector<size_t> files;
    qint64 totalBytes = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].info.isDir() && !prepackedOf[i]) {
            files.push_back(i);
            totalBytes += entries[i].info.size();
        }
    // A single file cannot be divided, so one of 50 MiB is written directly, while two of 5 and 4
    // MiB together pass the 8 MiB limit and are split.
    const bool split = files.size() >= 2 && totalBytes >= kSplitPackBytes;

    // Declared before the archives that read these files. Destruction runs in reverse, so the
    // archives are closed before the files are removed.
    PartFiles parts{{zipPath + QStringLiteral(".part1"), zipPath + QStringLiteral(".part2")}};
    std::vector<int> partOf(entries.size(), -1);
    std::vector<zip_uint64_t> indexInPart(entries.size(), 0);
    std::array<ZipArchive, 2> written;
    if (split) {
        std::vector<size_t> bySize = files;
        std::stable_sort(bySize.begin(), bySize.end(),
                         [&](size_t a, size_t b) { return entries[a].info.size() > entries[b].info.size(); });
        std::array<qint64, 2> load{0, 0};
        for (const size_t i : bySize) {
            // With sizes 6, 5, 4 and 1 the parts get 6 and 1 against 5 and 4, so 7 against 9.
            // Equal loads go to the first part.
            const int part = load[0] <= load[1] ? 0 : 1;
            partOf[i] = part;
            load[static_cast<size_t>(part)] += entries[i].info.size();
        }
        // Runs on two threads at once without a lock: `partOf` is only read by then, and each
        // thread writes the `indexInPart` elements of its own files only.
        const auto writePart = [&](int part) {
            ZipArchive archive = createZip(parts.paths[static_cast<size_t>(part)]);
            stopWith(archive.get(), stop);
            for (const size_t i : files)
                if (partOf[i] == part)
                    indexInPart[i] = addDeflatedFile(archive.get(), entries[i]);
            closeZip(std::move(archive));
        };
        std::exception_ptr otherFailed;
        std::thread other([&] {
            // The error is carried out of the thread and thrown again on the calling one.
            try {
                writePart(1);
            } catch (...) {
                otherFailed = std::current_exception();
            }
        });
        std::exception_ptr thisFailed;
        try {
            writePart(0);
        } catch (...) {
            thisFailed = std::current_exception();
        }
        // The join has to come before any rethrow, because destroying a thread that is still
        // joinable ends the program.
        other.join();
        if (thisFailed)
            std::rethrow_exception(thisFailed);
        if (otherFailed)
            std::rethrow_exception(otherFailed);
        for (size_t part = 0; part < 2; ++part)
            written[part] = openZipForReading(parts.paths[part]);
    }

    ZipArchive archive = createZip(zipPath);
    zip_t* raw = archive.get();
    stopWith(raw, stop);
    // The top folder needs an entry of its own, since the listing holds only what lies below it.
    addZipFolder(raw, top);
    for (size_t i = 0; i < entries.size(); ++i) {
        const PackEntry& entry = entries[i];
        zip_uint64_t index = 0;
        // An entry has one of four origins: a folder, a prepacked part, a direct deflate, or one
        // of the two parts made above. For both kinds of part ZIP_FL_COMPRESSED hands over the
        // deflated bytes as they are, so nothing is compressed twice.
        if (entry.info.isDir())
            index = addZipFolder(raw, entry.name);
        else if (prepackedOf[i])
            index = addZipFile(raw, entry.name,
                               zip_source_zip(raw, prepackedParts.at(prepackedOf[i]->partPath).get(),
                                              prepackedOf[i]->index, ZIP_FL_COMPRESSED, 0, -1));
        else if (partOf[i] < 0)
            index = addDeflatedFile(raw, entry);
        else
            index = addZipFile(raw, entry.name,
                               zip_source_zip(raw, written[static_cast<size_t>(partOf[i])].get(),
                                              indexInPart[i], ZIP_FL_COMPRESSED, 0, -1));
        setEntryTimeAndMode(raw, index, entry.info);
    }
    // The actual reading, deflating and copying happens in this call, so the source files and the
    // part archives must stay available until it returns.
    closeZip(std::move(archive));
    // The finished file is read back from disk, so size and hash describe what was really written.
    return digestOfFile(zipPath, stop);
}

QByteArray readCheckpointManifestEntry(const QString& zipPath) {
    ZipArchive archive = openZipForReading(zipPath);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !stat.name)
            continue;
        const QString name = QString::fromUtf8(stat.name);
        // Accepts the manifest at the top or one folder deep: "manifest.json" and
        // "backup/manifest.json" qualify, "a/b/manifest.json" is passed over. The first match in
        // archive order is used.
        if (!isZipFileEntry(stat.name) || !name.endsWith(QLatin1String("manifest.json")) ||
            zipNameParts(name).size() > 2 || !zipEntryNameIsSafe(name))
            continue;
        constexpr zip_uint64_t kMaxManifestBytes = 4 * 1024 * 1024;
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > kMaxManifestBytes)
            zipFail(QStringLiteral("manifest.json is te groot"));
        zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!file)
            zipFail(
                QStringLiteral("manifest.json kan niet gelezen worden: %1").arg(zipErrorText(archive.get())));
        QByteArray bytes;
        char buffer[16384];
        zip_int64_t read = 0;
        while ((read = zip_fread(file, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, static_cast<qsizetype>(read));
            // The stated size may be absent, so the bytes that really arrive are counted as well.
            if (static_cast<zip_uint64_t>(bytes.size()) > kMaxManifestBytes)
                break;
        }
        zip_fclose(file);
        // A negative count is a read or decompression error, whereas 0 is the normal end.
        if (read < 0)
            zipFail(QStringLiteral("manifest.json kan niet gelezen worden"));
        return bytes;
    }
    zipFail(QStringLiteral("manifest.json niet gevonden in het ZIP-bestand"));
}

void extractCheckpointDatabaseEntry(const QString& zipPath, const QString& fileName,
                                    const QString& targetPath, qint64 maxBytes) {
    ZipArchive archive = openZipForReading(zipPath);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !stat.name)
            continue;
        const QString name = QString::fromUtf8(stat.name);
        const QStringList parts = zipNameParts(name);
        // The file must lie directly in a folder named "database", at any depth:
        // "backup/database/a.db" and "database/a.db" match "a.db", a bare "a.db" does not.
        if (!isZipFileEntry(stat.name) || parts.size() < 2 || parts.last() != fileName ||
            parts.at(parts.size() - 2) != QLatin1String("database"))
            continue;
        // A matching entry with a refused name ends the extraction instead of being skipped. The
        // entry name does not decide where data is written; that is `targetPath` alone.
        if (!zipEntryNameIsSafe(name))
            zipFail(QStringLiteral("Ongeldige naam in de backup: %1").arg(name));
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > static_cast<zip_uint64_t>(maxBytes))
            zipFail(QStringLiteral("De database in de backup is te groot."));
        zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!file)
            zipFail(QStringLiteral("De database in de backup kan niet gelezen worden: %1")
                        .arg(zipErrorText(archive.get())));
        QFile target(targetPath);
        if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            zip_fclose(file);
            zipFail(
                QStringLiteral("Kan het tijdelijke bestand niet schrijven: %1").arg(target.errorString()));
        }
        std::unique_ptr<char[]> buffer(new char[1 << 16]);
        qint64 total = 0;
        zip_int64_t read = 0;
        while ((read = zip_fread(file, buffer.get(), 1 << 16)) > 0) {
            total += read;
            // The total is tested before writing, so the target never grows beyond `maxBytes` even
            // when the stated size was absent or too low. A failure leaves the partial file
            // behind; CheckpointRestore::extractAndVerify removes it.
            if (total > maxBytes || target.write(buffer.get(), read) != read) {
                zip_fclose(file);
                zipFail(total > maxBytes ? QStringLiteral("De database in de backup is te groot.")
                                         : QStringLiteral("Schrijven mislukt: %1").arg(target.errorString()));
            }
        }
        zip_fclose(file);
        if (read < 0)
            zipFail(QStringLiteral("De database in de backup is beschadigd (uitpakken mislukt)."));
        // QFile buffers its writes, so a full disk may show only at this flush.
        if (!target.flush())
            zipFail(QStringLiteral("Schrijven mislukt: %1").arg(target.errorString()));
        return;
    }
    // Reached when no entry matched.
    zipFail(fileName + QStringLiteral(" niet gevonden in de backup (database/ map ontbreekt)."));
}

} // namespace venquil
