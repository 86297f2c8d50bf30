#pragma once

// The state of the kitchen display's column area (KdsKolomScherm.qml): the measures of the columns for the
// area's size, where every card goes once its height is known, the first visible column as the columns
// scroll, and the strip's groups of tickets left and right of the view. Knows nothing of orders.
//
// Only the cards in the columns on screen and one column at each side are built (`inBeeld`): a card that has
// not been built stands in the layout with the height its row estimates ("hoogteSchatting") until it is
// built and tells its own, which is then kept for as long as its row stays.
//
// The state owns the scroll rule: the region reports its offset (bijScroll), and when the columns change
// under it (width, card size, column count, placement) the state moves it (verschuif) so that the first card
// it showed stays first, within the scroll range. The measures the region's content width binds to never
// change with the offset, so that the two cannot feed each other.

#include "app/kds/kds_kolommen.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace venquil {

// The rows of the cards to build: those of the source's rows from `eerste` to `laatste`, each with its row
// in the source as role "kaartIndex". Always the rows at those indexes now, also after rows of the source
// came, went or moved.
class KdsKaartVenster : public QSortFilterProxyModel {
    Q_OBJECT

public:
    static constexpr int kaartIndexRole = Qt::UserRole + 100;

    explicit KdsKaartVenster(QObject* parent = nullptr);
    void setSourceModel(QAbstractItemModel* source) override;
    void setVenster(int eerste, int laatste);
    int eerste() const { return _eerste; }
    int laatste() const { return _laatste; }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // Rows of the source came, went or moved: the window holds the rows now at its indexes.
    void rijenVerschoven();
    // The source rows moved: the rows built tell their new place.
    void indexenVerschoven();

    int _eerste = 0;
    int _laatste = -1;
    QList<QMetaObject::Connection> _bron;
};

class KdsKolomSchermState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Inputs: the number of cards, the fixed column count (0: automatic), the preferred column width and
    // the size of the whole area.
    Q_PROPERTY(int aantal READ aantal WRITE setAantal NOTIFY invoerChanged)
    Q_PROPERTY(int kolommen READ kolommen WRITE setKolommen NOTIFY invoerChanged)
    Q_PROPERTY(double kolomBreedte READ kolomBreedte WRITE setKolomBreedte NOTIFY invoerChanged)
    Q_PROPERTY(double breedte READ breedte WRITE setBreedte NOTIFY invoerChanged)
    Q_PROPERTY(double hoogte READ hoogte WRITE setHoogte NOTIFY invoerChanged)

    // The measures, which follow the inputs and the placement, never the scroll offset: the scroll region's
    // content width binds to them while its offset reports back through bijScroll.
    Q_PROPERTY(int opScherm READ opScherm NOTIFY maatChanged)
    Q_PROPERTY(double kaartBreedte READ kaartBreedte NOTIFY maatChanged)
    Q_PROPERTY(double stap READ stap NOTIFY maatChanged)
    Q_PROPERTY(double kaartHoogteLimiet READ kaartHoogteLimiet NOTIFY maatChanged)
    Q_PROPERTY(bool strookZichtbaar READ strookZichtbaar NOTIFY maatChanged)
    // The strip's buttons show only their counts (a narrow area).
    Q_PROPERTY(bool strookCompact READ strookCompact NOTIFY maatChanged)
    // The layout's own width (all columns in use).
    Q_PROPERTY(double inhoudBreedte READ inhoudBreedte NOTIFY maatChanged)
    // The scroll range: 0 .. maxOffset.
    Q_PROPERTY(double maxOffset READ maxOffset NOTIFY maatChanged)
    // Per card: {"x", "y"} inside the layout.
    Q_PROPERTY(QVariantList posities READ posities NOTIFY maatChanged)
    // Bumped whenever a card's place may have changed; a card reads its own place with positie(index), so
    // that a change of the strip or the scroll position leaves the cards' places alone.
    Q_PROPERTY(int plaatsingVersie READ plaatsingVersie NOTIFY plaatsingChanged)
    Q_PROPERTY(QVariantList kolomIndeling READ kolomIndeling NOTIFY maatChanged)

    // What the view shows: its first column and the strip's groups.
    Q_PROPERTY(int eersteZichtbareKolom READ eersteZichtbareKolom NOTIFY zichtChanged)
    // Card indexes behind the strip's left and right button.
    Q_PROPERTY(QVariantList links READ links NOTIFY zichtChanged)
    Q_PROPERTY(QVariantList rechts READ rechts NOTIFY zichtChanged)
    // The same as counts: the left group is the cards 0 .. linksAantal - 1, the right one the cards from
    // rechtsEerste on (the cards run through the columns in their order).
    Q_PROPERTY(int linksAantal READ linksAantal NOTIFY zichtChanged)
    Q_PROPERTY(int rechtsEerste READ rechtsEerste NOTIFY zichtChanged)
    Q_PROPERTY(int rechtsAantal READ rechtsAantal NOTIFY zichtChanged)
    // The cards' rows (optional): their count and the estimated heights of the cards not yet built.
    Q_PROPERTY(QAbstractItemModel* kaarten READ kaarten WRITE setKaarten NOTIFY kaartenChanged)
    // The rows of the cards to build now.
    Q_PROPERTY(QAbstractItemModel* inBeeld READ inBeeld CONSTANT)

public:
    explicit KdsKolomSchermState(QObject* parent = nullptr);

    int aantal() const { return _aantal; }
    void setAantal(int aantal);
    int kolommen() const { return _kolommen; }
    void setKolommen(int kolommen);
    double kolomBreedte() const { return _kolomBreedte; }
    void setKolomBreedte(double breedte);
    double breedte() const { return _breedte; }
    void setBreedte(double breedte);
    double hoogte() const { return _hoogte; }
    void setHoogte(double hoogte);

    int opScherm() const { return maat().opScherm; }
    double kaartBreedte() const { return maat().kaartBreedte; }
    double stap() const { return maat().stap; }
    double kaartHoogteLimiet() const;
    bool strookZichtbaar() const;
    bool strookCompact() const { return kdsKolomStrookCompact(_breedte); }
    double inhoudBreedte() const;
    double maxOffset() const;
    // The scroll offset as last reported or set by the state itself.
    double offset() const { return _offset; }
    QVariantList posities() const;
    int plaatsingVersie() const { return _plaatsingVersie; }
    // The place of the card at `index` ((0, 0) outside the cards).
    Q_INVOKABLE QPointF positie(int index) const;
    QVariantList kolomIndeling() const;
    int eersteZichtbareKolom() const { return _eersteZichtbaar; }
    QVariantList links() const;
    QVariantList rechts() const;
    int linksAantal() const;
    int rechtsEerste() const;
    int rechtsAantal() const { return geplaatst() - rechtsEerste(); }
    const KdsKolomPlaatsing& plaatsing() const { return _plaatsing; }
    QAbstractItemModel* kaarten() const { return _kaarten; }
    void setKaarten(QAbstractItemModel* kaarten);
    QAbstractItemModel* inBeeld() const { return _venster; }
    // The card indexes to build: from the first card of the column left of the view to the last of the
    // column right of it (an empty range when there are none).
    std::pair<int, int> venster() const { return {_venster->eerste(), _venster->laatste()}; }

    // A card's height as drawn; the cards are placed again when it changed.
    Q_INVOKABLE void setKaartHoogte(int index, double hoogte);
    // The scroll offset changed (a drag, a fling, a jump, or the region keeping to its range): the first
    // visible column follows it, and its first card is the one kept in view when the columns change.
    Q_INVOKABLE void bijScroll(double offset);
    // The scroll offset that shows column k first, within 0..maxOffset.
    Q_INVOKABLE double kolomOffset(int kolom, double maxOffset) const;
    // The column a wheel event moves to (Qt's angle deltas); -1000000 when it does not move.
    Q_INVOKABLE int wielKolom(double angleDeltaX, double angleDeltaY) const;
    // Where a fling released at `snelheid` comes to rest: {"soort": "vrij"|"stil"|"veer", "doel"}.
    Q_INVOKABLE QVariantMap snap(double positie, double snelheid, double vertraging, double maxOffset) const;

Q_SIGNALS:
    void invoerChanged();
    void maatChanged();
    void zichtChanged();
    // Any of the three above.
    void changed();
    void plaatsingChanged();
    // The view must move to `offset`: the columns changed under it (another width, card size, column
    // count or placement) and the card it showed first stays in view, within the scroll range.
    void verschuif(double offset);
    void kaartenChanged();

private:
    KdsKolomMaat maat() const { return kdsKolomMaat(_breedte, _kolommen, _kolomBreedte); }
    // The cards are placed once the current round of changes is done (card heights follow the measures
    // that the placement changes, so placing at once would feed back into the bindings that report them).
    void planPlaatsing();
    void plaatsingGewijzigd();
    void plaats();
    // The measures or the placement changed: tells so, then keeps the anchor card in view.
    void meldMaat();
    // Moves the view (through verschuif) when the first visible column no longer is the anchor card's, the
    // offset lies outside the range, or the offset was taken at another stride.
    void houdAnkerInBeeld();
    void meldZicht();
    KdsKolomStrook strook() const;
    // The cards counted that the placement has a column for.
    int geplaatst() const { return std::min(_aantal, static_cast<int>(_plaatsing.kolom.size())); }
    void werkVensterBij();
    // The rows of the source changed: the heights follow their rows.
    void rijenIngevoegd(int eerste, int laatste);
    void rijenVerwijderd(int eerste, int laatste);
    void rijenOpnieuw();
    void schattingenGewijzigd(int eerste, int laatste);
    double schattingVan(int rij) const;

    int _aantal = 0;
    int _kolommen = 0;
    double _kolomBreedte = 336;
    double _breedte = 0;
    double _hoogte = 0;
    std::vector<double> _hoogtes;
    // Per card: whether its height is its own (told by the card) or the row's estimate.
    std::vector<bool> _gemeten;
    QPointer<QAbstractItemModel> _kaarten;
    QList<QMetaObject::Connection> _kaartVerbindingen;
    int _schattingRol = -1;
    KdsKaartVenster* _venster;
    KdsKolomPlaatsing _plaatsing;
    int _eersteZichtbaar = 0;
    double _offset = 0;
    // The stride at which `_offset` was taken.
    double _stapVanOffset = 0;
    // The first card of the first visible column, by index; follows its row when rows before it come or go.
    int _anker = 0;
    // While the state itself moves the view, the offsets the region reports are its own doing.
    bool _eigenVerschuiving = false;
    bool _plaatsingGepland = false;
    int _plaatsingVersie = 0;
};

} // namespace venquil
