#pragma once

// The product search results under the top bar: which rows the dropdown shows, their texts and the
// dropdown's height. The search itself is the controller's; the page forwards the typed text.

#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/page/pos_page_watch.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosShellPageState;
class PosShellState;

struct PosSearchResultsMeasures {
    static constexpr double rowHeight = 52;
    static constexpr double dividerHeight = 1;
    static constexpr double minHeight = 56;
    static constexpr double maxHeight = 264;
    static constexpr double thumbnailSize = 34;
    static constexpr double priceWidth = 82;
    static constexpr double columnGap = 10;
    static constexpr double sidePadding = 12;

    // The name, with the code in small text under it, takes what the thumbnail and the price leave of the
    // row's inner width, so sizes of one product (names that differ at their end) stay apart.
    static double nameWidth(double rowInnerWidth);
};

// n rows of 52 with 1-high dividers between them, held within 56 … 264 (5 rows fit exactly).
double posSearchDropdownHeight(qsizetype resultCount);

// The small text under a row's name: the first barcode, else the SKU, else "-".
QString posSearchResultCode(const PosProductView& product);

// The dropdown is there on a device that is not a kiosk while the search is open with results.
bool posSearchDropdownShown(const PosShellState& state, const QString& deviceType);

// View model of PosSearchResultsDropdown.qml: created in QML with `page: root.page`.
class PosSearchResultsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(double dropdownHeight READ dropdownHeight NOTIFY changed)
    // Rows: {productId, name, code, price, imageUrl, objectName}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(double rowHeight READ rowHeight CONSTANT)
    Q_PROPERTY(double thumbnailSize READ thumbnailSize CONSTANT)
    Q_PROPERTY(double priceWidth READ priceWidth CONSTANT)
    Q_PROPERTY(double columnGap READ columnGap CONSTANT)
    Q_PROPERTY(double sidePadding READ sidePadding CONSTANT)

public:
    explicit PosSearchResultsModel(QObject* parent = nullptr);

    QObject* pageObject() const;
    void setPageObject(QObject* page);

    bool shown() const;
    double dropdownHeight() const;
    QVariantList rows() const;
    double rowHeight() const { return PosSearchResultsMeasures::rowHeight; }
    double thumbnailSize() const { return PosSearchResultsMeasures::thumbnailSize; }
    double priceWidth() const { return PosSearchResultsMeasures::priceWidth; }
    double columnGap() const { return PosSearchResultsMeasures::columnGap; }
    double sidePadding() const { return PosSearchResultsMeasures::sidePadding; }
    Q_INVOKABLE double nameWidth(double rowInnerWidth) const {
        return PosSearchResultsMeasures::nameWidth(rowInnerWidth);
    }

    // A tap on a row.
    Q_INVOKABLE void select(const QString& productId);

Q_SIGNALS:
    void changed();

private:
    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
};

} // namespace venquil
