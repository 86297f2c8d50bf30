/*
 * Feeds the top bar's QML from the shared location info and hands a tap on the staff button to the
 * page. The page is held through a QPointer, so a destroyed page reads as null.
 */
#include "app/sales/kiosk/pos_kiosk_top_bar_model.h"

#include "app/controls/kiosk_screensaver.h"
#include "app/pos_shell/session/location_info.h"
#include "app/sales/kiosk/pos_kiosk_browsing.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/products/pos_product_tile_style.h"

namespace venquil {

PosKioskTopBarModel::PosKioskTopBarModel(QObject* parent)
    : QObject(parent), _logoSource(kioskLogoBron(kioskScreensaverAppFolders())) {
    // The name is not stored: the signal is passed on and businessName() reads the current value
    // again.
    connect(&locationInfoProvider(), &LocationInfoState::changed, this, &PosKioskTopBarModel::changed);
}

QObject* PosKioskTopBarModel::pageObject() const {
    return _page.data();
}

void PosKioskTopBarModel::setPageObject(QObject* page) {
    // An object of another type casts to null and so clears the page.
    auto* next = qobject_cast<PosShellPageState*>(page);
    if (_page == next)
        return;
    _page = next;
    Q_EMIT pageChanged();
}

QString PosKioskTopBarModel::businessName() const {
    return kioskBedrijfsnaam(locationInfoProvider().value().companyName);
}

QColor PosKioskTopBarModel::accent() {
    return posArgbKleur(kKioskAccentArgb);
}

void PosKioskTopBarModel::staffTapped() {
    if (_page && _page->isAlive())
        _page->_showKioskAdminPinDialog();
}

} // namespace venquil
