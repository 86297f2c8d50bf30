/*
 * Turns what is chosen per prompt group into messages, option lines and tile states, and rebuilds
 * a choice from child lines. The functions share no state: each gets the product's options and a
 * selection as arguments, and a tap or a typed note gives back a new selection through copyWith().
 * collectCustomizationSelections() and buildInitialSelectionFromChildLines() are counterparts, so
 * the naming of note lines has to stay the same in both. neededChoices() sets the minimum for the
 * multi choice message as well as for the stock check, which keeps those two in agreement.
 */
#include "app/sales/products/pos_customisation_rules.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_views.h"
#include "core/use_cases/sales/orders/product_customization_query.h"

namespace venquil {

namespace pos_customisation_rules_detail {

// The three type names are compared with `promptType` as exact text. Each is a function-local
// static, so it is built on first use and does not depend on the order in which other statics are
// initialised.
const QString& kSingleChoice() {
    static const QString value = QStringLiteral("single_choice");
    return value;
}
const QString& kMultiChoice() {
    static const QString value = QStringLiteral("multi_choice");
    return value;
}
const QString& kTextNote() {
    static const QString value = QStringLiteral("text_note");
    return value;
}

// Modifiers carry plain strings where the selection input takes optionals. An empty id becomes
// nullopt here, so that "no id" does not travel on as an id that happens to be empty.
std::optional<QString> nonEmpty(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

ProductCustomizationSelectionInput inputOfOption(const ProductCustomizationPromptOptionDto& option) {
    ProductCustomizationSelectionInput input;
    input.name = option.label;
    input.priceDeltaCents = option.priceCents;
    input.optionProductId = option.linkedModifierProductId;
    input.taxRateId = option.taxRateId;
    input.revenueGroupId = option.revenueGroupId;
    input.appliedProductPriceId = option.appliedProductPriceId;
    input.appliedPriceType = option.appliedPriceType;
    return input;
}

// The choices a group needs: 1 for a required single choice, the minimum (at least 1 when required) for a
// multi choice, none otherwise.
qint64 neededChoices(const ProductCustomizationPromptGroupDto& group) {
    if (group.promptType == kSingleChoice())
        return group.isRequired ? 1 : 0;
    // An optional group keeps its own minimum: minChoices 2 gives 2 whether the group is required
    // or not, and minChoices 0 gives 1 when required and 0 when not. A negative minimum counts as
    // 0.
    if (group.promptType == kMultiChoice())
        return group.isRequired ? std::max<qint64>(group.minChoices, 1)
                                : std::max<qint64>(group.minChoices, 0);
    // Text notes and other types need no options, so the stock check passes over them. Whether a
    // required one is filled in is checked in customizationGroupValidationMessage() itself.
    return 0;
}

// Picks the Dutch singular or plural: 1 gives "1 optie", 3 gives "3 opties". The prefix has to end
// in a space, since none is added.
QString choicesText(const char* prefix, qint64 count) {
    if (count == 1)
        return QString::fromUtf8(prefix) + QStringLiteral("1 optie");
    return QString::fromUtf8(prefix) + QString::number(count) + QStringLiteral(" opties");
}

} // namespace pos_customisation_rules_detail

ProductCustomizationSelectionState
ProductCustomizationSelectionState::copyWith(const Changes& changes) const {
    // A map that is set in `changes` replaces the whole old map and is not merged into it. Setting
    // an empty map therefore clears that kind of choice, while leaving the optional unset keeps
    // it.
    ProductCustomizationSelectionState next = *this;
    if (changes.singleChoiceByGroup)
        next.singleChoiceByGroup = *changes.singleChoiceByGroup;
    if (changes.multiChoiceByGroup)
        next.multiChoiceByGroup = *changes.multiChoiceByGroup;
    if (changes.textNoteByGroup)
        next.textNoteByGroup = *changes.textNoteByGroup;
    return next;
}

std::optional<QString> customizationGroupValidationMessage(const ProductCustomizationPromptGroupDto& group,
                                                           const ProductCustomizationSelectionState& state) {
    using namespace pos_customisation_rules_detail;
    if (group.promptType == kSingleChoice()) {
        // value() gives an empty string for a group without an entry, so a missing choice and an
        // empty id both count as not chosen.
        if (group.isRequired && state.singleChoiceByGroup.value(group.id).isEmpty())
            return QStringLiteral("Kies minimaal 1 optie");
        return std::nullopt;
    }
    if (group.promptType == kMultiChoice()) {
        const qint64 chosen = state.multiChoiceByGroup.value(group.id).size();
        const qint64 minimum = neededChoices(group);
        // The minimum also holds for a group that is not required: with minChoices 2 and nothing
        // chosen, the message is "Kies minimaal 2 opties".
        if (chosen < minimum)
            return choicesText("Kies minimaal ", minimum);
        // A maximum of 0 or less means no upper limit.
        if (group.maxChoices > 0 && chosen > group.maxChoices)
            return choicesText("Kies maximaal ", group.maxChoices);
        return std::nullopt;
    }
    if (group.promptType == kTextNote()) {
        // A note of spaces only counts as empty, in line with collectCustomizationSelections(),
        // which would add no line for it.
        if (group.isRequired && state.textNoteByGroup.value(group.id).trimmed().isEmpty())
            return QStringLiteral("Vul een opmerking in");
        return std::nullopt;
    }
    // A required group of any other type has this message whatever the selection holds, so a
    // product with such a group does not become valid.
    if (group.isRequired)
        return QStringLiteral("Maak een keuze in ") + group.name;
    return std::nullopt;
}

bool isCustomizationSelectionValid(const ProductCustomizationDto& options,
                                   const ProductCustomizationSelectionState& state) {
    // Stops at the first group with a message. A product without prompt groups is valid.
    for (const ProductCustomizationPromptGroupDto& group : options.promptGroups)
        if (customizationGroupValidationMessage(group, state))
            return false;
    return true;
}

QList<ProductCustomizationSelectionInput>
collectCustomizationSelections(const ProductCustomizationDto& options,
                               const ProductCustomizationSelectionState& state) {
    using namespace pos_customisation_rules_detail;
    // Nothing is validated here: an incomplete selection simply gives fewer lines.
    QList<ProductCustomizationSelectionInput> out;
    // The linked modifiers do not depend on the selection and are added even when it is empty.
    for (const ProductCustomizationModifierDto& modifier : options.modifiers) {
        ProductCustomizationSelectionInput input;
        input.name = modifier.name;
        input.priceDeltaCents = modifier.priceCents;
        input.optionProductId = nonEmpty(modifier.productId);
        input.taxRateId = nonEmpty(modifier.taxRateId);
        input.revenueGroupId = nonEmpty(modifier.revenueGroupId);
        input.appliedProductPriceId = modifier.appliedProductPriceId;
        input.appliedPriceType = modifier.appliedPriceType;
        out.append(input);
    }
    for (const ProductCustomizationPromptGroupDto& group : options.promptGroups) {
        if (group.promptType == kSingleChoice()) {
            const auto chosen = state.singleChoiceByGroup.constFind(group.id);
            if (chosen == state.singleChoiceByGroup.constEnd())
                continue;
            // The stored id is looked up among the group's current options. An id that is not
            // there adds no line.
            for (const ProductCustomizationPromptOptionDto& option : group.options) {
                if (option.id == *chosen) {
                    out.append(inputOfOption(option));
                    break;
                }
            }
        } else if (group.promptType == kMultiChoice()) {
            // The loop walks the options and not the set, because a QSet has no fixed order and
            // the lines would otherwise come out in varying order.
            const QSet<QString> chosen = state.multiChoiceByGroup.value(group.id);
            for (const ProductCustomizationPromptOptionDto& option : group.options)
                if (chosen.contains(option.id))
                    out.append(inputOfOption(option));
        } else if (group.promptType == kTextNote()) {
            const QString note = state.textNoteByGroup.value(group.id).trimmed();
            if (note.isEmpty())
                continue;
            ProductCustomizationSelectionInput input;
            // Only the name is set, the other fields keep their defaults. For a group "Wens" the
            // note " geen ui " becomes "Wens: geen ui". The ": " is also what
            // buildInitialSelectionFromChildLines() searches for, so a change here has to be made
            // there too.
            input.name = group.name + QStringLiteral(": ") + note;
            out.append(input);
        }
    }
    return out;
}

ProductCustomizationSelectionState
buildInitialSelectionFromChildLines(const ProductCustomizationDto& options,
                                    const QList<PosOrderLineView>& children) {
    using namespace pos_customisation_rules_detail;
    ProductCustomizationSelectionState state;
    for (const ProductCustomizationPromptGroupDto& group : options.promptGroups) {
        if (group.promptType == kTextNote()) {
            // The first child whose name starts with the prefix gives the note. With the group
            // "Wens", the child "Wens: geen ui" gives back "geen ui".
            const QString prefix = group.name + QStringLiteral(": ");
            for (const PosOrderLineView& child : children) {
                if (child.name.startsWith(prefix)) {
                    state.textNoteByGroup.insert(group.id, child.name.mid(prefix.size()));
                    break;
                }
            }
            continue;
        }
        // A matched child is not used up: the next groups look through the same list again.
        for (const PosOrderLineView& child : children) {
            const ProductCustomizationPromptOptionDto* match = nullptr;
            for (const ProductCustomizationPromptOptionDto& option : group.options) {
                // The product link decides when an option has one. The name is compared only for
                // options without a link, so a linked option is found even when its label differs
                // from the name on the bill.
                const bool byProduct = option.linkedModifierProductId && child.productId &&
                                       *option.linkedModifierProductId == *child.productId;
                const bool byName = !option.linkedModifierProductId && option.label == child.name;
                if (byProduct || byName) {
                    match = &option;
                    break;
                }
            }
            if (!match)
                continue;
            // When several children match a single choice, insert() overwrites and the last child
            // in the list stands. A multi choice gathers them all in its set.
            if (group.promptType == kSingleChoice())
                state.singleChoiceByGroup.insert(group.id, match->id);
            else if (group.promptType == kMultiChoice())
                state.multiChoiceByGroup[group.id].insert(match->id);
        }
    }
    return state;
}

bool artikelIsOp(const PosVoorraadKaart& standen, const QString& productId) {
    if (productId.isEmpty())
        return false;
    const auto entry = standen.constFind(productId);
    // A product without an entry counts as available.
    return entry != standen.constEnd() && entry->status == ProductAvailabilityStatus::soldOut;
}

bool keuzeIsOp(const ProductCustomizationPromptOptionDto& option, const PosVoorraadKaart& standen) {
    return option.linkedModifierProductId && artikelIsOp(standen, *option.linkedModifierProductId);
}

// The pointer refers to an element of `options.promptGroups`, so it may be used only while
// `options` lives and that list is not changed.
const ProductCustomizationPromptGroupDto* verplichteGroepOp(const ProductCustomizationDto& options,
                                                            const PosVoorraadKaart& standen) {
    using namespace pos_customisation_rules_detail;
    // Without known stock no group is reported, not even one that has fewer options than it needs.
    if (standen.isEmpty())
        return nullptr;
    for (const ProductCustomizationPromptGroupDto& group : options.promptGroups) {
        const qint64 needed = neededChoices(group);
        if (needed <= 0)
            continue;
        qint64 available = 0;
        for (const ProductCustomizationPromptOptionDto& option : group.options)
            if (!keuzeIsOp(option, standen))
                ++available;
        // Example: a required multi choice with minChoices 2 and three options, two of them sold
        // out, has 1 available against 2 needed and is returned.
        if (available < needed)
            return &group;
    }
    return nullptr;
}

PosCustomisationPresentation posCustomisationPresentation(double width, double height, bool kiosk) {
    const bool portrait = height > width;
    // Narrow screens and short portrait screens get the full screen form. A square screen counts
    // as landscape.
    if (width < 600 || (portrait && height < 900))
        return {true, width, height};
    // A wide portrait screen gets a lower dialog: 1080 × 1920 gives a height of at most 1056,
    // while landscape 1280 × 800 gives 704. The kiosk flag changes only the width.
    const double maxHeight = (portrait && width >= 900) ? height * 0.55 : height * 0.88;
    return {false, kiosk ? 960.0 : 800.0, maxHeight};
}

PosCustomisationGridMeasures posCustomisationGridMeasures(double bodyWidth, bool kiosk,
                                                          VenquilPosProductTileVisualMode visualMode) {
    PosCustomisationGridMeasures grid;
    grid.columns = bodyWidth >= 720 ? 4 : (bodyWidth >= 520 ? 3 : 2);
    grid.spacing = kiosk ? 12 : 8;
    // The gaps between the columns come off first: a width of 800 outside the kiosk gives 4
    // columns of (800 - 3 × 8) / 4 = 194. The lower bound keeps the width from turning negative
    // while the body is narrower than its gaps, as at width 0.
    grid.tileWidth = std::max(0.0, (bodyWidth - (grid.columns - 1) * grid.spacing) / grid.columns);
    // In the kiosk the height follows the width and the visual mode has no influence.
    if (kiosk)
        grid.tileHeight = 0.9 * grid.tileWidth;
    else
        grid.tileHeight = visualMode == VenquilPosProductTileVisualMode::colorOnly ? 88 : 100;
    return grid;
}

QString posCustomisationMinMaxBadge(const ProductCustomizationPromptGroupDto& group) {
    if (group.promptType != pos_customisation_rules_detail::kMultiChoice())
        return QString();
    // Collecting the parts first puts the separator only between two of them. The group's raw
    // minimum is shown, so a required group with minChoices 0 gets no "min" part although
    // neededChoices() asks for 1.
    QStringList parts;
    if (group.minChoices > 0)
        parts << QStringLiteral("min ") + QString::number(group.minChoices);
    if (group.maxChoices > 0)
        parts << QStringLiteral("max ") + QString::number(group.maxChoices);
    return parts.join(QStringLiteral(" · "));
}

PosCustomisationOptionTileState posCustomisationOptionTileState(
    const ProductCustomizationPromptGroupDto& group, const ProductCustomizationPromptOptionDto& option,
    const ProductCustomizationSelectionState& state, bool soldOut, bool soldOutClosed) {
    using namespace pos_customisation_rules_detail;
    // Being sold out closes a tile only when `soldOutClosed` is set as well.
    const bool blocked = soldOut && soldOutClosed;
    if (group.promptType == kMultiChoice()) {
        const QSet<QString> chosen = state.multiChoiceByGroup.value(group.id);
        const bool selected = chosen.contains(option.id);
        // A full group closes its unselected tiles: with maxChoices 2 and two chosen, a third tile
        // is disabled. The chosen ones stay enabled, since taking one off is the way to make room
        // again.
        if (group.maxChoices >= 1 && chosen.size() >= group.maxChoices && !selected)
            return {false, false};
        // A chosen sold-out option stays enabled so it can be taken off.
        return {selected, selected || !blocked};
    }
    // Here a chosen option that is blocked is disabled too. A tap on a single choice only sets it
    // and cannot take it off, so there is nothing to keep the tile open for.
    const auto chosen = state.singleChoiceByGroup.constFind(group.id);
    const bool selected = chosen != state.singleChoiceByGroup.constEnd() && *chosen == option.id;
    return {selected, !blocked};
}

ProductCustomizationSelectionState posCustomisationToggle(const ProductCustomizationPromptGroupDto& group,
                                                          const QString& optionId,
                                                          const ProductCustomizationSelectionState& state) {
    using namespace pos_customisation_rules_detail;
    if (group.promptType == kSingleChoice()) {
        QMap<QString, QString> single = state.singleChoiceByGroup;
        // Replaces the group's earlier choice. Tapping the chosen option again leaves it chosen.
        single.insert(group.id, optionId);
        return state.copyWith({.singleChoiceByGroup = single});
    }
    if (group.promptType == kMultiChoice()) {
        QMap<QString, QSet<QString>> multi = state.multiChoiceByGroup;
        // The maximum is not checked here: posCustomisationOptionTileState() closes the tiles of a
        // full group, and the validation message reports a surplus.
        QSet<QString> chosen = multi.value(group.id);
        if (chosen.contains(optionId))
            chosen.remove(optionId);
        else
            chosen.insert(optionId);
        // Taking off the last option leaves an empty set under the group id. It counts as nothing
        // chosen, yet the state does not compare equal to one without that entry.
        multi.insert(group.id, chosen);
        return state.copyWith({.multiChoiceByGroup = multi});
    }
    return state;
}

ProductCustomizationSelectionState posCustomisationWithNote(const QString& groupId, const QString& note,
                                                            const ProductCustomizationSelectionState& state) {
    QMap<QString, QString> notes = state.textNoteByGroup;
    // The note is stored as typed, since trimming during typing would eat the space before the
    // next word. An empty note keeps its entry and reads as no note.
    notes.insert(groupId, note);
    return state.copyWith({.textNoteByGroup = notes});
}

} // namespace venquil
