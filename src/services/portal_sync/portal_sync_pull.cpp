// The pull side of the portal sync: which sections the portal has ready, fetching and applying them in
// the fixed order, the failure count per section with its acknowledgement to the portal, the first full
// download with its outcome, and the sections held back while a local change waits for the portal.

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/portal_sync/pulled_article_sections.h"
#include "core/portal_sync/pulled_floor_sections.h"
#include "core/portal_sync/pulled_prompt_sections.h"
#include "core/portal_sync/pulled_reference_sections.h"
#include "core/portal_sync/pulled_screen_sections.h"
#include "core/portal_sync/pulled_user_sections.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/runtime/owner_guard.h"
#include "platform/documents_folder.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_image_download.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/runtime/task_outcome.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <exception>

namespace venquil {

namespace portal_sync_pull_detail {

// The sections whose local changes reach the portal through services of their own; a failed push of
// theirs holds the pull back whatever the portal's push permission.
bool pushedByOwnService(const QString& section) {
    // debouncedSections in the location settings leaves out the same two names. The two places
    // must agree, or turning the push permission off would remove marks that sectionHeldBack still
    // honours.
    return section == QLatin1String("tables") || section == QLatin1String("print_categories");
}

// Gives the stored names in stored order, without duplicates; nothing stored means nothing
// pending.
QStringList readPendingSet(AppDatabase& database) {
    const std::optional<QString> stored = PosLocalKvRepository(database).getString(
        QString::fromLatin1(PortalSyncService::kPendingSectionPushesKey));
    QStringList sections;
    if (!stored)
        return sections;
    PeerJsonError error{};
    const Json list = parsePeerJson(*stored, &error);
    for (const QString& section : idLijst(list)) {
        if (!sections.contains(section))
            sections.push_back(section);
    }
    return sections;
}

// Replaces the whole stored list, so a caller must read, change and write inside one transaction;
// otherwise a name added in between is lost.
void writePendingSet(AppDatabase& database, const QStringList& sections) {
    Json list = Json::array();
    for (const QString& section : sections)
        list.push_back(section);
    PosLocalKvRepository(database).setString(QString::fromLatin1(PortalSyncService::kPendingSectionPushesKey),
                                             jsonText(list));
}

} // namespace portal_sync_pull_detail

const std::vector<QString>& PortalSyncService::pullOrder() {
    // The order is part of the behaviour: table_sections comes before tables, articles before
    // modifier_links and roles before users. The full download and the normal cycle both walk this
    // list, so a section that is not in it is not pulled, even when the portal names it.
    static const std::vector<QString> order = {
        QStringLiteral("tax_rates"),
        QStringLiteral("revenue_groups"),
        QStringLiteral("print_categories"),
        QStringLiteral("table_sections"),
        QStringLiteral("tables"),
        QStringLiteral("articles"),
        QStringLiteral("modifier_links"),
        QStringLiteral("roles"),
        QStringLiteral("users"),
        QStringLiteral("screen_categories"),
        QStringLiteral("prompts"),
        QStringLiteral("kiosk_categories"),
        QStringLiteral("receipt_config"),
        QStringLiteral("payment_methods"),
    };
    return order;
}

// Section names use underscores and export paths use hyphens: tax_rates becomes tax-rates. The
// copy is needed because replace changes the string in place.
QString PortalSyncService::exportPathName(const QString& section) {
    QString name = section;
    return name.replace(QLatin1Char('_'), QLatin1Char('-'));
}

// Finds the member function that applies a section. An unknown name gives nullptr, which
// _applySectionWithRetryCap treats as not applied. A new section needs an entry here as well as in
// pullOrder.
PortalSyncService::ApplyRoutine PortalSyncService::applyRoutineOf(const QString& section) {
    static const std::map<QString, ApplyRoutine> routines = {
        {QStringLiteral("tax_rates"), &PortalSyncService::_applyTaxRates},
        {QStringLiteral("revenue_groups"), &PortalSyncService::_applyRevenueGroups},
        {QStringLiteral("kiosk_categories"), &PortalSyncService::_applyKioskCategories},
        {QStringLiteral("print_categories"), &PortalSyncService::_applyPrintCategories},
        {QStringLiteral("table_sections"), &PortalSyncService::_applyTableSections},
        {QStringLiteral("tables"), &PortalSyncService::_applyTables},
        {QStringLiteral("articles"), &PortalSyncService::_applyArticles},
        {QStringLiteral("modifier_links"), &PortalSyncService::_applyModifierLinks},
        {QStringLiteral("roles"), &PortalSyncService::_applyRoles},
        {QStringLiteral("users"), &PortalSyncService::_applyUsers},
        {QStringLiteral("screen_categories"), &PortalSyncService::_applyScreenCategories},
        {QStringLiteral("prompts"), &PortalSyncService::_applyPrompts},
        {QStringLiteral("receipt_config"), &PortalSyncService::_applyReceiptConfig},
        {QStringLiteral("payment_methods"), &PortalSyncService::_applyPaymentMethods},
    };
    const auto it = routines.find(section);
    return it == routines.end() ? nullptr : it->second;
}

// Marks a section as changed here and not yet accepted by the portal. The mark is stored in the
// database, so it outlives a restart and keeps a pull from overwriting the change.
QCoro::Task<void> PortalSyncService::addPendingSectionPush(QString sectionArgument) {
    const QString section = sectionArgument;
    // Counted at once, before any await: a section push already running then leaves this mark in place
    // (a tab's refused push marks its section while the section's own push may be on its way).
    ++_pendingChangeSerials[section];
    auto writing = _database.run([section](AppDatabase& database) {
        // Reading and writing share a transaction, so two marks set close together do not
        // overwrite each other. A name that is already there causes no write.
        database.connection().transaction([&] {
            QStringList sections = portal_sync_pull_detail::readPendingSet(database);
            if (!sections.contains(section)) {
                sections.push_back(section);
                portal_sync_pull_detail::writePendingSet(database, sections);
            }
        });
    });
    co_await writing;
}

// Takes the mark away again; a name that is not in the set causes no write. The change serial
// counted by addPendingSectionPush is left as it is.
QCoro::Task<void> PortalSyncService::removePendingSectionPush(QString sectionArgument) {
    const QString section = sectionArgument;
    auto writing = _database.run([section](AppDatabase& database) {
        database.connection().transaction([&] {
            QStringList sections = portal_sync_pull_detail::readPendingSet(database);
            if (sections.removeAll(section) > 0)
                portal_sync_pull_detail::writePendingSet(database, sections);
        });
    });
    co_await writing;
}

QCoro::Task<bool> PortalSyncService::isSectionPushPending(QString sectionArgument) {
    const QString section = sectionArgument;
    auto reading = _database.run([section](AppDatabase& database) {
        return portal_sync_pull_detail::readPendingSet(database).contains(section);
    });
    co_return co_await reading;
}

QCoro::Task<QStringList> PortalSyncService::pendingSectionPushes() {
    auto reading = _database.run(
        [](AppDatabase& database) { return portal_sync_pull_detail::readPendingSet(database); });
    co_return co_await reading;
}

// Without the push permission a mark on articles does not hold the pull back, as the portal is
// then the master, and the set is not even read. A mark on tables or print_categories holds it
// back either way.
QCoro::Task<bool> PortalSyncService::sectionHeldBack(QString sectionArgument) {
    const QString section = sectionArgument;
    if (!portal_sync_pull_detail::pushedByOwnService(section) && !_masterdataPushEnabled)
        co_return false;
    auto asking = isSectionPushPending(section);
    co_return co_await asking;
}

// One pull cycle: ask the portal what is ready, then run either the first full download or the
// listed sections. syncCompleted carries the listed names, including those that were held back or
// failed, so it reports the end of the cycle and not a success per section.
QCoro::Task<void> PortalSyncService::checkAndApplyPendingExports() {
    const QPointer<PortalSyncService> self(this);
    auto asking = _client->get(QString::fromLatin1(kPendingExportsPath));
    const std::optional<Json> answer = co_await guard(this, asking);
    if (!self)
        co_return;
    if (!answer) {
        // Without an answer before the first full download, that download is reported as failed.
        // The flag stays false, so the next cycle tries again.
        if (!_fullDownloadDone)
            _meldVolledigeDownload(VolledigeDownloadUitkomst{false, {}});
        co_return;
    }
    // The listed names, first occurrence first; a malformed list ends the step for this cycle.
    const TaskOutcome<QStringList> reading = outcomeOf<std::exception>([&answer] {
        QStringList sections;
        // A missing list is not malformed; it counts as nothing ready.
        const auto list = answer->find("pendingExports");
        if (list == answer->end())
            return sections;
        // get_ref throws when the value is not an array, at() when an item has no section, and get
        // when the name is not a text. The surrounding outcomeOf turns these into a failed
        // reading.
        for (const Json& item : list->get_ref<const Json::array_t&>()) {
            const QString section = item.at("section").get<QString>();
            if (!sections.contains(section))
                sections.push_back(section);
        }
        return sections;
    });
    if (!reading) {
        vlog(QStringLiteral("portal_sync.pending_exports unreadable: ") + reading.errorMessage());
        co_return;
    }
    if (!_fullDownloadDone) {
        // Set before the download begins, so a cycle that runs meanwhile does not start a second
        // one. It also stays set when sections fail; those are reported as missing. The listed
        // names are not used this time, because the download walks the complete pullOrder.
        _fullDownloadDone = true;
        auto downloading = asOutcome<std::exception>(_downloadAllSections());
        const TaskOutcome<void> downloaded = co_await guard(this, downloading);
        if (!downloaded)
            vlog(QStringLiteral("portal_sync.full_download failed: ") + downloaded.errorMessage());
        co_return;
    }
    const QStringList& listed = reading.value();
    if (listed.isEmpty())
        co_return;
    // Walks the fixed order rather than the portal's: a list of users and roles is applied as
    // roles, then users. Names that pullOrder does not hold are passed over.
    for (const QString& section : pullOrder()) {
        if (!listed.contains(section))
            continue;
        auto applying = asOutcome<std::exception>(_applySectionWithRetryCap(section));
        const TaskOutcome<bool> applied = co_await guard(this, applying);
        if (!self)
            co_return;
        // A section whose own routine fails returns false and the loop goes on. An exception that
        // still arrives here comes from the steps around the routine, such as reading the pending
        // marks, and ends the cycle without syncCompleted.
        if (!applied) {
            vlog(QStringLiteral("portal_sync.pull failed: ") + applied.errorMessage());
            co_return;
        }
    }
    Q_EMIT syncCompleted(listed);
}

QCoro::Task<std::optional<Json>> PortalSyncService::_haalExport(QString pathArgument,
                                                                CustomerApiHeaders headersArgument) {
    const QString path = pathArgument;
    const CustomerApiHeaders headers = headersArgument;
    const QPointer<PortalSyncService> self(this);
    auto fetching = _client->get(path, headers);
    std::optional<Json> answer = co_await guard(this, fetching);
    // The callers treat a missing body as a quiet end, not an error. This counter is how
    // _downloadAllSections still notices it.
    if (!answer && self)
        ++_exportFetchFailures;
    co_return answer;
}

// Applies one section and returns true when its routine ended without an exception. False covers a
// held-back section, an unknown name, a failure, and a call spent on sending a failure report
// again. Failures are counted per section, and at the cap the portal is told, after which counting
// starts over.
QCoro::Task<bool> PortalSyncService::_applySectionWithRetryCap(QString sectionArgument) {
    const QString section = sectionArgument;
    const QString path = exportPathName(section);
    const QPointer<PortalSyncService> self(this);
    // A local change the portal has not accepted yet is not overwritten; the portal lists it again.
    auto holding = sectionHeldBack(section);
    const bool held = co_await guard(this, holding);
    if (!self || held)
        co_return false;
    // A failure report the portal has not accepted goes out first, and the section is not applied
    // in the same call. Once accepted, its count and message are cleared and the next call applies
    // it normally; if refused, it stays here for another try.
    if (_unsentFailAcks.count(section)) {
        const auto stored = _sectionLastErrors.find(section);
        const QString message =
            stored == _sectionLastErrors.end() ? QStringLiteral("Onbekende fout") : stored->second;
        auto acking = _postSectionFailAck(path, message);
        const bool accepted = co_await guard(this, acking);
        if (self && accepted) {
            _unsentFailAcks.erase(section);
            _sectionFailures.erase(section);
            _sectionLastErrors.erase(section);
        }
        co_return false;
    }
    const ApplyRoutine routine = applyRoutineOf(section);
    if (!routine)
        co_return false;
    auto running = asOutcome<std::exception>([this, routine] { return (this->*routine)(); });
    const TaskOutcome<void> outcome = co_await guard(this, running);
    if (!self)
        co_return false;
    // Success wipes the count, so the cap applies to failures in a row and not to a total over
    // time.
    if (outcome) {
        _sectionFailures.erase(section);
        _sectionLastErrors.erase(section);
        co_return true;
    }
    // A section without an entry starts at 0, so its first failure counts as 1.
    const int count = ++_sectionFailures[section];
    QString error = outcome.errorMessage();
    if (error.isEmpty())
        error = QStringLiteral("Onbekende fout");
    _sectionLastErrors[section] = error;
    vlog(QStringLiteral("portal_sync.section_apply_failed section=%1 attempt=%2 error=%3")
             .arg(section, QString::number(count), error));
    // With a cap of 3, for example, the first and second failure return here and the third goes on
    // to the report.
    if (count < kSectionFailureCap)
        co_return false;
    auto acking = _postSectionFailAck(path, error);
    const bool accepted = co_await guard(this, acking);
    if (!self)
        co_return false;
    // An accepted report starts the count anew. A refused one keeps count and message and puts the
    // section among the unsent reports, so the next call sends the report before anything else.
    if (accepted) {
        _sectionFailures.erase(section);
        _sectionLastErrors.erase(section);
    } else {
        _unsentFailAcks.insert(section);
    }
    co_return false;
}

// Tells the portal that a section could not be applied. It uses the same path as the
// acknowledgement of a success; the false in "ok" sets it apart from the empty object sent there.
// The name must already be in its path form, with hyphens.
QCoro::Task<bool> PortalSyncService::_postSectionFailAck(QString exportPathNameArgument,
                                                         QString messageArgument) {
    const QString path = QString::fromLatin1(kExportPath) + exportPathNameArgument + QStringLiteral("/ack");
    // A longer message is cut to the limit, a shorter one is sent whole.
    const QString message = messageArgument.left(kFailAckMessageLength);
    Json body = Json::object();
    body["ok"] = false;
    body["errorMessage"] = message;
    auto posting = _client->post(path, body);
    co_return co_await posting;
}

// Walks the whole pullOrder, whatever the portal listed, and goes on after a section that did not
// succeed. One that was held back or failed ends up in the missing names.
QCoro::Task<void> PortalSyncService::_downloadAllSections() {
    const QPointer<PortalSyncService> self(this);
    QStringList missing;
    QStringList all;
    for (const QString& section : pullOrder()) {
        all.push_back(section);
        // A routine that got no export body ends without an error, so its true alone would count
        // the section as done. If the counter was 2 before and is 3 after, the section is added to
        // the missing ones.
        const int failuresBefore = _exportFetchFailures;
        auto applying = _applySectionWithRetryCap(section);
        const bool applied = co_await guard(this, applying);
        if (!self)
            co_return;
        if (!applied || _exportFetchFailures != failuresBefore)
            missing.push_back(section);
    }
    // The true says that the download ran to its end; which sections did not come through is in
    // the list beside it.
    _meldVolledigeDownload(VolledigeDownloadUitkomst{true, missing});
    Q_EMIT syncCompleted(all);
}

void PortalSyncService::_meldVolledigeDownload(const VolledigeDownloadUitkomst& outcome) {
    // Stored before the signal goes out, so a slot that looks at the member sees this outcome.
    _laatsteVolledigeDownload = outcome;
    Q_EMIT volledigeDownload(outcome);
}

// The common path of the sections that need no extra work: fetch, write, acknowledge. No body
// means a quiet end without an acknowledgement. A failed write is thrown on, so
// _applySectionWithRetryCap can count it.
QCoro::Task<void> PortalSyncService::applyPulledSection(QString sectionArgument, SectionWriter writer,
                                                        CustomerApiHeaders headersArgument) {
    const QString path = QString::fromLatin1(kExportPath) + exportPathName(sectionArgument);
    const CustomerApiHeaders headers = headersArgument;
    const QPointer<PortalSyncService> self(this);
    auto fetching = _haalExport(path, headers);
    std::optional<Json> exportBody = co_await guard(this, fetching);
    if (!self || !exportBody)
        co_return;
    // Time, tenant and location are fixed before the job starts, so the rows of one run share them
    // and the writer needs no service members.
    const PortalPullRun run{QDateTime::currentDateTimeUtc(), _tenantId, _locationId};
    // One job, one transaction: the rows are committed together or not at all; the acknowledgement
    // follows the commit.
    auto writing = asOutcome(_database.run([body = std::move(*exportBody), run,
                                            writer](AppDatabase& database) { writer(body, run, database); }));
    const TaskOutcome<void> written = co_await guard(this, writing);
    // Comes before the acknowledgement, so the portal is not told that the section arrived when
    // its rows were not stored.
    written.rethrow();
    if (!self)
        co_return;
    auto acking = _client->post(path + QStringLiteral("/ack"), Json::object());
    // The answer is not used: the rows are already committed, and a refused acknowledgement is no
    // failed apply.
    co_await acking;
}

// This and the similar routines below hand on the task of applyPulledSection without awaiting it.
// They fix the section name, which must match the key in applyRoutineOf, and the writer for its
// rows.
QCoro::Task<void> PortalSyncService::_applyTaxRates() {
    return applyPulledSection(QStringLiteral("tax_rates"), &applyPulledTaxRates);
}

QCoro::Task<void> PortalSyncService::_applyRevenueGroups() {
    return applyPulledSection(QStringLiteral("revenue_groups"), &applyPulledRevenueGroups);
}

QCoro::Task<void> PortalSyncService::_applyKioskCategories() {
    return applyPulledSection(QStringLiteral("kiosk_categories"), &applyPulledKioskCategories);
}

QCoro::Task<void> PortalSyncService::_applyPrintCategories() {
    return applyPulledSection(QStringLiteral("print_categories"), &applyPulledPrintCategories);
}

QCoro::Task<void> PortalSyncService::_applyTableSections() {
    return applyPulledSection(QStringLiteral("table_sections"), &applyPulledTableSections);
}

QCoro::Task<void> PortalSyncService::_applyTables() {
    return applyPulledSection(QStringLiteral("tables"), &applyPulledTables);
}

QCoro::Task<void> PortalSyncService::_applyArticles() {
    return applyPulledSection(QStringLiteral("articles"), &applyPulledArticles);
}

QCoro::Task<void> PortalSyncService::_applyModifierLinks() {
    return applyPulledSection(QStringLiteral("modifier_links"), &applyPulledModifierLinks);
}

QCoro::Task<void> PortalSyncService::_applyRoles() {
    return applyPulledSection(QStringLiteral("roles"), &applyPulledRoles);
}

QCoro::Task<void> PortalSyncService::_applyUsers() {
    return applyPulledSection(QStringLiteral("users"), &applyPulledUsers);
}

QCoro::Task<void> PortalSyncService::_applyScreenCategories() {
    return applyPulledSection(QStringLiteral("screen_categories"), &applyPulledScreenCategories);
}

QCoro::Task<void> PortalSyncService::_applyPrompts() {
    return applyPulledSection(QStringLiteral("prompts"), &applyPulledPrompts);
}

// Does not go through applyPulledSection, because the request carries the location id and two logo
// downloads come between the fetch and the write. Order and error handling are otherwise the same:
// a failed write is thrown and not acknowledged.
QCoro::Task<void> PortalSyncService::_applyReceiptConfig() {
    const QString path = QString::fromLatin1(kExportPath) + exportPathName(QStringLiteral("receipt_config"));
    const QPointer<PortalSyncService> self(this);
    auto fetching = _haalExport(path, CustomerApiHeaders{{"x-location-id", _locationId.toUtf8()}});
    std::optional<Json> exportBody = co_await guard(this, fetching);
    if (!self || !exportBody)
        co_return;
    // The logos are fetched before the database job starts, so the job does not wait for the
    // network.
    const ReceiptLogoAddresses addresses = pulledReceiptLogoAddresses(*exportBody);
    // The header logo first, then the footer logo.
    auto downloadingHeader = _downloadAndSaveLogo(addresses.header, QStringLiteral("header"));
    const PulledLogoPath header = co_await guard(this, downloadingHeader);
    if (!self)
        co_return;
    auto downloadingFooter = _downloadAndSaveLogo(addresses.footer, QStringLiteral("footer"));
    const PulledLogoPath footer = co_await guard(this, downloadingFooter);
    if (!self)
        co_return;
    const PortalPullRun run{QDateTime::currentDateTimeUtc(), _tenantId, _locationId};
    // The logo results go into the job with the body. A logo that could not be downloaded arrives
    // as a value and not as an exception, so the rest of the receipt settings is still written.
    auto writing =
        asOutcome(_database.run([body = std::move(*exportBody), run, header, footer](AppDatabase& database) {
            applyPulledReceiptConfig(body, run, header, footer, database);
        }));
    const TaskOutcome<void> written = co_await guard(this, writing);
    written.rethrow();
    if (!self)
        co_return;
    auto acking = _client->post(path + QStringLiteral("/ack"), Json::object());
    co_await acking;
}

// Fetches one logo and describes the result in two parts. A new file gives false and its path. A
// failed download gives no path, with true when an earlier file is still on disk and false when
// there is none. Without an address nothing is fetched and a default result is returned.
QCoro::Task<PulledLogoPath> PortalSyncService::_downloadAndSaveLogo(std::optional<QString> urlArgument,
                                                                    QString kindArgument) {
    const std::optional<QString> url = urlArgument;
    const QString kind = kindArgument;
    if (!url)
        co_return PulledLogoPath{};
    // A folder set on the service goes before the platform's documents folder. If both are empty
    // no file path can be made, and the result is the same as without an address.
    const QString documents =
        _documentsFolder.isEmpty() ? platform::applicationDocumentsFolder() : _documentsFolder;
    const std::optional<QString> file =
        documents.isEmpty() ? std::nullopt
                            : ReceiptConfigRepository(_database, documents).logoFilePath(_locationId, kind);
    if (!file)
        co_return PulledLogoPath{};
    // Made at the first download and kept, so later logos use the same manager.
    if (!_downloads)
        _downloads = std::make_unique<QNetworkAccessManager>();
    PortalImageDownloadRules rules;
    rules.portalBase = QUrl(_client->baseUrl());
    auto downloading = downloadPortalImageTo(*_downloads, QUrl(*url), rules, *file);
    const std::optional<QString> stored = co_await guard(this, downloading);
    if (stored)
        co_return PulledLogoPath{false, stored};
    vlog(QStringLiteral("portal_sync.receipt_config logo=%1 not downloaded").arg(kind));
    // A blip keeps the logo of an earlier download on the receipts.
    co_return PulledLogoPath{QFileInfo::exists(*file), std::nullopt};
}

QCoro::Task<void> PortalSyncService::_applyPaymentMethods() {
    return applyPulledSection(QStringLiteral("payment_methods"), &applyPulledPaymentMethods);
}

} // namespace venquil
