#pragma once

// The product customisation overlay's view model: the product's prompt groups with their option tiles, the
// groups' messages, the confirm rule and the overlay's form for the screen. The page opens it with a request
// and awaits its answer; it reads no store and calls no controller operation.

#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/products/pos_customisation_rules.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace venquil {

struct ProductCustomizationDto;
struct ProductCustomizationSelectionInput;

// What the overlay is opened with.
struct PosCustomisationRequest {
    PosProductView product;
    std::shared_ptr<const ProductCustomizationDto> options;
    bool kiosk = false;
    VenquilPosProductTileVisualMode tileVisualMode = VenquilPosProductTileVisualMode::colorOnly;
    PosVoorraadKaart standen;
    // Sold-out options may not be chosen (always so in kiosk mode).
    bool soldOutClosed = false;
    // Asked before a sold-out option is chosen; only when sold-out products may be sold after confirmation.
    std::function<QCoro::Task<bool>(QString optionName)> soldOutConfirmation;
    QString confirmLabel = QStringLiteral("Toevoegen");
    std::optional<ProductCustomizationSelectionState> initialSelections;
};

class PosCustomisationOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The page owns the overlay model.")

    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    // The theme's brightness (QML binds Theme.dark).
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY groupsChanged)
    Q_PROPERTY(bool kiosk READ kiosk NOTIFY openChanged)
    Q_PROPERTY(QString title READ title NOTIFY openChanged)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY openChanged)
    Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY changed)
    // The screen the overlay stands on, set by the layer; the form follows.
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY formChanged)
    Q_PROPERTY(double screenHeight READ screenHeight WRITE setScreenHeight NOTIFY formChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY formChanged)
    Q_PROPERTY(double maxWidth READ maxWidth NOTIFY formChanged)
    Q_PROPERTY(double maxHeight READ maxHeight NOTIFY formChanged)
    // The width of the overlay's body (before the list's side insets), set by the overlay; the grids follow.
    Q_PROPERTY(double bodyWidth READ bodyWidth WRITE setBodyWidth NOTIFY formChanged)
    Q_PROPERTY(int columns READ columns NOTIFY formChanged)
    Q_PROPERTY(double tileSpacing READ tileSpacing NOTIFY formChanged)
    Q_PROPERTY(double tileWidth READ tileWidth NOTIFY formChanged)
    Q_PROPERTY(double tileHeight READ tileHeight NOTIFY formChanged)
    Q_PROPERTY(double footerButtonHeight READ footerButtonHeight NOTIFY openChanged)
    // One map per prompt group, fixed while the overlay is open: id, title, required, badge ("min 1 · max 2"
    // or ""), messageObjectName, kind ("grid", "note" or "unsupported"), unsupportedText, noteObjectName,
    // note (the note it opened with) and options (maps: groupId, optionId, objectName, name, priceText,
    // background, border, borderWidth, nameColor, pillColor, pillTextColor, imageSource, hasStock,
    // stockLabel, stockFill, stockText). What follows the selection comes from groupState and optionState.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)
    // Grows with every change of the selection; QML passes it to groupState / optionState to follow them.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit PosCustomisationOverlayModel(QObject* parent = nullptr);
    ~PosCustomisationOverlayModel() override;

    // Opens the overlay (a request while one is open replaces it; the earlier one answers none) and answers
    // the option lines once confirmed, or none when closed.
    QCoro::Task<std::optional<QList<ProductCustomizationSelectionInput>>>
    show(PosCustomisationRequest request);

    bool isOpen() const { return _request != nullptr; }
    bool dark() const { return _dark; }
    void setDark(bool dark);
    bool kiosk() const;
    QString title() const;
    QString subtitle() const { return QStringLiteral("Kies opties en condimenten"); }
    QString confirmLabel() const;
    bool confirmEnabled() const;
    double screenWidth() const { return _screenWidth; }
    void setScreenWidth(double width);
    double screenHeight() const { return _screenHeight; }
    void setScreenHeight(double height);
    bool fullScreen() const;
    double maxWidth() const;
    double maxHeight() const;
    double bodyWidth() const { return _bodyWidth; }
    void setBodyWidth(double width);
    int columns() const;
    double tileSpacing() const;
    double tileWidth() const;
    double tileHeight() const;
    double footerButtonHeight() const { return kiosk() ? 72 : 40; }
    // The tiles laid out in the width the grid really has, with the form and ratio of a body `bodyWidth` wide
    // (QML passes the bodyWidth property, so the tiles follow it).
    Q_INVOKABLE double tileWidthFor(double availableWidth, double bodyWidth) const;
    Q_INVOKABLE double tileHeightFor(double availableWidth, double bodyWidth) const;
    QVariantList groups() const;
    int revision() const { return _revision; }
    // {hasMessage, message} of a group and {selected, enabled} of an option for the current selection.
    Q_INVOKABLE QVariantMap groupState(const QString& groupId, int revision = 0) const;
    Q_INVOKABLE QVariantMap optionState(const QString& groupId, const QString& optionId,
                                        int revision = 0) const;
    const ProductCustomizationSelectionState& selection() const { return _state; }

    // A tap on an option tile; a disabled one does nothing. A sold-out option is first confirmed when asked.
    Q_INVOKABLE void tapOption(const QString& groupId, const QString& optionId);
    Q_INVOKABLE void setNote(const QString& groupId, const QString& note);
    // "customization-confirm-button": answers the option lines when the selection is complete.
    Q_INVOKABLE void confirm();
    // "customization-cancel-button" and the close button.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void openChanged();
    void changed();
    void groupsChanged();
    void formChanged();

private:
    QCoro::Task<void> _chooseAfterConfirmation(QString groupId, QString optionId, QString optionName,
                                               quint64 generation);
    void _apply(ProductCustomizationSelectionState next);
    void _close(std::optional<QList<ProductCustomizationSelectionInput>> answer);
    PosCustomisationGridMeasures _grid() const { return _gridFor(_bodyWidth); }
    PosCustomisationGridMeasures _gridFor(double bodyWidth) const;

    struct Pending;
    std::unique_ptr<PosCustomisationRequest> _request;
    ProductCustomizationSelectionState _state;
    std::shared_ptr<Pending> _pending;
    bool _dark = false;
    quint64 _generation = 0;
    int _revision = 0;
    double _screenWidth = 1280;
    double _screenHeight = 800;
    double _bodyWidth = 0;
};

} // namespace venquil
