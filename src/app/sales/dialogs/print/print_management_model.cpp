/*
 * Turns the print journal of the attached page into rows, counts and button states that QML can
 * bind to. Data flows one way: rebuild() reads the page's state and session, runs the journal
 * through the free functions, stores the results in members and emits changed(), so the plain
 * getters only return what the last rebuild left. Attaching a page, a change reported by the page
 * watch and flipping the show-all switch all end in rebuild(). The row actions go the other way,
 * straight to the page, and leave the stored rows alone until a later rebuild.
 */
#include "app/sales/dialogs/print/print_management_model.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/pos_shell_views.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_page_view_model.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "core/use_cases/reporting/report_print_journal.h"
#include "services/settings/venquil_settings_providers.h"

#include <QVariantMap>

namespace venquil {

QString printDocumentTypeLabel(const QString& documentType) {
    return printDocumentSalesLabel(documentType);
}

QString printFriendlyError(const QString& error) {
    // The tests look for a code anywhere in the stored text, so a code wrapped in a longer message
    // is still recognised. The first match wins when a text holds more than one.
    if (error.contains(QLatin1String("print.target_not_configured")))
        return QStringLiteral("Printer target niet geconfigureerd (sla printerinstellingen opnieuw op).");
    if (error.contains(QLatin1String("print.target_ambiguous")))
        return QStringLiteral("Meerdere printers voor dit type — sla printerinstellingen opnieuw op.");
    if (error.contains(QLatin1String("print.hash_mismatch")))
        return QStringLiteral("Hash mismatch — inconsistente data.");
    // The network transport stores its socket failures as "SocketException: …".
    if (error.contains(QLatin1String("print.adapter_not_found")) ||
        error.contains(QLatin1String("SocketException")))
        return QStringLiteral("Printer niet bereikbaar.");
    return error;
}

QString printShortReference(const QString& reference) {
    // Exactly 12 characters stay whole; 13 lose the last one, with no ellipsis to show the cut.
    return reference.size() > 12 ? reference.left(12) : reference;
}

PrintJournalCounts printJournalCounts(const QList<PosPrintJournalView>& rows) {
    // Both counts start at 0 through the struct's defaults, so an empty journal gives 0 and 0.
    // Statuses other than the two tested here, such as "printed", are passed over.
    PrintJournalCounts counts;
    for (const PosPrintJournalView& row : rows) {
        if (row.status == QLatin1String("failed"))
            ++counts.failed;
        else if (row.status == QLatin1String("pending"))
            ++counts.waiting;
    }
    return counts;
}

QString printCountLine(const PrintJournalCounts& counts) {
    QStringList parts;
    if (counts.failed > 0)
        parts.append(QString::number(counts.failed) + QStringLiteral(" mislukt"));
    if (counts.waiting > 0)
        parts.append(QString::number(counts.waiting) + QStringLiteral(" wachtend"));
    // Joining a list keeps the separator out when only one part exists: 0 failed and 3 waiting
    // gives "3 wachtend".
    return parts.join(QStringLiteral(" · "));
}

QList<PosPrintJournalView> printShownRows(const QList<PosPrintJournalView>& rows, bool showAll) {
    if (showAll)
        return rows;
    // A job in status "printing" is left out here, so in the short list a row disappears while its
    // job is being printed and returns if it ends up failed. The journal's order is kept.
    QList<PosPrintJournalView> open;
    for (const PosPrintJournalView& row : rows)
        if (row.status == QLatin1String("failed") || row.status == QLatin1String("pending"))
            open.append(row);
    return open;
}

namespace print_management_model_detail {

// Builds the map that QML reads for one row. The keys are a contract with the QML side, which
// looks them up by name, so renaming one here breaks its binding without a compile error.
QVariantMap rowMap(const PosPrintJournalView& row) {
    const bool failed = row.status == QLatin1String("failed");
    // Waiting is wider here than in printJournalCounts: "printing" gets the clock glyph and tone
    // too, although it is not counted. A status that is neither failed nor waiting falls through
    // to the check mark and "primary".
    const bool waiting = row.status == QLatin1String("pending") || row.status == QLatin1String("printing");
    // A waiting job that never reached a printer (a receipt printed on request, a printer that was not
    // there) can be sent again; a job being printed cannot.
    const bool stuck = row.status == QLatin1String("pending");
    // "printing" is absent, which hides the print button while a job is under way; an unknown
    // status hides it as well.
    const bool printable = failed || stuck || row.status == QLatin1String("printed");
    return QVariantMap{
        {QStringLiteral("documentId"), row.documentId},
        {QStringLiteral("typeLabel"), printDocumentTypeLabel(row.documentType)},
        {QStringLiteral("detailText"), QStringLiteral("ref: ") + printShortReference(row.referenceId) +
                                           QStringLiteral("  ·  pogingen: ") + QString::number(row.attempts)},
        {QStringLiteral("errorText"), row.lastError ? printFriendlyError(*row.lastError) : QString()},
        {QStringLiteral("statusIcon"),
         failed ? QStringLiteral("\u26A0") : (waiting ? QStringLiteral("\u25F7") : QStringLiteral("\u2713"))},
        {QStringLiteral("statusTone"),
         failed ? QStringLiteral("error")
                : (waiting ? QStringLiteral("tertiary") : QStringLiteral("primary"))},
        {QStringLiteral("showPrint"), printable},
        {QStringLiteral("printTooltip"),
         failed || stuck ? QStringLiteral("Opnieuw proberen") : QStringLiteral("Herdruk")},
        {QStringLiteral("printKey"), QStringLiteral("reprint-") + row.documentId},
        {QStringLiteral("deleteKey"), QStringLiteral("delete-journal-") + row.documentId},
    };
}

} // namespace print_management_model_detail

PrintManagementModel::PrintManagementModel(QObject* parent) : QObject(parent) {}

QObject* PrintManagementModel::pageObject() const {
    return _page.data();
}

void PrintManagementModel::setPage(QObject* page) {
    // The callback makes later page changes redraw the rows. The rebuild inside the branch is for
    // the moment of attaching, so the new page's journal shows without waiting for its first
    // change.
    if (posAttachViewModelPage(this, _page, _watch, page, [this] { rebuild(); })) {
        Q_EMIT pageChanged();
        rebuild();
    }
}

void PrintManagementModel::setToonAlles(bool on) {
    // Setting the same value again stops here, which spares a full rebuild and a changed() that
    // would make each bound property re-evaluate.
    if (_toonAlles == on)
        return;
    _toonAlles = on;
    // No separate signal is needed for the switch: rebuild() emits changed(), which is also the
    // notify signal of toonAlles, toggleLabel and emptyText.
    rebuild();
}

QVariantMap PrintManagementModel::icons() {
    return QVariantMap{{QStringLiteral("printIcon"), QStringLiteral("\u21BB")},
                       {QStringLiteral("deleteIcon"), QStringLiteral("\u2715")},
                       {QStringLiteral("bufferClearIcon"), QStringLiteral("\u2716")},
                       {QStringLiteral("emptyIcon"), QStringLiteral("\u2713")}};
}

QString PrintManagementModel::toggleLabel() const {
    return _toonAlles ? QStringLiteral("Toon openstaand") : QStringLiteral("Toon alles");
}

QString PrintManagementModel::emptyText() const {
    return _toonAlles ? QStringLiteral("Geen afdrukopdrachten.")
                      : QStringLiteral("Geen openstaande afdrukopdrachten.");
}

void PrintManagementModel::rebuild() {
    // _page is a QPointer, so it turns null by itself when the page is destroyed. Without a page
    // or a session there is no journal to show and no permission to ask for, so the list is
    // emptied and the bindings are told.
    if (!_page || !_page->session()) {
        _rows.clear();
        Q_EMIT changed();
        return;
    }
    const PosShellState& state = _page->shellState();
    const QList<PosPrintJournalView>& all = state.printJournalEntries();
    // Counted over the whole journal and not over the shown rows, so the count line and the buffer
    // button do not depend on the show-all switch.
    const PrintJournalCounts counts = printJournalCounts(all);
    _countLine = printCountLine(counts);
    _canManageDevices = _page->session()->settings().canAccess(VenquilPermission::manageDevices);
    // With 1 failed job the button shows only for a user who may manage devices; a journal holding
    // only "printed" and "printing" jobs hides it for everyone.
    _showBufferClear = _canManageDevices && (counts.failed > 0 || counts.waiting > 0);
    _busy = state.isBusy();
    // The rows are built anew each time; without the clear, each rebuild would append a second
    // copy of the journal.
    _rows.clear();
    for (const PosPrintJournalView& row : printShownRows(all, _toonAlles))
        _rows.append(print_management_model_detail::rowMap(row));
    // Emitted last, because QML reads the getters during the signal and has to find the rows,
    // counts and flags of the same rebuild.
    Q_EMIT changed();
}

void PrintManagementModel::reprint(const QString& documentId) {
    // _busy is the value copied by the last rebuild(), not a fresh look at the state. A click that
    // arrives while it is set is dropped, not queued.
    if (_page && !_busy)
        _page->_reprintPrintDocument(documentId);
}

void PrintManagementModel::remove(const QString& documentId) {
    if (_page && !_busy)
        _page->_deletePrintJournalEntry(documentId);
}

void PrintManagementModel::clearBuffer() {
    if (_page)
        _page->_clearPrintBuffer();
}

} // namespace venquil
