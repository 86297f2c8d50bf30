#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"

#include <QPointer>
#include <QTimer>

#include <optional>
#include <utility>

// The top bar's search field and the results dropdown: the typed text goes to the controller's search,
// a chosen result becomes an ordinary product tap.

namespace venquil {

void PosShellPageState::_onSearchInputChanged(const QString& text) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    // Never inside the field's change notification: the search runs once the current event is done, for the
    // latest text when more keys came meanwhile.
    const bool scheduled = _pendingSearchText.has_value();
    _pendingSearchText = text;
    if (scheduled)
        return;
    QTimer::singleShot(0, this, [this] {
        const std::optional<QString> query = std::exchange(_pendingSearchText, std::nullopt);
        if (!query || !isAlive())
            return;
        [[maybe_unused]] auto searching = controller().setSearchQuery(*query);
    });
}

void PosShellPageState::_onSearchResultTap(const QString& productId) {
    if (!isAlive())
        return;
    const QList<PosProductView>& results = shellState().searchResults();
    const auto found =
        std::find_if(results.cbegin(), results.cend(),
                     [&productId](const PosProductView& product) { return product.id == productId; });
    if (found == results.cend())
        return;
    [[maybe_unused]] auto tapping = _onSearchResultTapFlow(*found);
}

QCoro::Task<void> PosShellPageState::_onSearchResultTapFlow(PosProductView product) {
    const QPointer<PosShellPageState> self(this);
    // The dropdown is gone before the tap's own prompts or options appear.
    controller().clearSearchOverlay();
    Q_EMIT focusReleaseRequested();
    if (!self || !isAlive())
        co_return;
    auto tapping = _handleProductTap(std::move(product));
    co_await tapping;
}

} // namespace venquil
