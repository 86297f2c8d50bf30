/*
 * Holds the state of one open customisation prompt and turns it into maps for QML. show() stores
 * the request, the starting selection and a promise, then waits on that promise. Taps and notes
 * compute a new selection and hand it to _apply, which bumps the revision that QML follows.
 * confirm() and cancel() both end in _close, which clears the state and then answers the promise.
 * _generation changes at every open and close, so a sold-out question asked for one opening cannot
 * change the selection of a later one.
 */
#include "app/sales/products/pos_customisation_overlay_model.h"
#include "core/runtime/owner_guard.h"

#include "app/branding/venquil_app_theme.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/products/pos_product_tile_style.h"
#include "core/use_cases/sales/orders/product_customization_query.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QVariantMap>

#include <cmath>

namespace venquil {

// The answer one show() call waits for. An invalid QVariant means closed without an answer, while
// a confirmed empty list is still a valid QVariant, so the two stay apart. It is shared because
// _close takes it out of the model and still needs it after the model's own pointer is cleared or
// replaced.
struct PosCustomisationOverlayModel::Pending {
    QPromise<QVariant> promise;
    bool done = false;

    void finish(const QVariant& value) {
        // The first answer wins; a later call leaves the promise alone.
        if (done)
            return;
        // Set before the promise is touched, so a nested call returns at once.
        done = true;
        promise.addResult(value);
        promise.finish();
    }
};

namespace pos_customisation_overlay_model_detail {

// The first group with that id, or null. The pointer points into the options of the request, so it
// must not be kept across a co_await or a _close.
const ProductCustomizationPromptGroupDto* groupById(const ProductCustomizationDto& options,
                                                    const QString& id) {
    for (const ProductCustomizationPromptGroupDto& group : options.promptGroups)
        if (group.id == id)
            return &group;
    return nullptr;
}

// The first option with that id, or null, with the same lifetime limit as groupById.
const ProductCustomizationPromptOptionDto* optionById(const ProductCustomizationPromptGroupDto& group,
                                                      const QString& id) {
    for (const ProductCustomizationPromptOptionDto& option : group.options)
        if (option.id == id)
            return &option;
    return nullptr;
}

// Decides which groups get tiles and react to tapOption; a note group or an unknown type does
// neither.
bool isChoiceGroup(const ProductCustomizationPromptGroupDto& group) {
    return group.promptType == QLatin1String("single_choice") ||
           group.promptType == QLatin1String("multi_choice");
}

// The option as a product of the sales grid, so its tile looks like one.
PosProductView optionAsProduct(const ProductCustomizationPromptOptionDto& option) {
    PosProductView product;
    // The linked product's id takes the place of the option's own id here. The tile map therefore
    // takes its optionId from the option, not from this product.
    product.id = option.linkedModifierProductId.value_or(option.id);
    product.name = option.label;
    product.priceCents = option.priceCents;
    product.sortOrder = option.sortOrder;
    product.productRole = QStringLiteral("normal");
    product.imageUrl = option.imageUrl;
    product.accentColorArgb = option.accentColorArgb;
    return product;
}

// Outside kiosk mode the short badge of the linked product ("Op", "Bijna op"); in kiosk mode only
// "Uitverkocht"; none without a linked product.
std::optional<PosTegelVoorraad> optionStockBadge(const ProductCustomizationPromptOptionDto& option,
                                                 const PosVoorraadKaart& standen, bool kiosk) {
    if (!option.linkedModifierProductId)
        return std::nullopt;
    // Stock is looked up by the linked product's id, not by the option's id; a product without an
    // entry gets no badge.
    const auto entry = standen.constFind(*option.linkedModifierProductId);
    if (entry == standen.constEnd())
        return std::nullopt;
    if (kiosk) {
        if (entry->status != ProductAvailabilityStatus::soldOut)
            return std::nullopt;
        return PosTegelVoorraad{true, std::nullopt, false};
    }
    return PosTegelVoorraad::van(*entry, true);
}

// Everything about a tile that does not depend on the selection. Selected and enabled are left to
// optionState, so a tap does not require the tiles to be built again.
QVariantMap optionTileMap(const ProductCustomizationPromptGroupDto& group,
                          const ProductCustomizationPromptOptionDto& option,
                          const PosCustomisationRequest& request, const VenquilThemeData& theme) {
    // Kiosk mode overrides the tile mode the request asks for.
    const VenquilPosProductTileVisualMode mode =
        request.kiosk ? VenquilPosProductTileVisualMode::imageOnly : request.tileVisualMode;
    const PosProductView product = optionAsProduct(option);
    const bool heeftBeeld = posTegelHeeftBeeld(product, mode, true);
    const PosTegelKleuren kleuren =
        posTegelKleuren(mode, heeftBeeld, std::nullopt, product.accentColorArgb, theme);
    // With group "g1" and option "o2" a single choice gives "prompt-single-g1-o2". Any other type
    // gets the multi prefix, which is right only because groups() passes choice groups alone.
    const QString prefix = group.promptType == QLatin1String("single_choice")
                               ? QStringLiteral("prompt-single-")
                               : QStringLiteral("prompt-multi-");
    QVariantMap map{
        {QStringLiteral("groupId"), group.id},
        {QStringLiteral("optionId"), option.id},
        {QStringLiteral("objectName"), prefix + group.id + QLatin1Char('-') + option.id},
        {QStringLiteral("name"), option.label},
        {QStringLiteral("priceText"), formatEuroNl(option.priceCents)},
        {QStringLiteral("background"), kleuren.achtergrond},
        {QStringLiteral("border"), kleuren.rand},
        {QStringLiteral("borderWidth"), kleuren.randBreedte},
        {QStringLiteral("nameColor"), kleuren.naam},
        {QStringLiteral("pillColor"), kleuren.prijsPil},
        {QStringLiteral("pillTextColor"), kleuren.prijsTekst},
        {QStringLiteral("shadow"), kleuren.schaduw},
        {QStringLiteral("imageSource"), heeftBeeld ? posTegelBeeldAdres(product.imageUrl) : QString()},
        {QStringLiteral("hasStock"), false}};
    // The three stock keys exist only when there is a badge; hasStock tells whether they may be
    // read.
    if (const std::optional<PosTegelVoorraad> badge =
            optionStockBadge(option, request.standen, request.kiosk)) {
        const PosVoorraadPilKleuren pil = posVoorraadPilKleuren(*badge, theme);
        map.insert(QStringLiteral("hasStock"), true);
        map.insert(QStringLiteral("stockLabel"), badge->label());
        map.insert(QStringLiteral("stockFill"), pil.vulling);
        map.insert(QStringLiteral("stockText"), pil.tekst);
    }
    return map;
}

} // namespace pos_customisation_overlay_model_detail

PosCustomisationOverlayModel::PosCustomisationOverlayModel(QObject* parent) : QObject(parent) {}

PosCustomisationOverlayModel::~PosCustomisationOverlayModel() {
    // Whoever waits hears "closed".
    if (_pending)
        _pending->finish(QVariant());
}

QCoro::Task<std::optional<QList<ProductCustomizationSelectionInput>>>
PosCustomisationOverlayModel::show(PosCustomisationRequest requestArgument) {
    PosCustomisationRequest request = requestArgument;
    // The earlier request is closed before anything new is stored: _close resets _request and
    // _state, so running it later would wipe the new opening. Its caller gets none.
    if (_request)
        _close(std::nullopt);
    // Null options become an empty set, so the other methods may dereference _request->options
    // whenever there is a request.
    if (!request.options)
        request.options = std::make_shared<const ProductCustomizationDto>();
    // Read before the request is moved away on the next line.
    _state = request.initialSelections.value_or(ProductCustomizationSelectionState{});
    _request = std::make_unique<PosCustomisationRequest>(std::move(request));
    // Replacing an open request raises this twice, once in _close and once here: an opening with
    // generation 1 is followed by one with 3, and a question still out for 1 no longer matches.
    ++_generation;
    auto pending = std::make_shared<Pending>();
    pending->promise.start();
    _pending = pending;
    // The future is taken before the signals go out. A handler may call confirm() or cancel()
    // straight away, and the answer then still reaches this call.
    const QFuture<QVariant> answered = pending->promise.future();
    ++_revision;
    Q_EMIT openChanged();
    Q_EMIT groupsChanged();
    Q_EMIT changed();
    // The form and the grid depend on the request's kiosk flag and tile mode, so they are
    // announced here although no width changed.
    Q_EMIT formChanged();
    const QVariant value = co_await guard(this, answered);
    if (!value.isValid())
        co_return std::nullopt;
    co_return value.value<QList<ProductCustomizationSelectionInput>>();
}

// The common end of confirm(), cancel() and a replacing show(). The promise is answered last, so
// whoever waits continues when the overlay is already closed and empty. Without an open request it
// does nothing, which makes a second close harmless.
void PosCustomisationOverlayModel::_close(std::optional<QList<ProductCustomizationSelectionInput>> answer) {
    if (!_request)
        return;
    // Moved out before the signals: if a handler opens the overlay again, the new promise sits in
    // _pending and the old answer goes to the old caller.
    const std::shared_ptr<Pending> pending = std::move(_pending);
    _request.reset();
    _state = {};
    ++_generation;
    ++_revision;
    Q_EMIT openChanged();
    Q_EMIT groupsChanged();
    Q_EMIT changed();
    if (pending)
        pending->finish(answer ? QVariant::fromValue(*answer) : QVariant());
}

void PosCustomisationOverlayModel::setDark(bool dark) {
    if (_dark == dark)
        return;
    _dark = dark;
    // The tile maps contain finished colours, so another brightness means building the groups
    // anew.
    Q_EMIT groupsChanged();
}

bool PosCustomisationOverlayModel::kiosk() const {
    return _request && _request->kiosk;
}

QString PosCustomisationOverlayModel::title() const {
    return _request ? _request->product.name : QString();
}

QString PosCustomisationOverlayModel::confirmLabel() const {
    return _request ? _request->confirmLabel : QStringLiteral("Toevoegen");
}

bool PosCustomisationOverlayModel::confirmEnabled() const {
    // False while closed; confirm() relies on this to know that there is a request.
    return _request && isCustomizationSelectionValid(*_request->options, _state);
}

void PosCustomisationOverlayModel::setScreenWidth(double width) {
    if (qFuzzyCompare(_screenWidth, width))
        return;
    _screenWidth = width;
    Q_EMIT formChanged();
}

void PosCustomisationOverlayModel::setScreenHeight(double height) {
    if (qFuzzyCompare(_screenHeight, height))
        return;
    _screenHeight = height;
    Q_EMIT formChanged();
}

bool PosCustomisationOverlayModel::fullScreen() const {
    return posCustomisationPresentation(_screenWidth, _screenHeight, kiosk()).fullScreen;
}

double PosCustomisationOverlayModel::maxWidth() const {
    return posCustomisationPresentation(_screenWidth, _screenHeight, kiosk()).maxWidth;
}

double PosCustomisationOverlayModel::maxHeight() const {
    return posCustomisationPresentation(_screenWidth, _screenHeight, kiosk()).maxHeight;
}

void PosCustomisationOverlayModel::setBodyWidth(double width) {
    // qFuzzyCompare is relative and of little use near 0, where _bodyWidth starts, so both sides
    // are shifted by 1.
    if (qFuzzyCompare(_bodyWidth + 1, width + 1))
        return;
    _bodyWidth = width;
    Q_EMIT formChanged();
}

PosCustomisationGridMeasures PosCustomisationOverlayModel::_gridFor(double bodyWidth) const {
    // While closed there is no request to ask, and the measures are those of colorOnly tiles.
    return posCustomisationGridMeasures(
        bodyWidth, kiosk(), _request ? _request->tileVisualMode : VenquilPosProductTileVisualMode::colorOnly);
}

int PosCustomisationOverlayModel::columns() const {
    return _grid().columns;
}

double PosCustomisationOverlayModel::tileSpacing() const {
    return _grid().spacing;
}

double PosCustomisationOverlayModel::tileWidth() const {
    return _grid().tileWidth;
}

double PosCustomisationOverlayModel::tileHeight() const {
    return _grid().tileHeight;
}

// bodyWidth decides the columns and the spacing, availableWidth is what gets divided. With 3
// columns, spacing 10 and 505 available: (505 - 20) / 3 = 161.67, so 161. A width smaller than the
// gaps gives 0 instead of a negative size.
double PosCustomisationOverlayModel::tileWidthFor(double availableWidth, double bodyWidth) const {
    const PosCustomisationGridMeasures grid = _gridFor(bodyWidth);
    // Whole pixels, so the tile frames stay sharp.
    return std::max(0.0, std::floor((availableWidth - (grid.columns - 1) * grid.spacing) / grid.columns));
}

double PosCustomisationOverlayModel::tileHeightFor(double availableWidth, double bodyWidth) const {
    const PosCustomisationGridMeasures grid = _gridFor(bodyWidth);
    // Without a tile width there is no ratio to scale by, and the division below would be by zero.
    if (grid.tileWidth <= 0)
        return grid.tileHeight;
    // Keeps the grid's ratio: a 120 by 90 tile drawn 161 wide becomes 161 * 90 / 120 = 120.75, so
    // 120 high.
    return std::floor(tileWidthFor(availableWidth, bodyWidth) * grid.tileHeight / grid.tileWidth);
}

// Builds the whole list on every read. The note is the one in _state at that moment; since _apply
// does not emit groupsChanged, typing a note does not rebuild the list under the text field.
QVariantList PosCustomisationOverlayModel::groups() const {
    using namespace pos_customisation_overlay_model_detail;
    QVariantList out;
    if (!_request)
        return out;
    const VenquilThemeData theme =
        venquilAppTheme(_dark ? VenquilBrightness::dark : VenquilBrightness::light);
    for (const ProductCustomizationPromptGroupDto& group : _request->options->promptGroups) {
        QVariantList options;
        if (isChoiceGroup(group))
            for (const ProductCustomizationPromptOptionDto& option : group.options)
                options.append(optionTileMap(group, option, *_request, theme));
        // Any type other than the two choices and text_note becomes "unsupported". unsupportedText
        // is filled for every group, so kind decides whether it applies.
        const QString kind = isChoiceGroup(group)                             ? QStringLiteral("grid")
                             : group.promptType == QLatin1String("text_note") ? QStringLiteral("note")
                                                                              : QStringLiteral("unsupported");
        out.append(QVariantMap{
            {QStringLiteral("id"), group.id},
            {QStringLiteral("title"), group.name.toUpper()},
            {QStringLiteral("required"), group.isRequired},
            {QStringLiteral("badge"), posCustomisationMinMaxBadge(group)},
            {QStringLiteral("messageObjectName"), QStringLiteral("customization-group-error-") + group.id},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("unsupportedText"), QStringLiteral("Groepstype ") + group.promptType +
                                                    QStringLiteral(" wordt nog niet ondersteund.")},
            {QStringLiteral("noteObjectName"), QStringLiteral("prompt-text-note-") + group.id},
            {QStringLiteral("note"), _state.textNoteByGroup.value(group.id)},
            {QStringLiteral("options"), options}});
    }
    return out;
}

// The revision is not used here. Passing it makes a QML binding depend on that property, so the
// binding calls this again after each change of the selection. A closed overlay or an unknown
// group gives no message.
QVariantMap PosCustomisationOverlayModel::groupState(const QString& groupId, int /*revision*/) const {
    using namespace pos_customisation_overlay_model_detail;
    const ProductCustomizationPromptGroupDto* group =
        _request ? groupById(*_request->options, groupId) : nullptr;
    const std::optional<QString> message =
        group ? customizationGroupValidationMessage(*group, _state) : std::nullopt;
    return {{QStringLiteral("hasMessage"), message.has_value()},
            {QStringLiteral("message"), message.value_or(QString())}};
}

QVariantMap PosCustomisationOverlayModel::optionState(const QString& groupId, const QString& optionId,
                                                      int /*revision*/) const {
    using namespace pos_customisation_overlay_model_detail;
    const ProductCustomizationPromptGroupDto* group =
        _request ? groupById(*_request->options, groupId) : nullptr;
    const ProductCustomizationPromptOptionDto* option = group ? optionById(*group, optionId) : nullptr;
    // Closed, or an unknown group or option: neither selected nor enabled.
    if (!option)
        return {{QStringLiteral("selected"), false}, {QStringLiteral("enabled"), false}};
    // Kiosk mode counts as closed for sold-out options whatever soldOutClosed says. tapOption
    // passes the same arguments, so a tile shown as disabled also refuses the tap.
    const PosCustomisationOptionTileState tile =
        posCustomisationOptionTileState(*group, *option, _state, keuzeIsOp(*option, _request->standen),
                                        _request->soldOutClosed || _request->kiosk);
    return {{QStringLiteral("selected"), tile.selected}, {QStringLiteral("enabled"), tile.enabled}};
}

void PosCustomisationOverlayModel::_apply(ProductCustomizationSelectionState next) {
    // An equal selection stops here, without a new revision or signal, so QML writing back the
    // same note causes no further updates.
    if (next == _state)
        return;
    _state = std::move(next);
    ++_revision;
    Q_EMIT changed();
}

// Works out the tile state afresh instead of relying on what QML last showed, then toggles the
// option or asks first.
void PosCustomisationOverlayModel::tapOption(const QString& groupId, const QString& optionId) {
    using namespace pos_customisation_overlay_model_detail;
    if (!_request)
        return;
    const ProductCustomizationPromptGroupDto* group = groupById(*_request->options, groupId);
    const ProductCustomizationPromptOptionDto* option = group ? optionById(*group, optionId) : nullptr;
    if (!option || !isChoiceGroup(*group))
        return;
    const bool soldOut = keuzeIsOp(*option, _request->standen);
    const PosCustomisationOptionTileState tile = posCustomisationOptionTileState(
        *group, *option, _state, soldOut, _request->soldOutClosed || _request->kiosk);
    if (!tile.enabled)
        return;
    // Only choosing a sold-out option asks; taking a selected one away goes straight to the
    // toggle, as does everything when no confirmation function is set.
    if (!tile.selected && soldOut && _request->soldOutConfirmation) {
        // Not awaited: the selection stays as it is until the answer comes. The current generation
        // goes along to recognise this opening later.
        _chooseAfterConfirmation(groupId, optionId, option->label, _generation);
        return;
    }
    _apply(posCustomisationToggle(*group, optionId, _state));
}

// Asks about a sold-out option and toggles it only after a yes, provided the model still exists
// and the same opening is still there. The model pointer is tested first, because the other checks
// read members.
QCoro::Task<void> PosCustomisationOverlayModel::_chooseAfterConfirmation(QString groupIdArgument,
                                                                         QString optionIdArgument,
                                                                         QString optionNameArgument,
                                                                         quint64 generation) {
    using namespace pos_customisation_overlay_model_detail;
    const QString groupId = groupIdArgument;
    const QString optionId = optionIdArgument;
    const QString optionName = optionNameArgument;
    const QPointer<PosCustomisationOverlayModel> self(this);
    // A copy of its own, because _close destroys the request while the question may still be open,
    // and a coroutine lambda needs its function object alive until it ends.
    const auto confirmation = _request->soldOutConfirmation;
    auto asking = confirmation(optionName);
    const bool accepted = co_await guard(this, asking);
    // The overlay may have closed (or been opened for another product) meanwhile.
    if (!self || !accepted || !_request || _generation != generation)
        co_return;
    // Looked up again by id after the wait instead of carrying a pointer across it. The toggle
    // starts from the present _state, so other choices made in the meantime are kept.
    const ProductCustomizationPromptGroupDto* group = groupById(*_request->options, groupId);
    if (group)
        _apply(posCustomisationToggle(*group, optionId, _state));
}

void PosCustomisationOverlayModel::setNote(const QString& groupId, const QString& note) {
    if (!_request)
        return;
    _apply(posCustomisationWithNote(groupId, note, _state));
}

void PosCustomisationOverlayModel::confirm() {
    // Checked here as well as in the property, so a call with an incomplete selection leaves the
    // overlay open.
    if (!confirmEnabled())
        return;
    // The lines are collected before _close runs, which then drops both the request and the
    // selection they come from.
    _close(collectCustomizationSelections(*_request->options, _state));
}

void PosCustomisationOverlayModel::cancel() {
    _close(std::nullopt);
}

} // namespace venquil
