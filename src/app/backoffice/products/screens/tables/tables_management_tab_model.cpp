/*
 * Drives the tables tab: it reads the table list from the session's TablesManagement, keeps the
 * typed text of each row beside it and hands the same list to the floor plan editor. The first
 * context that has a session starts one load, which shows the list and then visits the portal in
 * the background. Row actions and the plan save are coroutines that change data through
 * TablesManagement and then bring the new list in through show(). This object can be destroyed
 * while one of them waits, so each checks a QPointer to itself before it uses members again.
 */
#include "app/backoffice/products/screens/tables/tables_management_tab_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/screens/article_dialog_support.h"
#include "app/backoffice/products/screens/tables/tafel_plattegrond_editor_model.h"
#include "app/backoffice/products/tables_management.h"
#include "app/controls/venquil_dialog_host.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/diagnostics/pilot_diag.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <algorithm>

namespace venquil {

namespace tables_management_tab_detail {

constexpr const char* kNoRights = "Je hebt geen rechten om de plattegrond te wijzigen.";
constexpr const char* kNotAuthority =
    "Deze kassa beheert de masterdata niet. Wijzig de plattegrond in het portaal; hij komt daarna vanzelf "
    "hierheen.";

} // namespace tables_management_tab_detail

namespace tmtd = tables_management_tab_detail;

// canCreate uses the same trimmed test as create(), so the button and the action agree: a number
// of two spaces gives false.
QVariantMap TableCreateDialogModel::view() const {
    return QVariantMap{{QStringLiteral("number"), _number},
                       {QStringLiteral("label"), _label},
                       {QStringLiteral("seats"), _seats},
                       {QStringLiteral("canCreate"), !_number.trimmed().isEmpty()}};
}

// An unknown key changes no field but still signals, so the screen simply reads the same values
// again.
void TableCreateDialogModel::set(const QString& key, const QVariant& value) {
    if (key == QLatin1String("number"))
        _number = value.toString();
    else if (key == QLatin1String("label"))
        _label = value.toString();
    else if (key == QLatin1String("seats"))
        _seats = value.toString();
    Q_EMIT changed();
}

void TableCreateDialogModel::create() {
    if (_number.trimmed().isEmpty())
        return;
    // Has to be set before finish(): openCreateNow() reads accepted() once the dialog has ended,
    // and a dialog closed any other way leaves it false.
    _accepted = true;
    finish();
}

// The editor is a child of this object and so does not outlive it, which is why the save callback
// can hold a bare this.
TablesManagementTabModel::TablesManagementTabModel(QObject* parent)
    : QObject(parent), _editor(new TafelPlattegrondEditorModel(this)) {
    _noticeTimer.setSingleShot(true);
    connect(&_noticeTimer, &QTimer::timeout, this, [this] {
        _notice.clear();
        Q_EMIT changed();
    });
    // Editor changes are passed on as the tab's own signal, so anything bound to changed() is also
    // refreshed by an edit in the plan.
    connect(_editor, &TafelPlattegrondEditorModel::changed, this, &TablesManagementTabModel::changed);
    _editor->setCanvas(tafel_plattegrond::kVlakBreedte, tafel_plattegrond::kVlakHoogte);
    _editor->setSaveCallback(
        [this](std::vector<TafelPlekBewerking> plekken) { return savePlan(std::move(plekken)); });
}

// Cuts the links while the members still exist; QObject would do it only in its own destructor,
// after _rowTexts, _tables and the rest are gone.
TablesManagementTabModel::~TablesManagementTabModel() {
    for (const QMetaObject::Connection& connection : _connections)
        QObject::disconnect(connection);
}

void TablesManagementTabModel::setContext(VenquilBackofficeContext* context) {
    if (context == _context)
        return;
    // The old links go first, otherwise a context that was replaced would keep triggering
    // updateReadOnly().
    for (const QMetaObject::Connection& connection : _connections)
        QObject::disconnect(connection);
    _connections.clear();
    _context = context;
    if (_context) {
        // Authority and settings can both change while the tab is open; each change recomputes
        // whether the plan may be edited.
        _connections.push_back(connect(_context.data(), &VenquilBackofficeContext::masterdataAuthorityChanged,
                                       this, &TablesManagementTabModel::updateReadOnly));
        if (PosShellSession* session = _context->session())
            _connections.push_back(connect(&session->settings(), &VenquilSettingsProviders::changed, this,
                                           &TablesManagementTabModel::updateReadOnly));
    }
    updateReadOnly();
    Q_EMIT contextChanged();
    // After the first frame, once.
    if (!_loadStarted && tables()) {
        // Set before the timer fires, so a second context change in the same event loop turn
        // cannot queue another load. A context without a session leaves it false, and a later one
        // with a session can still start the load.
        _loadStarted = true;
        // With this as the receiver, the pending call is dropped when the tab is destroyed first.
        QTimer::singleShot(0, this, [this] { load(); });
    }
}

void TablesManagementTabModel::setDialogHost(QQuickItem* host) {
    if (host == _host)
        return;
    _host = host;
    Q_EMIT contextChanged();
}

// Each value is compared with the one before it, not with a maximum. For example 3, 4, 4, 0, 1:
// the 3 is only stored, 4 opens the dialog, the repeated 4 and the drop to 0 do nothing, and 1
// opens it again.
void TablesManagementTabModel::setCreateTrigger(int value) {
    const std::optional<int> before = _trigger;
    _trigger = value;
    Q_EMIT contextChanged();
    // The first value is where the counter stands when the tab is built.
    if (before && value > *before)
        openCreateNow();
}

// Looked up again on every call, because the context is held by a QPointer and may have gone since
// the last one. Null means there is no context or no session, and callers must test for it.
TablesManagement* TablesManagementTabModel::tables() const {
    PosShellSession* session = _context ? _context->session() : nullptr;
    return session ? &tablesManagementOf(*session) : nullptr;
}

// Before the first successful read this gives a shared empty list, so callers can loop without a
// check. The reference points into _tables: show() replaces that content, so iterators and
// references must not be kept across a co_await.
const std::vector<TableFoundationEntry>& TablesManagementTabModel::shown() const {
    static const std::vector<TableFoundationEntry> kNone;
    return _tables ? *_tables : kNone;
}

// The order decides which reason is shown: a user without rights on a register without authority
// sees the rights text. Without a session no reason is passed, and the editor falls back on its
// own default text.
void TablesManagementTabModel::updateReadOnly() {
    PosShellSession* session = _context ? _context->session() : nullptr;
    TablesManagement* management = tables();
    if (!session || !management) {
        _editor->setReadOnly(true, std::nullopt);
    } else if (!session->settings().canChangeSettings()) {
        _editor->setReadOnly(true, QString::fromUtf8(tmtd::kNoRights));
    } else if (!management->isAuthority()) {
        _editor->setReadOnly(true, QString::fromUtf8(tmtd::kNotAuthority));
    } else {
        _editor->setReadOnly(false, std::nullopt);
    }
    Q_EMIT changed();
}

// The values must stay equal to the two names setView() accepts, otherwise choosing an option does
// nothing.
QVariantList TablesManagementTabModel::viewOptions() const {
    return QVariantList{QVariantMap{{QStringLiteral("value"), QStringLiteral("lijst")},
                                    {QStringLiteral("label"), QStringLiteral("Lijst")},
                                    {QStringLiteral("icon"), QStringLiteral("\u2630")}},
                        QVariantMap{{QStringLiteral("value"), QStringLiteral("plattegrond")},
                                    {QStringLiteral("label"), QStringLiteral("Plattegrond")},
                                    {QStringLiteral("icon"), QStringLiteral("\u25A6")}}};
}

// Texts come from _rowTexts and not from the table, so unsaved typing stays visible. With three
// rows the first can only go down, the middle one both ways and the last only up; a single row can
// do neither.
QVariantList TablesManagementTabModel::rows() const {
    QVariantList out;
    const std::vector<TableFoundationEntry>& list = shown();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TableFoundationEntry& table = list[i];
        const auto texts = _rowTexts.find(table.id);
        const RowTexts row = texts != _rowTexts.end() ? texts->second : RowTexts{};
        out.append(QVariantMap{{QStringLiteral("id"), table.id},
                               {QStringLiteral("number"), row.number},
                               {QStringLiteral("label"), row.label},
                               {QStringLiteral("seats"), row.seats},
                               {QStringLiteral("active"), row.active},
                               {QStringLiteral("upEnabled"), i > 0},
                               {QStringLiteral("downEnabled"), i + 1 < list.size()},
                               {QStringLiteral("saveEnabled"), !row.number.trimmed().isEmpty()}});
    }
    return out;
}

// Merges a newly read list with what the user typed, by comparing each row's text with the
// previously shown table. If a table was read with 4 seats, the user typed 6 and the new read says
// 5, the row keeps 6; an untouched row goes from 4 to 5.
void TablesManagementTabModel::show(std::vector<TableFoundationEntry> list) {
    const auto textsOf = [](const TableFoundationEntry& table) {
        return RowTexts{table.name, table.label.value_or(QString()),
                        table.capacity ? QString::number(*table.capacity) : QString(), table.isActive};
    };
    // A new map is built instead of updating the old one, so the texts of tables no longer in the
    // list disappear with it.
    std::map<QString, RowTexts> texts;
    for (const TableFoundationEntry& table : list) {
        const auto kept = _rowTexts.find(table.id);
        // shown() still returns the previous list here, which is why _tables may only be replaced
        // after the loop.
        const auto before = std::find_if(shown().begin(), shown().end(),
                                         [&](const TableFoundationEntry& t) { return t.id == table.id; });
        // The same table again keeps what was typed in its row; an untouched row shows the table as read.
        const bool typed =
            kept != _rowTexts.end() && (before == shown().end() || !(kept->second == textsOf(*before)));
        texts[table.id] = typed ? kept->second : textsOf(table);
    }
    _rowTexts = std::move(texts);
    // Copied here and moved on the next line; the other way round _tables would receive a
    // moved-from list. Row texts and tables are both in place before setTables() signals, so a
    // screen that reads rows() at that moment sees a matching pair.
    _tables = list;
    _editor->setTables(std::move(list));
    Q_EMIT changed();
}

void TablesManagementTabModel::showNotice(const QString& text, bool isError) {
    _notice = text;
    _noticeIsError = isError;
    // Starting a running timer begins its time again, so a notice that replaces another after 3
    // seconds still gets its full 4 seconds.
    _noticeTimer.start(kNoticeMs);
    Q_EMIT changed();
}

// Without a session the answer is also false, but then no notice appears.
bool TablesManagementTabModel::mayChange() {
    TablesManagement* management = tables();
    if (!management)
        return false;
    if (management->isAuthority())
        return true;
    showNotice(QString::fromUtf8(TablesManagement::kAuthorityMessage), true);
    return false;
}

void TablesManagementTabModel::setView(const QString& view) {
    if (view != QLatin1String("lijst") && view != QLatin1String("plattegrond"))
        return;
    _view = view;
    Q_EMIT changed();
}

// Changes only the text kept for the row; nothing reaches TablesManagement until saveRowNow(). An
// id without a row is ignored.
void TablesManagementTabModel::setRowText(const QString& id, const QString& field, const QString& text) {
    const auto row = _rowTexts.find(id);
    if (row == _rowTexts.end())
        return;
    if (field == QLatin1String("number"))
        row->second.number = text;
    else if (field == QLatin1String("label"))
        row->second.label = text;
    else if (field == QLatin1String("seats"))
        row->second.seats = text;
    Q_EMIT changed();
}

// The switch is held back like the texts and takes effect only when the row is saved.
void TablesManagementTabModel::setRowActive(const QString& id, bool active) {
    const auto row = _rowTexts.find(id);
    if (row == _rowTexts.end())
        return;
    row->second.active = active;
    Q_EMIT changed();
}

// A failed read sets the error text and leaves an earlier list in place. The portal visit is
// started without waiting, so the list is on screen while the portal is still being contacted.
QCoro::Task<void> TablesManagementTabModel::load() {
    TablesManagement* management = tables();
    if (!management)
        co_return;
    const QPointer<TablesManagementTabModel> self(this);
    _loading = true;
    _error.reset();
    Q_EMIT changed();
    auto reading = asOutcome([&] { return management->list(); });
    const TaskOutcome<std::vector<TableFoundationEntry>> read = co_await guard(this, reading);
    if (!self)
        co_return;
    // Cleared on both outcomes; the signal that reports it comes from the error branch or from
    // show().
    _loading = false;
    if (!read) {
        _error = QStringLiteral("Laden mislukt: ") + read.errorMessage();
        Q_EMIT changed();
        co_return;
    }
    show(read.value());
    runUnawaited(visitPortal(), [](const QString& error) {
        vlog(QStringLiteral("backoffice.tables.portal_visit_failed: %1").arg(error));
    });
}

// Sends pending changes first and pulls afterwards. A failed resend is logged and does not stop
// the pull, and the list is read again only when the pull succeeded and returned true.
QCoro::Task<void> TablesManagementTabModel::visitPortal() {
    TablesManagement* management = tables();
    if (!management || !management->hasPortal())
        co_return;
    const QPointer<TablesManagementTabModel> self(this);
    // Watched apart from this object, because the TablesManagement is reached through the session
    // and may go while the tab stays.
    const QPointer<TablesManagement> owner(management);
    auto resending = asOutcome([&] { return management->resendPending(); });
    const TaskOutcome<void> resent = co_await guard(this, resending);
    if (!resent)
        vlog(QStringLiteral("backoffice.tables.resend_failed: %1").arg(resent.errorMessage()));
    if (!self || !owner)
        co_return;
    auto pulling = asOutcome([&] { return owner->pull(); });
    const TaskOutcome<bool> pulled = co_await guard(this, pulling);
    if (!pulled)
        vlog(QStringLiteral("backoffice.tables.pull_failed: %1").arg(pulled.errorMessage()));
    if (!self || !pulled || !pulled.value())
        co_return;
    auto reloading = reload();
    co_await reloading;
}

// Unlike load() it leaves the loading flag and the error text alone, and it does not wrap the read
// in asOutcome, so a failure is left to the coroutine that waits for it.
QCoro::Task<void> TablesManagementTabModel::reload() {
    TablesManagement* management = tables();
    if (!management)
        co_return;
    const QPointer<TablesManagementTabModel> self(this);
    auto reading = management->list();
    std::vector<TableFoundationEntry> list = co_await guard(this, reading);
    if (self)
        show(std::move(list));
}

QCoro::Task<void> TablesManagementTabModel::openCreateNow() {
    if (!mayChange())
        co_return;
    const QPointer<TablesManagementTabModel> self(this);
    // The unique_ptr in this coroutine owns the model and the dialog gets only a QPointer, so the
    // answers can still be read after the dialog has closed.
    auto model = std::make_unique<TableCreateDialogModel>(ArticleDialogEnvironment{nullptr, _context, _host});
    auto running = runArticleDialog(_host, QStringLiteral("TablesCreateDialog.qml"),
                                    QPointer<ArticleDialogModel>(model.get()));
    co_await guard(this, running);
    if (!self || !model->accepted())
        co_return;
    auto creating = create(model->number(), model->label(), model->seats());
    co_await creating;
}

// Checks the number and the authority itself, because it can be called without the dialog and the
// authority may have changed while the dialog was open.
QCoro::Task<void> TablesManagementTabModel::create(QString numberArgument, QString labelArgument,
                                                   QString seatsArgument) {
    const QString number = numberArgument;
    const QString label = labelArgument;
    const QString seats = seatsArgument;
    TablesManagement* management = tables();
    if (!management || !mayChange() || number.trimmed().isEmpty())
        co_return;
    const QPointer<TablesManagementTabModel> self(this);
    // The number of tables now shown, so 0 before the first load.
    const auto count = static_cast<qint64>(shown().size());
    auto creating = asOutcome([&] { return management->create(number, label, seats, count); });
    const TaskOutcome<void> created = co_await guard(this, creating);
    if (!self)
        co_return;
    // A failure is only logged; the shown list stays as it was.
    if (!created) {
        vlog(QStringLiteral("backoffice.tables.create_failed: %1").arg(created.errorMessage()));
        co_return;
    }
    auto reloading = reload();
    co_await reloading;
}

// Needs both the table from the list and the texts of its row; when either is missing, or the
// number is blank after trimming, nothing is saved.
QCoro::Task<void> TablesManagementTabModel::saveRowNow(QString idArgument) {
    const QString id = idArgument;
    TablesManagement* management = tables();
    const auto table = std::find_if(shown().begin(), shown().end(),
                                    [&](const TableFoundationEntry& t) { return t.id == id; });
    const auto texts = _rowTexts.find(id);
    if (!management || table == shown().end() || texts == _rowTexts.end())
        co_return;
    // Copied, because show() can replace the whole map while the save is waiting.
    const RowTexts row = texts->second;
    const QString number = row.number.trimmed();
    if (number.isEmpty() || !mayChange())
        co_return;
    // Starts from the table as read, so fields that have no input in the row keep their values in
    // the update.
    TableFoundationEntry edited = *table;
    edited.name = number;
    const QString label = row.label.trimmed();
    // A label of only spaces is stored as no label, not as an empty text; " Terras " becomes
    // "Terras".
    edited.label = label.isEmpty() ? std::nullopt : std::optional<QString>(label);
    edited.capacity = stoelenUitTekst(row.seats);
    edited.isActive = row.active;
    const QPointer<TablesManagementTabModel> self(this);
    auto saving = asOutcome([&] { return management->update(edited); });
    const TaskOutcome<void> saved = co_await guard(this, saving);
    if (!self)
        co_return;
    if (!saved) {
        vlog(QStringLiteral("backoffice.tables.save_failed: %1").arg(saved.errorMessage()));
        co_return;
    }
    // The list is read again before the notice appears, so the message never stands above the old
    // list.
    auto reloading = reload();
    co_await guard(this, reloading);
    if (self)
        showNotice(QStringLiteral("Tafel opgeslagen."), false);
}

QCoro::Task<void> TablesManagementTabModel::moveRowNow(QString idArgument, int step) {
    const QString id = idArgument;
    TablesManagement* management = tables();
    // A full copy, because move() works on this list while show() may replace _tables during the
    // wait.
    const std::vector<TableFoundationEntry> list = shown();
    const auto table =
        std::find_if(list.begin(), list.end(), [&](const TableFoundationEntry& t) { return t.id == id; });
    if (!management || table == list.end() || !mayChange())
        co_return;
    // Counted from zero in the copied list, so the third row gives 2.
    const int position = int(table - list.begin());
    const QPointer<TablesManagementTabModel> self(this);
    auto moving = asOutcome([&] { return management->move(list, position, step); });
    const TaskOutcome<std::vector<TableFoundationEntry>> moved = co_await guard(this, moving);
    if (!self)
        co_return;
    if (!moved) {
        vlog(QStringLiteral("backoffice.tables.move_failed: %1").arg(moved.errorMessage()));
        co_return;
    }
    // The list returned by move() is shown directly, without a second read; an empty one leaves
    // the screen as it is.
    if (!moved.value().empty())
        show(moved.value());
}

QCoro::Task<void> TablesManagementTabModel::deleteRowNow(QString idArgument) {
    const QString id = idArgument;
    const auto found = std::find_if(shown().begin(), shown().end(),
                                    [&](const TableFoundationEntry& t) { return t.id == id; });
    if (found == shown().end() || !mayChange())
        co_return;
    // Copied before the question is asked: the dialog can stay open for long, and a reload in that
    // time would leave found pointing into replaced data.
    const TableFoundationEntry table = *found;
    const QPointer<TablesManagementTabModel> self(this);
    auto asking = articleConfirmDelete(_host, QStringLiteral("Tafel verwijderen?"),
                                       QStringLiteral("Tafel \"%1\" verwijderen?").arg(table.name));
    const bool confirmed = co_await guard(this, asking);
    // The session and the authority are looked up again after the answer, since both may have
    // changed meanwhile. self is tested first because tables() reads a member.
    TablesManagement* management = self ? tables() : nullptr;
    if (!confirmed || !management || !mayChange())
        co_return;
    auto removing = asOutcome([&] { return management->remove(table); });
    const TaskOutcome<void> removed = co_await guard(this, removing);
    if (!self)
        co_return;
    if (!removed) {
        vlog(QStringLiteral("backoffice.tables.delete_failed: %1").arg(removed.errorMessage()));
        co_return;
    }
    auto reloading = reload();
    co_await reloading;
}

// Runs as the editor's save callback. Errors are not caught here but left to reach the editor's
// saveNow(), which turns them into its notice.
QCoro::Task<void> TablesManagementTabModel::savePlan(std::vector<TafelPlekBewerking> plekkenArgument) {
    const std::vector<TafelPlekBewerking> plekken = plekkenArgument;
    TablesManagement* management = tables();
    // Thrown and not simply returned, because a normal return would make the editor report that
    // the plan was saved.
    if (!management)
        throw std::runtime_error("geen kassa");
    const QPointer<TablesManagementTabModel> self(this);
    auto saving = management->savePlan(shown(), plekken);
    co_await guard(this, saving);
    if (!self)
        co_return;
    // Comes before the reload, because the reload ends in the editor's setTables(), which treats a
    // plan with unsaved edits differently from a clean one.
    _editor->markSaved();
    auto reloading = reload();
    co_await reloading;
}

} // namespace venquil
