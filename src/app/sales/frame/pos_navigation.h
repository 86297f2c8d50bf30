#pragma once

// Where the sales page's body can go besides the till: the back-office targets with their labels and
// icons, who may open which and the shortcut rail shown beside a back-office page (the side drawer is
// app/navigation's VenquilAppDrawer).

#include "app/sales/page/pos_page_watch.h"
#include "core/navigation/venquil_navigation_target.h"
#include "core/settings/venquil_settings_enums.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosShellPageState;
struct PermissionSettings;

// "Kassa", "Rapportage", "Afsluiting", "Kas & lade", …
QString posNavigationTargetLabel(VenquilNavigationTarget target);
// The glyph standing for the target's icon.
QString posNavigationTargetIcon(VenquilNavigationTarget target);

// The twelve targets that may appear on the rail, in rail order (not the three article sub-pages).
QList<VenquilNavigationTarget> posRailTargets();

// The rail's targets for a user: all twelve for one who may open every target, else those they may open.
QList<VenquilNavigationTarget>
posRailTargetsForUser(bool isSystemOwner, const PermissionSettings& permissions, VenquilUserRole role);

// The position of `current` among `targets`; the article sub-pages select "Artikel beheer" when it is
// there; otherwise −1.
int posRailSelectedIndex(const QList<VenquilNavigationTarget>& targets, VenquilNavigationTarget current);

// The rail beside the body: not on the till, not on a body below 760 wide, not without targets.
bool posBackofficeRailShown(VenquilNavigationTarget current, double bodyWidth, qsizetype targetCount);

// View model of the rail and the back-office page: created in QML with `page: root.page`.
class PosNavigationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY changed)
    // The width of the body the rail would stand in.
    Q_PROPERTY(double bodyWidth READ bodyWidth WRITE setBodyWidth NOTIFY changed)

    // Rail entries: {target, label, icon, objectName}; the selected one is `railSelectedIndex`, or the
    // first when none is.
    Q_PROPERTY(QVariantList railEntries READ railEntries NOTIFY changed)
    Q_PROPERTY(int railSelectedIndex READ railSelectedIndex NOTIFY changed)
    Q_PROPERTY(bool railShown READ railShown NOTIFY changed)
    Q_PROPERTY(double railWidth READ railWidth CONSTANT)

    // The current target's label (the back-office page's title).
    Q_PROPERTY(QString targetLabel READ targetLabel NOTIFY changed)

public:
    explicit PosNavigationModel(QObject* parent = nullptr);

    QObject* pageObject() const;
    void setPageObject(QObject* page);
    double bodyWidth() const { return _bodyWidth; }
    void setBodyWidth(double width);

    QList<VenquilNavigationTarget> railTargets() const;
    QVariantList railEntries() const;
    int railSelectedIndex() const;
    bool railShown() const;
    double railWidth() const { return 72; }
    QString targetLabel() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
    double _bodyWidth = 0;
};

} // namespace venquil
