#pragma once

// Turns one screen of a signage design into the bundle a signage player downloads: the screen, the colours
// and every slide with its products filled in from the register's catalogue (names, prices of the screen's
// price list, allergens, sold-out marks) and its media addresses; and makes the automatic design from the
// register's own product groups. Reads only. Synchronous: call inside a database job.

#include "core/signage/signage_design.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// One product on a slide.
struct SignageItem {
    QString id;
    QString name;
    qint64 priceCents = 0;
    std::optional<QString> description;
    std::optional<QString> imageUrl;
    QStringList allergens; // codes, ascending
    bool soldOut = false;

    nlohmann::ordered_json toJson() const;
    bool operator==(const SignageItem&) const = default;
};

class SignageBundleBuilder {
public:
    static constexpr const char* kMediaPrefix = "/signage/v1/media/";

    SignageBundleBuilder(AppDatabase& database, QString tenantId, QString locationId);

    // "bundleVersion", "generatedAt", "screen", "branding", "slides", "designGenerated". Throws
    // std::invalid_argument for a canvas element with a non-numeric "maxItems" or a non-text source id;
    // database errors pass through.
    nlohmann::ordered_json buildBundle(const SignageBranding& branding, bool designGenerated,
                                       const SignageScreen& screen);
    std::vector<SignageItem> loadItems(qint64 maxItems, const QString& priceKey,
                                       const QStringList& productIds, const std::optional<QString>& sourceId,
                                       SignageSourceKind sourceKind, bool showAllergens);
    // Four product-list slides at most: the first screen categories, else the first revenue groups.
    SignageDesign autoDesign();

    // The first 16 lower-case hex digits of the SHA-1 of the payload's compact JSON.
    static QString bundleVersion(const nlohmann::ordered_json& payload);

private:
    struct Product;
    std::vector<Product> loadProducts(SignageSourceKind kind, const std::optional<QString>& sourceId,
                                      qint64 limit, const QStringList& productIds);
    nlohmann::ordered_json buildSlide(const SignageSlide& slide, const SignageScreen& screen);
    nlohmann::ordered_json processElement(const nlohmann::ordered_json& element, const SignageScreen& screen);
    std::optional<QString> sourceName(SignageSourceKind kind, const QString& sourceId);

    AppDatabase& _database;
    QString _tenantId;
    QString _locationId;
};

} // namespace venquil
