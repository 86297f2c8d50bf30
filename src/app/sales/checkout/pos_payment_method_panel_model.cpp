/*
 * Lays out the payment options in rows of at most two and passes taps on as a signal. The setters
 * store an input and emit changed only when it differs; rows and heights are computed from the
 * stored inputs on each read. Both rows() and gridHeight() use checkoutMethodRows, so the height
 * fits the rows that are built.
 */
#include "app/sales/checkout/pos_payment_method_panel_model.h"

#include "app/sales/checkout/pos_checkout_blocks.h"

#include <QVariantMap>

namespace venquil {

void PosPaymentMethodPanelModel::setOptions(const QVariantList& options) {
    // Without this test, binding an equal list again would make QML read the rows anew.
    if (_options == options)
        return;
    _options = options;
    Q_EMIT changed();
}

void PosPaymentMethodPanelModel::setSelectedPaymentMethodId(const QString& id) {
    if (_selected == id)
        return;
    _selected = id;
    Q_EMIT changed();
}

void PosPaymentMethodPanelModel::setBusy(bool busy) {
    if (_busy == busy)
        return;
    _busy = busy;
    Q_EMIT changed();
}

void PosPaymentMethodPanelModel::setButtonHeight(double height) {
    if (_buttonHeight == height)
        return;
    _buttonHeight = height;
    Q_EMIT changed();
}

void PosPaymentMethodPanelModel::setMetricsButtonHeight(double height) {
    if (_metricsHeight == height)
        return;
    _metricsHeight = height;
    Q_EMIT changed();
}

void PosPaymentMethodPanelModel::setGap(double gap) {
    if (_gap == gap)
        return;
    _gap = gap;
    Q_EMIT changed();
}

double PosPaymentMethodPanelModel::resolvedButtonHeight() const {
    return checkoutMethodButtonHeight(_buttonHeight, _metricsHeight);
}

QVariantList PosPaymentMethodPanelModel::rows() const {
    const auto withSelection = [this](int index) {
        // toMap returns a copy, so the added flag never reaches the stored options.
        QVariantMap option = _options.at(index).toMap();
        // Options that share the selected id are all marked, and one without an id matches an
        // empty selection.
        option.insert(QStringLiteral("selected"),
                      option.value(QStringLiteral("paymentMethodId")).toString() == _selected);
        return option;
    };
    QVariantList rows;
    for (const auto& [left, right] : checkoutMethodRows(int(_options.size()))) {
        QVariantMap row{{QStringLiteral("left"), withSelection(left)}};
        // A negative right index means the row has no second option; the key is then left out.
        if (right >= 0)
            row.insert(QStringLiteral("right"), withSelection(right));
        rows.append(row);
    }
    return rows;
}

double PosPaymentMethodPanelModel::gridHeight() const {
    const qsizetype count = checkoutMethodRows(int(_options.size())).size();
    // Without this, zero rows would give minus one gap, -8 by default. Three rows of 68 with gap 8
    // give 3 * 68 + 2 * 8 = 220.
    if (count == 0)
        return 0;
    return double(count) * resolvedButtonHeight() + double(count - 1) * _gap;
}

bool PosPaymentMethodPanelModel::tap(const QVariantMap& option) {
    if (_busy)
        return false;
    // Keys missing from the map are sent as empty strings. _selected stays as it is: the button is
    // marked only once selectedPaymentMethodId is written.
    Q_EMIT selected(option.value(QStringLiteral("id")).toString(),
                    option.value(QStringLiteral("provider")).toString(),
                    option.value(QStringLiteral("paymentMethodId")).toString());
    return true;
}

} // namespace venquil
