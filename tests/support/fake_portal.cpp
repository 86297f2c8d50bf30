/*
 * Answers the register's sync requests from a folder of JSON files that is read anew on each
 * request, so a file changed by setExport() shows in the next fetch. The constructor fills the
 * folder and hands answer() to the API fake as its responder; the setters only change files or the
 * fields answer() reads. The functions that report on traffic keep no lists of their own: they
 * filter the API fake's recorded requests by method and path each time they are called.
 */
#include "support/fake_portal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace venquil::testing {

namespace {

QString fixtureFolder() {
    // The fixtures are found beside this source file through the path it was compiled under, so
    // the source tree must still be there when the tests run.
    return QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("portal_exports"));
}

// Cuts by length alone, without comparing the prefix: "/customer/v1/device/sync/export/tax-rates"
// gives "export/tax-rates", and a path shorter than the prefix gives an empty string.
QString sectionPart(const QString& path) {
    return path.mid(static_cast<int>(qstrlen(FakePortal::kSyncPath)));
}

} // namespace

FakePortal::FakePortal() {
    const QDir source(fixtureFolder());
    for (const QString& name : source.entryList({QStringLiteral("*.json")}, QDir::Files))
        QFile::copy(source.filePath(name), QDir(_dir.path()).filePath(name));
    _api.respondToOthers([this](const RecordedRequest& request) { return answer(request); });
}

void FakePortal::setExport(const QString& pathName, const std::optional<QByteArray>& json) {
    const QString path = QDir(_dir.path()).filePath(pathName + QStringLiteral(".json"));
    QFile::remove(path);
    // No value leaves the section without a file, while an empty byte array still writes one,
    // which is then answered with 200 and an empty body.
    if (!json)
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*json) != json->size())
        qFatal("FakePortal: cannot write an export file");
}

void FakePortal::setPendingExports(const QStringList& sections) {
    QByteArray json = "{\"pendingExports\":[";
    // The names go in unescaped. Sections a and b give
    // {"pendingExports":[{"section":"a"},{"section":"b"}]}, and an empty list gives an empty
    // array.
    for (int i = 0; i < sections.size(); ++i)
        json += (i ? ",{\"section\":\"" : "{\"section\":\"") + sections[i].toUtf8() + "\"}";
    setExport(QStringLiteral("pending-exports"), json + "]}");
}

CannedResponse FakePortal::answer(const RecordedRequest& request) {
    if (!request.path.startsWith(QLatin1String(kSyncPath)))
        return CannedResponse{404, QByteArray()};
    const QString part = sectionPart(request.path);
    if (request.method == QLatin1String("POST") && part.startsWith(QLatin1String("export/")) &&
        part.endsWith(QLatin1String("/ack")))
        return CannedResponse{_ackStatus, QByteArrayLiteral("{}")};
    if (request.method == QLatin1String("POST") && part.startsWith(QLatin1String("import/"))) {
        CannedResponse pushed{_importStatus, QByteArrayLiteral("{}")};
        pushed.hang = _importHang;
        return pushed;
    }
    if (request.method != QLatin1String("GET"))
        return CannedResponse{404, QByteArray()};
    QString file;
    if (part == QLatin1String("pending-exports")) {
        // Being down affects this list only; exports, pushes and acknowledgements are answered as
        // before.
        if (_down)
            return CannedResponse{503, QByteArray()};
        // The list is itself a file in the folder, pending-exports.json, so setExport() can also
        // replace or remove it.
        file = part;
    } else if (part == QLatin1String("pending-imports")) {
        return CannedResponse{200, _pendingImportsAnswer};
    } else if (part.startsWith(QLatin1String("export/"))) {
        // 7 is the length of "export/", here and in the functions below; "import/" is equally
        // long.
        file = part.mid(7);
    } else {
        return CannedResponse{404, QByteArray()};
    }
    QFile source(QDir(_dir.path()).filePath(file + QStringLiteral(".json")));
    if (!source.open(QIODevice::ReadOnly))
        return CannedResponse{503, QByteArray()};
    return CannedResponse{200, source.readAll()};
}

void FakePortal::setPendingImports(const QStringList& sections) {
    QByteArray json = "{\"pendingImports\":[";
    for (int i = 0; i < sections.size(); ++i)
        json += (i ? ",{\"section\":\"" : "{\"section\":\"") + sections[i].toUtf8() + "\"}";
    // Kept in memory rather than in a file, and shares its field with setPendingImportsAnswer(),
    // so the later call of the two wins.
    _pendingImportsAnswer = json + "]}";
}

std::vector<FakePortal::Import> FakePortal::imports() const {
    std::vector<Import> received;
    // The answer's status plays no part here, so pushes refused with the default 404 are listed
    // too.
    for (const RecordedRequest& request : _api.requests()) {
        const QString part = sectionPart(request.path);
        if (request.method == QLatin1String("POST") && part.startsWith(QLatin1String("import/")))
            received.push_back(Import{part.mid(7), request.body, request.headers});
    }
    return received;
}

QStringList FakePortal::fetchedExports() const {
    QStringList names;
    for (const RecordedRequest& request : _api.requests()) {
        const QString part = sectionPart(request.path);
        // Counts as fetched even when the section had no file and got a 503.
        if (request.method == QLatin1String("GET") && part.startsWith(QLatin1String("export/")))
            names.push_back(part.mid(7));
    }
    return names;
}

std::vector<FakePortal::Ack> FakePortal::acks() const {
    std::vector<Ack> received;
    for (const RecordedRequest& request : _api.requests()) {
        const QString part = sectionPart(request.path);
        if (request.method == QLatin1String("POST") && part.startsWith(QLatin1String("export/")) &&
            part.endsWith(QLatin1String("/ack")))
            received.push_back(Ack{part.mid(7).chopped(4), request.body});
    }
    return received;
}

int FakePortal::pendingExportsRequests() const {
    int count = 0;
    for (const RecordedRequest& request : _api.requests())
        count += request.path.endsWith(QLatin1String("pending-exports")) ? 1 : 0;
    return count;
}

QStringList FakePortal::pendingKindsInOrder() const {
    QStringList kinds;
    for (const RecordedRequest& request : _api.requests()) {
        // Repeated polls each add an entry, so a test can check how the two kinds alternate.
        if (request.path.endsWith(QLatin1String("pending-imports")))
            kinds.push_back(QStringLiteral("imports"));
        else if (request.path.endsWith(QLatin1String("pending-exports")))
            kinds.push_back(QStringLiteral("exports"));
    }
    return kinds;
}

} // namespace venquil::testing
