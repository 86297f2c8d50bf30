/*
 * Reads a signage design from JSON that may be incomplete or loosely typed, and writes it back in
 * one fixed shape. SignageDesign::fromJson works downwards through branding, screens and slides,
 * and the toJson methods mirror it. Two manners of reading meet here: numbers, flags and colours
 * of a wrong type fall back to a default, while for instance a title, source or slides field of a
 * wrong type throws std::invalid_argument and ends the whole read. The number, name and product id
 * helpers also serve the bundle builder.
 */
#include "core/signage/signage_design.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace venquil {

namespace {

// The text form of a value: a string as it is, anything else as its JSON text.
QString tekstVorm(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // An id sent as the number 7 thus still works as the text 7.
    return QString::fromStdString(value.dump());
}

// Tells absent from wrong: no field gives no value, while a field that is not a string throws with
// its key in the message.
std::optional<QString> optioneleTekst(const Json& object, const char* key) {
    const Json* value = peerJsonField(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw std::invalid_argument(std::string(key) + " is geen tekst");
    return QString::fromStdString(value->get<std::string>());
}

// Returns a reference into parent, or leeg itself when the field is absent, so both must outlive
// the result; the callers pass a static empty object.
const Json& object(const Json& parent, const char* key, const Json& leeg) {
    const Json* value = peerJsonField(parent, key);
    if (!value)
        return leeg;
    if (!value->is_object())
        throw std::invalid_argument(std::string(key) + " is geen object");
    return *value;
}

const Json* lijst(const Json& parent, const char* key) {
    const Json* value = peerJsonField(parent, key);
    if (value && !value->is_array())
        throw std::invalid_argument(std::string(key) + " is geen lijst");
    return value;
}

// A missing or unreadable value gives standaard: with a default of 24, the text "8" reads as 8,
// the number 8.9 as 8 and the text "many" as 24.
qint64 geheel(const Json& object, const char* key, qint64 standaard) {
    const Json* value = peerJsonField(object, key);
    return value ? signageWholeNumber(*value).value_or(standaard) : standaard;
}

std::optional<qint64> optioneelGeheel(const Json& object, const char* key) {
    const Json* value = peerJsonField(object, key);
    return value ? signageWholeNumber(*value) : std::nullopt;
}

// Just a JSON true counts; the number 1 and the text "true" read as false.
bool alleenWaar(const Json& object, const char* key) {
    const Json* value = peerJsonField(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

// Takes any non-blank text, trimmed, and does not test whether it is a colour, so fontFamily can
// be read with it as well.
QString kleur(const Json& object, const char* key, const QString& standaard) {
    const Json* value = peerJsonField(object, key);
    if (value && value->is_string()) {
        const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return standaard;
}

qint64 nuInMicroseconden() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

Json optioneel(const std::optional<QString>& text) {
    return text ? Json(*text) : Json(nullptr);
}

} // namespace

// JSON fractions are cut toward zero: 12.9 gives 12 and -3.7 gives -3. Texts are trimmed and
// parsed, so " 42 " gives 42, while the text "4.5", true, lists and objects give no value.
std::optional<qint64> signageWholeNumber(const Json& value) {
    // An unsigned number past the largest whole number does not read (it would wrap to a negative one).
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // The largest qint64 is about 9.223e18; staying below 9.2e18 keeps the cast in range, as
        // converting a double beyond it is undefined. Infinity and NaN are turned away here too.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    if (value.is_null())
        return std::nullopt;
    bool ok = false;
    const qint64 number = tekstVorm(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QString signageSlideTypeJson(SignageSlideType type) {
    switch (type) {
    case SignageSlideType::productGrid:
        return QStringLiteral("product_grid");
    case SignageSlideType::promo:
        return QStringLiteral("promo");
    case SignageSlideType::media:
        return QStringLiteral("media");
    case SignageSlideType::canvas:
        return QStringLiteral("canvas");
    case SignageSlideType::productList:
        break;
    }
    return QStringLiteral("product_list");
}

// Compares with the texts of signageSlideTypeJson, so each name is spelled in one place. A new
// type must be added to this list too, or its text would read back as productList, as unknown
// texts do.
SignageSlideType signageSlideTypeFromJson(const QString& text) {
    for (SignageSlideType type : {SignageSlideType::productList, SignageSlideType::productGrid,
                                  SignageSlideType::promo, SignageSlideType::media, SignageSlideType::canvas})
        if (signageSlideTypeJson(type) == text)
            return type;
    return SignageSlideType::productList;
}

QString signageSourceKindJson(SignageSourceKind kind) {
    switch (kind) {
    case SignageSourceKind::revenueGroup:
        return QStringLiteral("revenue_group");
    case SignageSourceKind::custom:
        return QStringLiteral("custom");
    case SignageSourceKind::screenCategory:
        break;
    }
    return QStringLiteral("screen_category");
}

// Unknown text becomes screenCategory, so a new kind needs its own line here as well as in
// signageSourceKindJson.
SignageSourceKind signageSourceKindFromJson(const QString& text) {
    if (text == QLatin1String("revenue_group"))
        return SignageSourceKind::revenueGroup;
    if (text == QLatin1String("custom"))
        return SignageSourceKind::custom;
    return SignageSourceKind::screenCategory;
}

// Built once, on first use, from the member defaults; fromJson takes its fallbacks from it.
const SignageBranding& SignageBranding::standaard() {
    static const SignageBranding branding;
    return branding;
}

// Each field falls back by itself, so one unusable colour does not lose the others; a logo id that
// is not text is ignored.
SignageBranding SignageBranding::fromJson(const Json& object) {
    const SignageBranding& d = standaard();
    SignageBranding b;
    b.backgroundHex = kleur(object, "backgroundHex", d.backgroundHex);
    b.surfaceHex = kleur(object, "surfaceHex", d.surfaceHex);
    b.textHex = kleur(object, "textHex", d.textHex);
    b.mutedHex = kleur(object, "mutedHex", d.mutedHex);
    b.accentHex = kleur(object, "accentHex", d.accentHex);
    b.fontFamily = kleur(object, "fontFamily", d.fontFamily);
    if (const Json* logo = peerJsonField(object, "logoMediaId"); logo && logo->is_string())
        b.logoMediaId = QString::fromStdString(logo->get<std::string>());
    return b;
}

Json SignageBranding::toJson() const {
    Json object = Json::object();
    object["backgroundHex"] = backgroundHex;
    object["surfaceHex"] = surfaceHex;
    object["textHex"] = textHex;
    object["mutedHex"] = mutedHex;
    object["accentHex"] = accentHex;
    object["fontFamily"] = fontFamily;
    if (logoMediaId)
        object["logoMediaId"] = *logoMediaId;
    return object;
}

// Keeps the order of first appearance, in which loadProducts shows custom products. Null, blank
// and repeated ids are skipped: ["a", 7, " a ", null] gives a and 7. A missing list, or a value
// that is not a list, gives no ids instead of an exception.
QStringList leesBronProductIds(const Json& source) {
    QStringList ids;
    if (!source.is_object())
        return ids;
    const auto list = source.find("productIds");
    if (list == source.end() || !list->is_array())
        return ids;
    for (const Json& entry : *list) {
        const QString id = entry.is_null() ? QString() : tekstVorm(entry).trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

SignageSlide SignageSlide::fromJson(const Json& object) {
    static const Json leeg = Json::object();
    SignageSlide slide;
    const Json* id = peerJsonField(object, "id");
    const QString idTekst = id ? tekstVorm(*id) : QString();
    // Without an id the slide gets one from the clock, so reading the same JSON again gives
    // another id, and with it another key in overMaximum.
    slide.id = !idTekst.isEmpty() ? idTekst : QStringLiteral("slide-") + QString::number(nuInMicroseconden());
    if (const Json* type = peerJsonField(object, "type"))
        slide.type = signageSlideTypeFromJson(tekstVorm(*type));
    slide.durationMs = geheel(object, "durationMs", 12000);
    if (const Json* animation = peerJsonField(object, "animation"); animation && animation->is_string())
        slide.animation = QString::fromStdString(animation->get<std::string>());
    slide.title = optioneleTekst(object, "title");
    slide.subtitle = optioneleTekst(object, "subtitle");
    slide.text = optioneleTekst(object, "text");

    // The parameter hides the helper of the same name, hence the namespace in the call.
    const Json& source = venquil::object(object, "source", leeg);
    const Json* kind = peerJsonField(source, "kind");
    // The nested source goes first; the flat sourceKind, and likewise sourceId below, is read just
    // when the nested field is absent.
    if (!kind)
        kind = peerJsonField(object, "sourceKind");
    if (kind)
        slide.sourceKind = signageSourceKindFromJson(tekstVorm(*kind));
    slide.sourceId =
        peerJsonField(source, "id") ? optioneleTekst(source, "id") : optioneleTekst(object, "sourceId");
    slide.productIds = leesBronProductIds(source);

    slide.columns = geheel(object, "columns", 1);
    slide.showAllergens = alleenWaar(object, "showAllergens");
    slide.showDescription = alleenWaar(object, "showDescription");
    slide.maxItems = geheel(object, "maxItems", 24);
    slide.priceCents = optioneelGeheel(object, "priceCents");
    slide.mediaId = optioneleTekst(object, "mediaId");
    if (const Json* position = peerJsonField(object, "imagePosition"); position && position->is_string()) {
        const QString text = QString::fromStdString(position->get<std::string>());
        if (text == QLatin1String("bottom") || text == QLatin1String("inline"))
            slide.imagePosition = text;
    }
    slide.startMinuteOfDay = optioneelGeheel(object, "startMinuteOfDay");
    slide.endMinuteOfDay = optioneelGeheel(object, "endMinuteOfDay");
    // Days run from 1 to 7. An unreadable entry becomes 0 and drops out with the others beyond
    // that range: [0, "3", 8] leaves 3.
    if (const Json* weekdays = lijst(object, "weekdays"))
        for (const Json& day : *weekdays)
            if (const qint64 value = signageWholeNumber(day).value_or(0); value >= 1 && value <= 7)
                slide.weekdays.append(static_cast<int>(value));
    // Elements stay raw JSON, so keys unknown to this code survive until toJson. Entries that are
    // not objects are dropped, so processElement gets objects from a design read here.
    if (const Json* elements = lijst(object, "elements"))
        for (const Json& element : *elements)
            if (element.is_object())
                slide.elements.push_back(element);
    return slide;
}

// Writes the source in its nested form, whichever form was read. For a canvas, buildSlide later
// replaces the elements written here with the filled ones.
Json SignageSlide::toJson() const {
    Json object = Json::object();
    object["id"] = id;
    object["type"] = signageSlideTypeJson(type);
    object["durationMs"] = durationMs;
    object["animation"] = animation;
    if (title)
        object["title"] = *title;
    if (subtitle)
        object["subtitle"] = *subtitle;
    if (text)
        object["text"] = *text;
    // Unlike the other optional fields, which are left out when they have no value, the source id
    // is then written as null.
    Json source = Json::object();
    source["kind"] = signageSourceKindJson(sourceKind);
    source["id"] = optioneel(sourceId);
    if (!productIds.isEmpty()) {
        Json ids = Json::array();
        for (const QString& productId : productIds)
            ids.push_back(productId);
        source["productIds"] = std::move(ids);
    }
    object["source"] = std::move(source);
    object["columns"] = columns;
    object["showAllergens"] = showAllergens;
    object["showDescription"] = showDescription;
    object["maxItems"] = maxItems;
    if (priceCents)
        object["priceCents"] = *priceCents;
    if (mediaId)
        object["mediaId"] = *mediaId;
    object["imagePosition"] = imagePosition;
    if (startMinuteOfDay)
        object["startMinuteOfDay"] = *startMinuteOfDay;
    if (endMinuteOfDay)
        object["endMinuteOfDay"] = *endMinuteOfDay;
    if (!weekdays.isEmpty()) {
        Json days = Json::array();
        for (int day : weekdays)
            days.push_back(day);
        object["weekdays"] = std::move(days);
    }
    if (!elements.empty())
        object["elements"] = Json(elements);
    return object;
}

SignageScreen SignageScreen::fromJson(const Json& object) {
    SignageScreen screen;
    // A number stored as a fraction, 2.0 included, is passed over and leaves the member's default;
    // the text "2" reads as 2, and unreadable text gives 1.
    if (const Json* number = peerJsonField(object, "number"); number && !number->is_number_float())
        screen.number = signageWholeNumber(*number).value_or(1);
    if (const Json* name = peerJsonField(object, "name"))
        screen.name = tekstVorm(*name);
    if (const Json* orientation = peerJsonField(object, "orientation");
        orientation && tekstVorm(*orientation) == QLatin1String("portrait"))
        screen.orientation = QStringLiteral("portrait");
    if (const Json* priceKey = peerJsonField(object, "priceKey"))
        screen.priceKey = tekstVorm(*priceKey);
    if (const Json* slides = lijst(object, "slides"))
        for (const Json& slide : *slides)
            if (slide.is_object())
                screen.slides.append(SignageSlide::fromJson(slide));
    return screen;
}

// priceKey is part of the design, but buildBundle does not copy it into the bundle's screen
// object.
Json SignageScreen::toJson() const {
    Json object = Json::object();
    object["number"] = number;
    object["name"] = name;
    object["orientation"] = orientation;
    object["priceKey"] = priceKey;
    Json array = Json::array();
    for (const SignageSlide& slide : slides)
        array.push_back(slide.toJson());
    object["slides"] = std::move(array);
    return object;
}

SignageDesign SignageDesign::fromJson(const Json& object) {
    static const Json leeg = Json::object();
    SignageDesign design;
    const Json* updatedAt = peerJsonField(object, "updatedAt");
    // A missing or unreadable time becomes the present one and a readable one is turned into UTC,
    // so updatedAt is valid and in one time zone.
    const QDateTime parsed =
        updatedAt ? QDateTime::fromString(tekstVorm(*updatedAt), Qt::ISODateWithMs) : QDateTime();
    design.updatedAt = parsed.isValid() ? parsed.toUTC() : QDateTime::currentDateTimeUtc();
    design.branding = SignageBranding::fromJson(venquil::object(object, "branding", leeg));
    if (const Json* screens = lijst(object, "screens"))
        for (const Json& screen : *screens)
            if (screen.is_object())
                design.screens.append(SignageScreen::fromJson(screen));
    design.generated = alleenWaar(object, "generated");
    return design;
}

Json SignageDesign::toJson() const {
    Json object = Json::object();
    object["updatedAt"] = jsonUtcTime(updatedAt);
    object["branding"] = branding.toJson();
    Json array = Json::array();
    for (const SignageScreen& screen : screens)
        array.push_back(screen.toJson());
    object["screens"] = std::move(array);
    object["generated"] = generated;
    return object;
}

// Returns a copy, which stays usable after the design is gone. When numbers repeat, the first
// screen wins.
std::optional<SignageScreen> SignageDesign::screen(qint64 number) const {
    for (const SignageScreen& candidate : screens)
        if (candidate.number == number)
            return candidate;
    return std::nullopt;
}

} // namespace venquil
