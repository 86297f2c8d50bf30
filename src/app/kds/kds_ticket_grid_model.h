#pragma once

// The ticket grid of the kitchen display page: the cards in their columns, the taps and long presses on
// lines turned into kitchen actions, the line menu, the dialogs and the totals panel. The page feeds it a
// frame at every redraw.

#include "app/kds/kds_strings.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/services/kitchen/display/kds_settings_view.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace venquil {

class KdsScreenController;
class KdsService;

// What the page hands the grid at each redraw.
struct KdsGridFrame {
    std::vector<KitchenOrder> visible; // oldest first
    QDateTime now;
    std::optional<KdsSettingsView> settings;
    QSet<QString> flashing;
    bool totalsShown = false;
    QString totalsMode = QStringLiteral("all");
    // Null before the service started; actions then fail with "KdsService niet gestart".
    KdsScreenController* controller = nullptr;
    // Routing configuration, group and course order; may be null.
    const KdsService* service = nullptr;
};

class KdsTicketGridModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The kitchen display page owns its grid")
    Q_PROPERTY(int version READ version NOTIFY changed)

public:
    explicit KdsTicketGridModel(QObject* parent = nullptr);

    void setFrame(KdsGridFrame frame);
    const KdsGridFrame& frame() const { return _frame; }
    int version() const { return _version; }
    KdsStrings strings() const;

Q_SIGNALS:
    void changed();
    // A mode chip of the totals panel was chosen; the page keeps the mode.
    void totalsModeChosen(const QString& mode);

private:
    KdsGridFrame _frame;
    int _version = 0;
};

} // namespace venquil
