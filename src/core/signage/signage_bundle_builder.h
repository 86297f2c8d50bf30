#pragma once

// Turns one screen of a signage design into the bundle a signage player downloads: the screen, the colours
// and every slide with its products filled in from the register's catalogue (names, prices of the screen's
// price list, allergens, sold-out marks) and its media addresses; and makes the automatic design from the
// register's own product groups. Reads only. Synchronous: call inside a database job.

#include "core/signage/signage_design.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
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

// What one bundle may ask of the database, whatever the design says: the slides of a screen, the elements of
// a canvas slide, the items of one product source and of the whole bundle. What lies beyond is left out of
// the bundle and named in the builder's notes.
struct SignageBundleLimits {
    qint64 slides = 100;
    qint64 elementsPerSlide = 100;
    qint64 itemsPerSource = 200;
    qint64 itemsPerBundle = 2000;
};

// A build stopped because nobody waits for it any more.
class SignageBuildCancelled : public std::runtime_error {
public:
    SignageBuildCancelled() : std::runtime_error("signage bundle build cancelled") {}
};

class SignageBundleBuilder {
public:
    static constexpr const char* kMediaPrefix = "/signage/v1/media/";

    SignageBundleBuilder(AppDatabase& database, QString tenantId, QString locationId);

    void setLimits(const SignageBundleLimits& limits) { _limits = limits; }
    // Asked between rows, items and slides; when it answers yes the build throws SignageBuildCancelled.
    void setCancelCheck(std::function<bool()> cancelled) { _cancelled = std::move(cancelled); }
    // What the last build left out for a limit, one Dutch line each.
    const QStringList& boundNotes() const { return _boundNotes; }
    // Product slides of the last build whose source holds more products than the slide's maximum (its
    // maxItems, or the register's bound when lower) lets in: slide id -> the products left out and that
    // maximum.
    struct OverMaximum {
        qint64 left = 0;
        qint64 maximum = 0;
    };
    const std::map<QString, OverMaximum>& overMaximum() const { return _overMaximum; }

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
    // The source's eligible products, whatever the limit.
    qint64 countProducts(SignageSourceKind kind, const std::optional<QString>& sourceId,
                         const QStringList& productIds);
    nlohmann::ordered_json buildSlide(const SignageSlide& slide, const SignageScreen& screen);
    nlohmann::ordered_json processElement(const nlohmann::ordered_json& element, const SignageScreen& screen);
    std::optional<QString> sourceName(SignageSourceKind kind, const QString& sourceId);
    void throwWhenCancelled() const;
    void noteBound(const QString& note);

    AppDatabase& _database;
    QString _tenantId;
    QString _locationId;
    SignageBundleLimits _limits;
    std::function<bool()> _cancelled;
    QStringList _boundNotes;
    std::map<QString, OverMaximum> _overMaximum;
    OverMaximum _lastOver; // of the last loadItems
    qint64 _itemsLeft = SignageBundleLimits{}.itemsPerBundle;
};

} // namespace venquil
