#pragma once

// The button grid of the checkout's payment methods: the rows of two, which button is selected, the button
// height and whether a tap reaches the selection. QML creates `PosPaymentMethodPanelModel { … }` in
// PaymentMethodPanel and binds the panel's inputs to it.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosPaymentMethodPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The options' maps (checkoutMethodOptionsToVariant).
    Q_PROPERTY(QVariantList options MEMBER _options WRITE setOptions NOTIFY changed)
    Q_PROPERTY(
        QString selectedPaymentMethodId MEMBER _selected WRITE setSelectedPaymentMethodId NOTIFY changed)
    Q_PROPERTY(bool busy MEMBER _busy WRITE setBusy NOTIFY changed)
    // The panel's given height (0: none) and the metrics' height and gap.
    Q_PROPERTY(double buttonHeight MEMBER _buttonHeight WRITE setButtonHeight NOTIFY changed)
    Q_PROPERTY(double metricsButtonHeight MEMBER _metricsHeight WRITE setMetricsButtonHeight NOTIFY changed)
    Q_PROPERTY(double gap MEMBER _gap WRITE setGap NOTIFY changed)

    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(double resolvedButtonHeight READ resolvedButtonHeight NOTIFY changed)
    // Maps {left, right}: the option maps of a row, `right` absent for the empty half, each with `selected`
    // added.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(double gridHeight READ gridHeight NOTIFY changed)
    Q_PROPERTY(QString checkoutGreen READ checkoutGreen CONSTANT)

public:
    explicit PosPaymentMethodPanelModel(QObject* parent = nullptr) : QObject(parent) {}

    void setOptions(const QVariantList& options);
    void setSelectedPaymentMethodId(const QString& id);
    void setBusy(bool busy);
    void setButtonHeight(double height);
    void setMetricsButtonHeight(double height);
    void setGap(double gap);

    bool empty() const { return _options.isEmpty(); }
    double resolvedButtonHeight() const;
    QVariantList rows() const;
    // 0 without options.
    double gridHeight() const;
    static QString checkoutGreen() { return QStringLiteral("#2E7D32"); }

    // A button's tap: the selection is told unless busy; true when it was.
    Q_INVOKABLE bool tap(const QVariantMap& option);

Q_SIGNALS:
    void changed();
    void selected(const QString& id, const QString& provider, const QString& paymentMethodId);

private:
    QVariantList _options;
    QString _selected;
    bool _busy = false;
    double _buttonHeight = 0;
    double _metricsHeight = 68;
    double _gap = 8;
};

} // namespace venquil
