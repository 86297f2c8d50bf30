#include "app/sales/page/pos_shell_page_state.h"

#include "app/pos_shell/catalogue/kiosk_display_notifier.h"
#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/kiosk/pos_kiosk_browsing.h"
#include "core/diagnostics/pilot_diag.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>
#include <QVariant>

// The kiosk's product browsing and order bar: the kiosk display it reads and its sold-out rules.

namespace venquil {

namespace pos_shell_page_kiosk_browsing_detail {

// The kiosk display keeps count of its running loads; a display whose page has gone is deleted once none
// runs (a load resumes on the display's own state).
constexpr const char* kKioskLadenBezig = "kioskLadenBezig";
constexpr const char* kKioskZonderPagina = "kioskZonderPagina";

void kioskWeergaveOpruimen(KioskDisplayNotifier* display) {
    if (display->property(kKioskLadenBezig).toInt() == 0 && display->property(kKioskZonderPagina).toBool())
        display->deleteLater();
}

QCoro::Task<void> kioskWeergaveVolg(QPointer<KioskDisplayNotifier> displayArgument, QCoro::Task<void> task) {
    const QPointer<KioskDisplayNotifier> display = displayArgument;
    auto running = asOutcome(std::move(task));
    const TaskOutcome<void> outcome = co_await running;
    // A failed load keeps what was shown (the fallback layout before the first load).
    if (!outcome)
        vlog(QStringLiteral("[kiosk] Kioskweergave laden mislukt: ") + outcome.errorMessage());
    if (!display)
        co_return;
    display->setProperty(kKioskLadenBezig, display->property(kKioskLadenBezig).toInt() - 1);
    kioskWeergaveOpruimen(display);
}

// Runs one operation of the display and keeps the display alive until it has ended.
void kioskWeergaveStart(KioskDisplayNotifier* display,
                        const std::function<QCoro::Task<void>(KioskDisplayNotifier&)>& operation) {
    display->setProperty(kKioskLadenBezig, display->property(kKioskLadenBezig).toInt() + 1);
    [[maybe_unused]] auto following = kioskWeergaveVolg(display, operation(*display));
}

} // namespace pos_shell_page_kiosk_browsing_detail

KioskDisplayNotifier& PosShellPageState::kioskDisplay() {
    using namespace pos_shell_page_kiosk_browsing_detail;
    if (_kioskDisplay == nullptr) {
        auto* display = new KioskDisplayNotifier(dependencies());
        _kioskDisplay = display;
        connect(this, &QObject::destroyed, display, [display] {
            display->setProperty(kKioskZonderPagina, true);
            kioskWeergaveOpruimen(display);
        });
        kioskWeergaveStart(display, [](KioskDisplayNotifier& d) { return d.load(); });
    }
    return *_kioskDisplay;
}

void PosShellPageState::_kiesKioskCategorie(std::optional<QString> categoryId) {
    using namespace pos_shell_page_kiosk_browsing_detail;
    if (!isAlive())
        return;
    kioskWeergaveStart(&kioskDisplay(),
                       [categoryId](KioskDisplayNotifier& d) { return d.selectCategory(categoryId); });
}

QSet<QString> PosShellPageState::_uitverkochtOpKiosk() const {
    if (!_session)
        return {};
    return kioskUitverkocht(_session->voorraadStanden().standen());
}

void PosShellPageState::_meldKioskOp(const QString& productName) {
    PosPageNotice notice;
    notice.text = productName + QStringLiteral(" is helaas op.");
    notice.durationMs = 3000;
    _toonMelding(notice);
}

} // namespace venquil
