#pragma once

// The rules of product customisation: what the operator chose per prompt group of a product, whether that
// choice is complete, which message a group shows while it is not, how a choice becomes the option lines the
// controller adds under the product line, how the choice of a bill line already rung up is rebuilt from its
// child lines, and the stock and layout rules of the customisation overlay. Pure: no store, no state.

#include "core/domain/catalogue/product_availability.h"
#include "core/settings/venquil_settings_enums.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace venquil {

struct PosOrderLineView;
struct ProductCustomizationDto;
struct ProductCustomizationPromptGroupDto;
struct ProductCustomizationPromptOptionDto;
struct ProductCustomizationSelectionInput;

// What is chosen in the overlay. A value: every change builds new maps, so a state handed out never changes.
struct ProductCustomizationSelectionState {
    // "single_choice" group id → option id.
    QMap<QString, QString> singleChoiceByGroup;
    // "multi_choice" group id → option ids.
    QMap<QString, QSet<QString>> multiChoiceByGroup;
    // "text_note" group id → the typed note, untrimmed.
    QMap<QString, QString> textNoteByGroup;

    struct Changes {
        std::optional<QMap<QString, QString>> singleChoiceByGroup;
        std::optional<QMap<QString, QSet<QString>>> multiChoiceByGroup;
        std::optional<QMap<QString, QString>> textNoteByGroup;
    };
    ProductCustomizationSelectionState copyWith(const Changes& changes) const;

    bool operator==(const ProductCustomizationSelectionState&) const = default;
};

// The group's message while its choice is incomplete ("Kies minimaal 1 optie", …), or none.
std::optional<QString> customizationGroupValidationMessage(const ProductCustomizationPromptGroupDto& group,
                                                           const ProductCustomizationSelectionState& state);

// True when no prompt group has a message.
bool isCustomizationSelectionValid(const ProductCustomizationDto& options,
                                   const ProductCustomizationSelectionState& state);

// The option lines to add: every linked modifier first, then the chosen options group by group in the
// groups' option order, and a non-empty note as "<group>: <note>" at price 0.
QList<ProductCustomizationSelectionInput>
collectCustomizationSelections(const ProductCustomizationDto& options,
                               const ProductCustomizationSelectionState& state);

// The selection a bill line's child lines stand for, to change them in the overlay.
ProductCustomizationSelectionState
buildInitialSelectionFromChildLines(const ProductCustomizationDto& options,
                                    const QList<PosOrderLineView>& children);

// ---- stock ----

using PosVoorraadKaart = QMap<QString, ProductAvailabilityEntry>;

// True only for a non-empty id whose entry is sold out.
bool artikelIsOp(const PosVoorraadKaart& standen, const QString& productId);
// An option is sold out when its linked product is (never without one).
bool keuzeIsOp(const ProductCustomizationPromptOptionDto& option, const PosVoorraadKaart& standen);
// The first prompt group that needs more choices than it has options in stock; none with an empty map.
const ProductCustomizationPromptGroupDto* verplichteGroepOp(const ProductCustomizationDto& options,
                                                            const PosVoorraadKaart& standen);

// ---- the overlay ----

// How the overlay stands on a screen of w × h logical pixels.
struct PosCustomisationPresentation {
    bool fullScreen = false;
    // Dialog form only.
    double maxWidth = 0;
    double maxHeight = 0;

    bool operator==(const PosCustomisationPresentation&) const = default;
};
PosCustomisationPresentation posCustomisationPresentation(double width, double height, bool kiosk);

// The option grid for the body width w.
struct PosCustomisationGridMeasures {
    int columns = 2;
    double spacing = 8;
    double tileWidth = 0;
    double tileHeight = 0;

    bool operator==(const PosCustomisationGridMeasures&) const = default;
};
PosCustomisationGridMeasures posCustomisationGridMeasures(double bodyWidth, bool kiosk,
                                                          VenquilPosProductTileVisualMode visualMode);

// The neutral badge of a multi-choice group ("min 1 · max 3"), empty when neither is above 0.
QString posCustomisationMinMaxBadge(const ProductCustomizationPromptGroupDto& group);

// Whether an option tile is selected and takes taps.
struct PosCustomisationOptionTileState {
    bool selected = false;
    bool enabled = true;

    bool operator==(const PosCustomisationOptionTileState&) const = default;
};
PosCustomisationOptionTileState posCustomisationOptionTileState(
    const ProductCustomizationPromptGroupDto& group, const ProductCustomizationPromptOptionDto& option,
    const ProductCustomizationSelectionState& state, bool soldOut, bool soldOutClosed);

// The selection after a tap on an option (single choice: chosen; multi choice: toggled); unchanged for
// other group types.
ProductCustomizationSelectionState posCustomisationToggle(const ProductCustomizationPromptGroupDto& group,
                                                          const QString& optionId,
                                                          const ProductCustomizationSelectionState& state);

// The selection with the group's note set.
ProductCustomizationSelectionState posCustomisationWithNote(const QString& groupId, const QString& note,
                                                            const ProductCustomizationSelectionState& state);

} // namespace venquil
