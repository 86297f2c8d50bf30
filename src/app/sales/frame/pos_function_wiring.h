#pragma once

// What the sales layout gives its two command surfaces on every change of the sale: the function bar's
// resolved layout and texts, and the actions panel's facts, price lists and the operator's permissions.
// Taps come back to the page (`PosShellPageState::onFunctionAction`, `onActionsPanelTile`).

#include "app/controls/pos_actions_panel.h"
#include "app/controls/pos_function_bar.h"
#include "app/sales/page/pos_page_watch.h"
#include "core/domain/catalogue/payment_method_entry.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace venquil {

class PosShellPageState;
class PosShellState;
enum class VenquilPermission;

// The panel's input for this sale: every tile group the panel knows is offered (customers, parking and
// tables included); the permission tiles follow `mayUse`.
PosActiesInvoer posActiesInvoerVoorVerkoop(const PosShellState& state,
                                           const std::function<bool(VenquilPermission)>& mayUse,
                                           const QList<PosPriceLevelConfig>& priceLists,
                                           const std::optional<QString>& activePriceListId,
                                           int newWebOrderCount, bool hoofdkassa = false);

// The quick-checkout button is enabled only when not busy, with an active order and bill lines.
bool posQuickCheckoutEnabled(const PosShellState& state);

// View model of PosFunctionArea.qml and PosActionsArea.qml: created in QML with `page: root.page`; holds
// the bar's and the panel's models and keeps them current.
class PosFunctionWiring : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageObjectChanged)
    // The PosFunctionBarModel and the PosActionsPanelModel.
    Q_PROPERTY(QObject* barModel READ barModelObject CONSTANT)
    Q_PROPERTY(QObject* panelModel READ panelModelObject CONSTANT)

public:
    explicit PosFunctionWiring(QObject* parent = nullptr);
    ~PosFunctionWiring() override;

    QObject* pageObject() const;
    void setPageObject(QObject* page);
    void setPage(PosShellPageState* page);

    PosFunctionBarModel* barModel() { return &_bar; }
    PosActionsPanelModel* panelModel() { return &_panel; }
    QObject* barModelObject() { return &_bar; }
    QObject* panelModelObject() { return &_panel; }
    // The quick-checkout method's name once it was looked up (none: no such method).
    const std::optional<QString>& quickCheckoutLabel() const { return _quickCheckoutLabel; }
    bool quickCheckoutLookedUp() const { return _quickCheckoutLookedUp; }

    // Reads the state, the settings and the price lists again.
    void refresh();

Q_SIGNALS:
    void pageObjectChanged();

private:
    QCoro::Task<void> lookUpQuickCheckout();

    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
    PosFunctionBarModel _bar;
    PosActionsPanelModel _panel;
    std::optional<QString> _quickCheckoutLabel;
    // The quick-checkout method the button starts.
    std::optional<PaymentMethodEntry> _quickCheckoutMethod;
    bool _quickCheckoutLookedUp = false;
    bool _watching = false;
    bool _wasLoading = false;
};

} // namespace venquil
