/*
 * Supplies QML with the visibility, texts, colours and measures of the kiosk's thank-you screen
 * and dialogs. Visibility and receipt number are not cached: each read asks the page again, so
 * bindings on them depend on the changed signal, which goes out on attaching a page and from the
 * callback handed over at that moment. Texts, colours and measures are static and work without a
 * page.
 */
#include "app/sales/kiosk/pos_kiosk_layer_model.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/kiosk/pos_kiosk_browsing.h"
#include "app/sales/kiosk/pos_kiosk_rules.h"
#include "app/sales/page/pos_page_view_model.h"
#include "app/sales/page/pos_shell_page_state.h"

namespace venquil {

PosKioskLayerModel::PosKioskLayerModel(QObject* parent) : QObject(parent) {}

PosKioskLayerModel::~PosKioskLayerModel() = default;

QObject* PosKioskLayerModel::pageObject() const {
    return _page;
}

void PosKioskLayerModel::setPageObject(QObject* page) {
    // The callback only emits changed, since the getters keep no copy that would need updating. If
    // the attach returns false, neither signal below goes out.
    if (!posAttachViewModelPage(this, _page, _watch, page, [this] { Q_EMIT changed(); }))
        return;
    Q_EMIT pageChanged();
    Q_EMIT changed();
}

// The page test must come first: the QPointer turns null once the page is destroyed, and the later
// tests dereference it.
bool PosKioskLayerModel::bedanktZichtbaar() const {
    // Beneath the checkout panel, whose result stays above it until it closes; the screensaver covers it.
    return _page && _page->session() && _page->_isKioskModus() && _page->kioskBedanktZichtbaar() &&
           !_page->screensaverVisible() && !_page->shellState().isCheckoutOpen();
}

// Without a page the text is empty, which also makes heeftBonnummer() false.
QString PosKioskLayerModel::bonnummer() const {
    return _page ? _page->kioskBedanktBonnummerText() : QString();
}

QString PosKioskLayerModel::bedanktTekst() {
    return QString::fromUtf8(pos_kiosk_texts::kBedankt);
}
QString PosKioskLayerModel::bestelnummerLabel() {
    return QString::fromUtf8(pos_kiosk_texts::kJeBestelnummer);
}
QString PosKioskLayerModel::doorgegevenTekst() {
    return QString::fromUtf8(pos_kiosk_texts::kDoorgegeven);
}
QString PosKioskLayerModel::nieuweBestellingTekst() {
    return QString::fromUtf8(pos_kiosk_texts::kNieuweBestelling);
}
QString PosKioskLayerModel::pinOpenenTekst() {
    return QString::fromUtf8(pos_kiosk_texts::kPinOpenen);
}
QString PosKioskLayerModel::pinAnnulerenTekst() {
    return QString::fromUtf8(pos_kiosk_texts::kPinAnnuleren);
}
QString PosKioskLayerModel::pinPlaatshouder() {
    return QString::fromUtf8(pos_kiosk_texts::kPinPlaatshouder);
}

QColor PosKioskLayerModel::accent() {
    // fromRgba takes over the alpha byte of the constant; the QColor(QRgb) constructor would
    // ignore it.
    return QColor::fromRgba(static_cast<QRgb>(kKioskAccentArgb));
}
QColor PosKioskLayerModel::opAccent() {
    return QColor(Qt::white);
}
QColor PosKioskLayerModel::accentZacht() {
    QColor color = accent();
    // Replaces the alpha on a local copy, on a scale of 0 to 1, so accent() itself stays as it
    // was.
    color.setAlphaF(0.10f);
    return color;
}

QVariantMap PosKioskLayerModel::bedanktMaten(double breedte) {
    const PosKioskBedanktMaten maten = posKioskBedanktMaten(breedte);
    // QML looks these keys up by name, so a renamed key gives undefined there instead of a compile
    // error.
    return {{QStringLiteral("breed"), maten.breed},
            {QStringLiteral("cirkel"), maten.cirkel},
            {QStringLiteral("vinkje"), maten.vinkje},
            {QStringLiteral("knopBreedte"), maten.knopBreedte},
            {QStringLiteral("knopHoogte"), maten.knopHoogte}};
}

QVariantMap PosKioskLayerModel::afrekenMaten(double breedte, double hoogte) {
    const PosKioskAfrekenMaten maten = posKioskAfrekenMaten(breedte, hoogte);
    return {{QStringLiteral("breed"), maten.breed},
            {QStringLiteral("breedte"), maten.breedte},
            {QStringLiteral("maxHoogte"), maten.maxHoogte},
            {QStringLiteral("keuzeHoogte"), maten.keuzeHoogte},
            {QStringLiteral("keuzeIcoon"), maten.keuzeIcoon},
            {QStringLiteral("totaalLetter"), maten.totaalLetter}};
}

} // namespace venquil
