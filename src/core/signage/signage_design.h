#pragma once

// The signage design: the shop's menu-board screens, their slides and colours, with the JSON form the
// cloud portal writes and the register stores. Reading fills defaults for absent or unreadable values; a
// present value of the wrong kind where an object, an array or an optional text belongs is an error
// (std::invalid_argument).

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace venquil {

enum class SignageSlideType { productList, productGrid, promo, media, canvas };
enum class SignageSourceKind { screenCategory, revenueGroup, custom };

QString signageSlideTypeJson(SignageSlideType type);
SignageSlideType signageSlideTypeFromJson(const QString& text);
QString signageSourceKindJson(SignageSourceKind kind);
SignageSourceKind signageSourceKindFromJson(const QString& text);

struct SignageBranding {
    QString backgroundHex = QStringLiteral("#101418");
    QString surfaceHex = QStringLiteral("#1A2027");
    QString textHex = QStringLiteral("#F5F7FA");
    QString mutedHex = QStringLiteral("#9AA5B1");
    QString accentHex = QStringLiteral("#E4572E");
    QString fontFamily = QStringLiteral("system-ui, -apple-system, 'Segoe UI', Roboto, Arial, sans-serif");
    std::optional<QString> logoMediaId;

    // All defaults, no logo; also the automatic design's branding.
    static const SignageBranding& standaard();
    static SignageBranding fromJson(const nlohmann::ordered_json& object);
    nlohmann::ordered_json toJson() const;
    bool operator==(const SignageBranding&) const = default;
};

struct SignageSlide {
    QString id;
    SignageSlideType type = SignageSlideType::productList;
    qint64 durationMs = 12000;
    QString animation = QStringLiteral("fade");
    std::optional<QString> title;
    std::optional<QString> subtitle;
    std::optional<QString> text;
    SignageSourceKind sourceKind = SignageSourceKind::screenCategory;
    std::optional<QString> sourceId;
    QStringList productIds;
    qint64 columns = 1;
    bool showAllergens = false;
    bool showDescription = false;
    qint64 maxItems = 24;
    std::optional<qint64> priceCents;
    std::optional<QString> mediaId;
    QString imagePosition = QStringLiteral("right"); // "right", "bottom" or "inline"
    std::optional<qint64> startMinuteOfDay;
    std::optional<qint64> endMinuteOfDay;
    QList<int> weekdays; // 1 to 7
    std::vector<nlohmann::ordered_json> elements;

    static SignageSlide fromJson(const nlohmann::ordered_json& object);
    nlohmann::ordered_json toJson() const;
    bool operator==(const SignageSlide&) const = default;
};

struct SignageScreen {
    qint64 number = 1;
    QString name = QStringLiteral("Scherm");
    QString orientation = QStringLiteral("landscape"); // or "portrait"
    QString priceKey = QStringLiteral("default");
    QList<SignageSlide> slides;

    static SignageScreen fromJson(const nlohmann::ordered_json& object);
    nlohmann::ordered_json toJson() const;
    bool operator==(const SignageScreen&) const = default;
};

struct SignageDesign {
    QDateTime updatedAt; // UTC
    SignageBranding branding;
    QList<SignageScreen> screens;
    bool generated = false;

    static SignageDesign fromJson(const nlohmann::ordered_json& object);
    nlohmann::ordered_json toJson() const;
    // The first screen with that number.
    std::optional<SignageScreen> screen(qint64 number) const;
    bool operator==(const SignageDesign&) const = default;
};

// The product ids of a slide source object: texts trimmed, null as "", other values by their text form,
// empty ones dropped, each id once in the place of its first mention.
QStringList leesBronProductIds(const nlohmann::ordered_json& source);

// A whole number as the design reads it: an integer unchanged, another number cut, any other value by its
// text form; none when that does not read.
std::optional<qint64> signageWholeNumber(const nlohmann::ordered_json& value);

} // namespace venquil
