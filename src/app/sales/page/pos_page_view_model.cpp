/*
 * Moves a view model from one sales page to the next. The candidate is checked first, the old
 * connections go while `current` still points at the earlier page, and only then is the new page
 * stored and watched.
 */
#include "app/sales/page/pos_page_view_model.h"

#include "app/sales/page/pos_page_watch.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "services/settings/venquil_settings_providers.h"

namespace venquil {

bool posAttachViewModelPage(QObject* receiver, QPointer<PosShellPageState>& current, PosPageWatch& watch,
                            QObject* candidate, const std::function<void()>& redraw) {
    auto* page = qobject_cast<PosShellPageState*>(candidate);
    // A refused page leaves `current` as it was, so the same page can be offered again once it has
    // a session.
    if (!page || page == current || !page->session())
        return false;
    if (current) {
        // What the model connected to the earlier page and its session goes with it.
        QObject::disconnect(current, nullptr, receiver, nullptr);
        QObject::disconnect(&current->session()->controller(), nullptr, receiver, nullptr);
        QObject::disconnect(&current->session()->settings(), nullptr, receiver, nullptr);
    }
    current = page;
    // The kind of change is dropped because each one leads to the same redraw. Stock stays off by
    // the default of PosPageWatchSources.
    watch.start(receiver, page, [redraw](PosPageChange) { redraw(); }, {.network = false});
    return true;
}

} // namespace venquil
