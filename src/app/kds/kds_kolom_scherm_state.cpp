#include "app/kds/kds_kolom_scherm_state.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace venquil {

KdsKolomSchermState::KdsKolomSchermState(QObject* parent) : QObject(parent) {}

void KdsKolomSchermState::setAantal(int aantal) {
    aantal = std::max(0, aantal);
    if (aantal == _aantal)
        return;
    _aantal = aantal;
    _hoogtes.resize(static_cast<std::size_t>(aantal), 0.0);
    planPlaatsing();
    Q_EMIT changed();
}

void KdsKolomSchermState::setKolommen(int kolommen) {
    if (kolommen == _kolommen)
        return;
    _kolommen = kolommen;
    plaatsingGewijzigd();
    Q_EMIT changed();
}

void KdsKolomSchermState::setKolomBreedte(double breedte) {
    if (breedte == _kolomBreedte)
        return;
    _kolomBreedte = breedte;
    plaatsingGewijzigd();
    Q_EMIT changed();
}

void KdsKolomSchermState::setBreedte(double breedte) {
    if (breedte == _breedte)
        return;
    _breedte = breedte;
    plaatsingGewijzigd();
    Q_EMIT changed();
}

void KdsKolomSchermState::setHoogte(double hoogte) {
    if (hoogte == _hoogte)
        return;
    _hoogte = hoogte;
    planPlaatsing();
    Q_EMIT changed();
}

double KdsKolomSchermState::kaartHoogteLimiet() const {
    return kdsKaartHoogteLimiet(_hoogte, strookZichtbaar());
}

bool KdsKolomSchermState::strookZichtbaar() const {
    return kdsKolomStrookZichtbaar(opScherm(), kdsKolommenInGebruik(_plaatsing.kolom));
}

double KdsKolomSchermState::inhoudBreedte() const {
    const int kolommen = _plaatsing.kolommen;
    return kolommen == 0 ? 0 : kolommen * kaartBreedte() + (kolommen - 1) * kKdsKolomTussenruimte;
}

QVariantList KdsKolomSchermState::posities() const {
    QVariantList list;
    const double kolomBreedte = kaartBreedte();
    for (std::size_t i = 0; i < _plaatsing.positie.size(); ++i) {
        const QPointF& p = _plaatsing.positie[i];
        // The layout places by the width it was given; a width change moves the columns at once.
        const double x = _plaatsing.kolom[i] * (kolomBreedte + kKdsKolomTussenruimte);
        list.push_back(QVariantMap{{QStringLiteral("x"), x}, {QStringLiteral("y"), p.y()}});
    }
    return list;
}

QPointF KdsKolomSchermState::positie(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _plaatsing.positie.size())
        return {};
    const auto i = static_cast<std::size_t>(index);
    return {_plaatsing.kolom[i] * (kaartBreedte() + kKdsKolomTussenruimte), _plaatsing.positie[i].y()};
}

void KdsKolomSchermState::plaatsingGewijzigd() {
    ++_plaatsingVersie;
    Q_EMIT plaatsingChanged();
}

QVariantList KdsKolomSchermState::kolomIndeling() const {
    QVariantList list;
    for (int kolom : _plaatsing.kolom)
        list.push_back(kolom);
    return list;
}

KdsKolomStrook KdsKolomSchermState::strook() const {
    return kdsKolomStrook(_plaatsing.kolom, _aantal, _eersteZichtbaar, opScherm());
}

QVariantList KdsKolomSchermState::links() const {
    QVariantList list;
    for (int index : strook().links)
        list.push_back(index);
    return list;
}

QVariantList KdsKolomSchermState::rechts() const {
    QVariantList list;
    for (int index : strook().rechts)
        list.push_back(index);
    return list;
}

void KdsKolomSchermState::setKaartHoogte(int index, double hoogte) {
    if (index < 0 || !std::isfinite(hoogte))
        return;
    // A card of a row just inserted may tell its height before the count follows: keep it for then.
    if (static_cast<std::size_t>(index) >= _hoogtes.size())
        _hoogtes.resize(static_cast<std::size_t>(index) + 1, 0.0);
    double& stored = _hoogtes[static_cast<std::size_t>(index)];
    if (stored == hoogte)
        return;
    stored = hoogte;
    planPlaatsing();
}

void KdsKolomSchermState::planPlaatsing() {
    if (_plaatsingGepland)
        return;
    _plaatsingGepland = true;
    QMetaObject::invokeMethod(
        this, [this] { plaats(); }, Qt::QueuedConnection);
}

void KdsKolomSchermState::plaats() {
    _plaatsingGepland = false;
    // The strip takes height from the columns and the columns decide whether the strip shows: settle in
    // at most two passes so that a layout on the edge cannot flip back and forth.
    const bool strookVoor = strookZichtbaar();
    // The cards counted; a height told ahead of the count waits for it.
    const std::vector<double> hoogtes(
        _hoogtes.begin(), _hoogtes.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                 _hoogtes.size(), static_cast<std::size_t>(_aantal))));
    KdsKolomPlaatsing plaatsing =
        kdsPlaatsKaarten(hoogtes, kaartBreedte(), kdsKolomLayoutHoogte(_hoogte, strookVoor));
    const bool strookNa = kdsKolomStrookZichtbaar(opScherm(), kdsKolommenInGebruik(plaatsing.kolom));
    if (strookNa != strookVoor && strookNa)
        plaatsing = kdsPlaatsKaarten(hoogtes, kaartBreedte(), kdsKolomLayoutHoogte(_hoogte, strookNa));
    if (plaatsing == _plaatsing)
        return;
    _plaatsing = std::move(plaatsing);
    plaatsingGewijzigd();
    Q_EMIT changed();
}

void KdsKolomSchermState::bijScroll(double offset) {
    const double s = stap();
    if (s <= 0)
        return;
    const int kolom = kdsEersteZichtbareKolom(offset, s);
    if (kolom == _eersteZichtbaar)
        return;
    _eersteZichtbaar = kolom;
    Q_EMIT changed();
}

double KdsKolomSchermState::kolomOffset(int kolom, double maxOffset) const {
    return kdsKolomOffset(kolom, stap(), maxOffset);
}

int KdsKolomSchermState::wielKolom(double angleDeltaX, double angleDeltaY) const {
    return kdsWielKolom(_eersteZichtbaar, angleDeltaX, angleDeltaY).value_or(-1'000'000);
}

QVariantMap KdsKolomSchermState::snap(double positie, double snelheid, double vertraging,
                                      double maxOffset) const {
    const KdsKolomSnap result =
        kdsKolomSnap(positie, snelheid, stap(), kdsFlingLanding(positie, snelheid, vertraging), 0, maxOffset);
    QString soort = QStringLiteral("vrij");
    if (result.soort == KdsKolomSnap::Soort::stil)
        soort = QStringLiteral("stil");
    else if (result.soort == KdsKolomSnap::Soort::veer)
        soort = QStringLiteral("veer");
    return {{QStringLiteral("soort"), soort}, {QStringLiteral("doel"), result.doel}};
}

} // namespace venquil
