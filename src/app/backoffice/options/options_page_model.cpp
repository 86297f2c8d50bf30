/*
 * Backs the options page with its tab list, the session and rights handling its panels share, and
 * the panel for receipt texts and logos. A panel gets its session directly or through a context,
 * and the receipt panel then loads its stored configuration. Edits stay in memory: texts in their
 * own fields, logo choices in the held configuration, until a save joins them and sends them
 * through the masterdata command runner. Loading, picking and saving are coroutines, which check
 * that the panel still exists before they touch it again.
 */
#include "app/backoffice/options/options_page_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/devices/printers_devices_page_model.h"
#include "app/network/masterdata_wiring.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/use_cases/printing/receipt_config_save_command.h"
#include "services/masterdata/masterdata_command_runner.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QVariantMap>

#include <exception>

namespace venquil {

PosShellSession* OptionsPanelModel::session() const {
    return _session;
}

// The values given here must also stand in the list of `setSection`, or choosing the tab leaves
// the section as it was.
QVariantList OptionsPageModel::tabs() const {
    const auto tab = [](const char* value, const char* label, const char* id, const char* icon) {
        return QVariantMap{{QStringLiteral("value"), QString::fromUtf8(value)},
                           {QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("id"), QString::fromUtf8(id)},
                           {QStringLiteral("icon"), QString::fromUtf8(icon)}};
    };
    // The two device tabs as "Apparaten" shows them.
    const QVariantList devices = PrintersDevicesTabsModel().tabs();
    // Takes the device tabs by position, first and fourth in the row, so `devices` must hold at
    // least two entries and their order matters.
    return {devices.at(0), tab("receiptBranding", "Bon & branding", "bon-branding", "\u2630"),
            tab("paymentMethods", "Betaalwijzen", "betaalwijzen", "\u25AD"), devices.at(1),
            tab("emailReports", "E-mail rapporten", "email", "\u2709")};
}

// An unknown name is ignored rather than reset to a default, so the page keeps its last valid
// section.
void OptionsPageModel::setSection(const QString& section) {
    static const QStringList known = {QStringLiteral("printers"), QStringLiteral("receiptBranding"),
                                      QStringLiteral("paymentMethods"), QStringLiteral("network"),
                                      QStringLiteral("emailReports")};
    if (!known.contains(section) || section == _section)
        return;
    _section = section;
    Q_EMIT sectionChanged();
}

void OptionsPanelModel::setContext(VenquilBackofficeContext* context) {
    if (_context == context)
        return;
    _context = context;
    Q_EMIT contextChanged();
    setSession(context ? context->session() : nullptr);
}

// The first session wins: while one is held, a later call does nothing, also when `setContext`
// brings another context. A null session is ignored too, so a context without one can be followed
// by a real one.
void OptionsPanelModel::setSession(PosShellSession* session) {
    if (_session || !session)
        return;
    _session = session;
    connect(&session->settings(), &VenquilSettingsProviders::changed, this, [this] { Q_EMIT changed(); });
    // Runs after `_session` is stored, because the hook of a panel may already use `session()`, as
    // the receipt panel does to load.
    sessionSet();
    Q_EMIT changed();
}

// False without a session, so a panel that is not yet connected refuses changes.
bool OptionsPanelModel::canManage() const {
    return _session && _session->settings().canAccess(VenquilPermission::manageSettings);
}

// The signal goes out even without a context, which is the case when the session was set directly.
void OptionsPanelModel::showSnack(const QString& text, int durationMs) {
    Q_EMIT snackShown(text, durationMs);
    if (_context)
        _context->showSnack(text, durationMs);
}

bool OptionsPanelModel::refuse() {
    showSnack(QString::fromUtf8(kNoRights), kNoRightsMs);
    return false;
}

// Converts to the local zone first: 13:05 UTC reads as 15:05 on a register at UTC+2.
QString optionsFormatDate(const QDateTime& instant) {
    return instant.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
}

// Cuts after the last backslash: `C:\logos\bon.png` gives `bon.png`, and a text without a
// backslash comes back whole.
QString logoFileName(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    return slash < 0 ? path : path.mid(slash + 1);
}

bool isAcceptableLogoFile(const QString& path) {
    const QFileInfo info(path);
    // Exactly 1,048,576 bytes still passes, one byte more does not. Checking the size first avoids
    // decoding a large file.
    if (!info.isFile() || info.size() > 1024 * 1024)
        return false;
    QImageReader reader(path);
    const QByteArray format = reader.format().toLower();
    if (format != "png" && format != "jpeg" && format != "jpg" && format != "bmp")
        return false;
    // Decodes the whole image, so a file with a good header but damaged content is refused as
    // well.
    return !reader.read().isNull();
}

// Looser than `isAcceptableLogoFile`: it sets no limit on size or format, only that Qt can decode
// the image.
bool isReadableImage(const QString& path) {
    if (path.isEmpty())
        return false;
    QImageReader reader(path);
    return reader.canRead() && !reader.read().isNull();
}

ReceiptBrandingPanelModel::ReceiptBrandingPanelModel(QObject* parent)
    : OptionsPanelModel(parent), _qmlPicker(std::make_unique<QmlFilePicker>()) {
    // Built with an empty owner, this shared pointer refers to the picker without owning it;
    // `_qmlPicker` alone deletes it. An ordinary shared pointer here would delete it a second
    // time.
    _picker = std::shared_ptr<FilePicker>(std::shared_ptr<FilePicker>(), _qmlPicker.get());
}

ReceiptBrandingPanelModel::~ReceiptBrandingPanelModel() = default;

void ReceiptBrandingPanelModel::sessionSet() {
    // The task runs on after its handle is dropped, so nothing waits for the load; `changed`
    // announces its end.
    [[maybe_unused]] auto loading = reload();
}

void ReceiptBrandingPanelModel::setHeaderText(const QString& text) {
    if (text == _headerText)
        return;
    _headerText = text;
    Q_EMIT changed();
}

void ReceiptBrandingPanelModel::setFooterText(const QString& text) {
    if (text == _footerText)
        return;
    _footerText = text;
    Q_EMIT changed();
}

QString ReceiptBrandingPanelModel::lastSavedText() const {
    if (!_config.updatedAt)
        return QString();
    return QStringLiteral("Laatste opslag: ") + optionsFormatDate(*_config.updatedAt) +
           QStringLiteral(" · bron: ") + _config.source + QStringLiteral(" · sync: ") + _config.syncStatus;
}

// Strips white space only at line ends, so indentation and blank lines survive: "Bon  \n\n  Dank"
// becomes "Bon", "" and "  Dank". An empty text gives one empty line, not an empty list.
QStringList ReceiptBrandingPanelModel::linesOf(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1).isSpace())
            --end;
        line.truncate(end);
    }
    return lines;
}

// Needs a session. A successful load replaces the typed texts, including unsaved ones; a failed
// load leaves texts and configuration as they were and sets only the error.
QCoro::Task<void> ReceiptBrandingPanelModel::reload() {
    const QPointer<ReceiptBrandingPanelModel> self(this);
    _loading = true;
    _error.clear();
    Q_EMIT changed();
    PosShellDependencies& deps = session()->dependencies();
    ReceiptConfigRepository* configs = deps.receiptConfig.get();
    // The ids are copied so that the database work uses nothing of this panel, which may be gone
    // before it ends.
    const QString location = deps.locationId;
    const QString tenant = deps.tenantId;
    auto loading = asOutcome<std::exception>(deps.database.run(
        [configs, location, tenant](AppDatabase&) { return configs->loadForDocuments(location, tenant); }));
    const TaskOutcome<ReceiptConfig> loaded = co_await guard(this, loading);
    if (!self)
        co_return;
    _loading = false;
    if (!loaded.ok()) {
        _error = QStringLiteral("Laden mislukt: ") + loaded.errorMessage();
    } else {
        _config = loaded.value();
        _headerText = _config.headerLines.join(QLatin1Char('\n'));
        _footerText = _config.footerLines.join(QLatin1Char('\n'));
    }
    Q_EMIT changed();
}

void ReceiptBrandingPanelModel::pickLogo(bool header) {
    if (!canManage()) {
        refuse();
        return;
    }
    [[maybe_unused]] auto picking = pick(header);
}

QCoro::Task<void> ReceiptBrandingPanelModel::pick(bool header) {
    const QPointer<ReceiptBrandingPanelModel> self(this);
    const std::shared_ptr<FilePicker> picker = _picker;
    auto asking = picker->pickImageFile();
    const std::optional<QString> path = co_await guard(this, asking);
    // No path means the choice was cancelled, which changes nothing and shows no message.
    if (!self || !path)
        co_return;
    if (!isAcceptableLogoFile(*path)) {
        showSnack(QString::fromUtf8(kLogoRefused), 4000);
        co_return;
    }
    ReceiptConfig::Changes changes;
    (header ? changes.headerLogoPath : changes.footerLogoPath) = *path;
    // Changes only the configuration in memory; the logo is stored with the next `save`.
    _config = _config.copyWith(changes);
    Q_EMIT changed();
}

void ReceiptBrandingPanelModel::clearLogo(bool header) {
    if (!canManage()) {
        refuse();
        return;
    }
    ReceiptConfig::Changes changes;
    (header ? changes.clearHeaderLogoPath : changes.clearFooterLogoPath) = true;
    _config = _config.copyWith(changes);
    Q_EMIT changed();
}

void ReceiptBrandingPanelModel::save() {
    // `_saving` is set before the task starts, so a second click during a save is dropped.
    if (_saving || !session())
        return;
    if (!canManage()) {
        refuse();
        return;
    }
    _saving = true;
    Q_EMIT changed();
    ReceiptConfig::Changes changes;
    changes.headerLines = linesOf(_headerText);
    changes.footerLines = linesOf(_footerText);
    // `_config` itself stays unchanged until the save succeeds; the logos in it travel along with
    // the new lines.
    [[maybe_unused]] auto saving = runSave(_config.copyWith(changes));
}

QCoro::Task<void> ReceiptBrandingPanelModel::runSave(ReceiptConfig configArgument) {
    const QPointer<ReceiptBrandingPanelModel> self(this);
    const ReceiptConfig config = configArgument;
    PosShellSession* s = session();
    PosShellDependencies& deps = s->dependencies();
    const VenquilUserContext user = s->settings().userContext();
    SaveReceiptConfigCommand command;
    command.metadata =
        CommandMetadata::fresh(s->clock(), s->ids(), deps.deviceId, user.userId, user.isSystemOwner);
    command.locationId = deps.locationId;
    command.config = config;
    // Lives in the coroutine's frame, so it outlasts the wait below. Without masterdata it gets no
    // distribution.
    MasterdataCommandRunner runner(deps.database, deps.masterdataGuard.get(),
                                   deps.masterdata ? &deps.masterdata->distribution() : nullptr);
    ReceiptConfigRepository* configs = deps.receiptConfig.get();
    auto running = asOutcome<std::exception>(
        runner.runMutation(std::move(command), QStringLiteral("receipt_config"),
                           [configs](AppDatabase&) { return SaveReceiptConfigMutationExecutor(*configs); }));
    const TaskOutcome<CommandResult<QString>> result = co_await guard(this, running);
    if (!self)
        co_return;
    _saving = false;
    // Two layers to check: an exception makes the outcome itself not ok, while a refused command
    // arrives as an ok outcome whose value holds the error.
    if (!result.ok()) {
        vlog(QStringLiteral("[Opties] bon-instellingen opslaan mislukt: ") + result.errorMessage());
    } else if (result.value().isSuccess()) {
        _config = config;
        showSnack(QStringLiteral("Bon-instellingen opgeslagen."), 2000);
    } else {
        const QString message = result.value().error().message;
        showSnack(message.isEmpty() ? QStringLiteral("Opslaan mislukt") : message, 4000);
    }
    Q_EMIT changed();
}

} // namespace venquil
