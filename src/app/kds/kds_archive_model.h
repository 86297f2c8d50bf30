#pragma once

// The archive sheet of the kitchen display page: the most recently finished tickets (at most 15, newest
// first by archive time), read once from the screen controller when the sheet opens, each with its serve
// button and its way back (recall a served order, unstage in expedite mode, back to preparation otherwise).
// Every button acts on its own order once and closes the sheet.

#include "app/kds/kds_strings.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/domain/kitchen/kitchen_order_list.h"
#include "core/kitchen/display/kds_settings_view.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class KdsScreenController;

inline constexpr int kKdsArchiveRows = 15;

// What the back button of a row does.
enum class KdsArchiveBack { recall, unstage, unbump };

struct KdsArchiveRow {
    QString orderId;
    bool served = false;
    std::optional<QString> tableRef;
    // The order number shown after "ORDER: ".
    std::optional<QString> orderNumber;
    // The source reference, shown only without table and order number.
    std::optional<QString> sourceRef;
    std::optional<QString> customerRef;
    QString subtitle;
    bool showServe = false;
    QString backLabel;
    KdsArchiveBack back = KdsArchiveBack::unbump;

    bool operator==(const KdsArchiveRow&) const = default;
};

// The order number of an order: its order number reference; else, for a table order whose source reference
// begins with the table reference and "-", the rest after that "-"; else none.
std::optional<QString> kdsArchiveOrderNumber(const KitchenOrder& order);

// The finished orders among `orders` (the grid's finished rule, without the station filter), newest first
// by archive time, at most 15, as rows.
std::vector<KdsArchiveRow> kdsArchiveRows(const KitchenOrderList& orders,
                                          const std::optional<KdsSettingsView>& settings,
                                          const KdsStrings& strings);

// One row of the sheet at `breedte` (the list's width): margins of 24, 12 below kKdsArchiefSmal; the
// buttons beside the text when the icon's column, the text (`tekst`, its natural width) and the buttons
// (`knoppen`, side by side) fit between the margins, else under the icon and the text, each the width
// between the margins, so that both stay whole and can be tapped at any width.
inline constexpr double kKdsArchiefSmal = 480;
inline constexpr double kKdsArchiefIcoonKolom = 48; // the leading icon and its gap
struct KdsArchiefRijIndeling {
    double marge = 24;
    bool knoppenOnder = false;
    // The text's width: its natural width beside the buttons, else all between the icon and the margin.
    double tekstBreedte = 0;
    bool operator==(const KdsArchiefRijIndeling&) const = default;
};
KdsArchiefRijIndeling kdsArchiefRijIndeling(double breedte, double tekst, double knoppen);

class KdsArchiveModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The kitchen display page owns its archive sheet")
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString serveLabel READ serveLabel NOTIFY changed)

public:
    // `controller` gives the service's controller at the moment of asking; null when there is none.
    using ControllerLookup = std::function<KdsScreenController*()>;

    explicit KdsArchiveModel(ControllerLookup controller, QObject* parent = nullptr);

    // Opens the sheet over the controller's orders of this moment; false (and the sheet stays closed) when
    // there is no controller.
    bool show(const std::optional<KdsSettingsView>& settings, const KdsStrings& strings);
    bool isOpen() const { return _open; }
    QString title() const { return _strings.tooltipArchive(); }
    QString serveLabel() const { return _strings.archiveServe(); }
    const std::vector<KdsArchiveRow>& rowValues() const { return _rows; }
    QVariantList rows() const;

    // The row's serve button and back button; each closes the sheet. Nothing for an order not listed, and
    // nothing changes when the controller is gone.
    Q_INVOKABLE void serve(const QString& orderId);
    Q_INVOKABLE void back(const QString& orderId);
    // Closing by dragging or tapping outside changes nothing.
    Q_INVOKABLE void close();
    // kdsArchiefRijIndeling as {"marge", "knoppenOnder", "tekstBreedte"}.
    Q_INVOKABLE QVariantMap rijIndeling(double breedte, double tekst, double knoppen) const;

Q_SIGNALS:
    void changed();

private:
    const KdsArchiveRow* row(const QString& orderId) const;

    ControllerLookup _controller;
    bool _open = false;
    KdsStrings _strings;
    std::vector<KdsArchiveRow> _rows;
};

} // namespace venquil
