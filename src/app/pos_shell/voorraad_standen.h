#pragma once

// The location's stock states as the sales screens show them: the products that deviate from in stock (low,
// with an optional remaining count, or sold out) and whether sold-out products may be sold after a
// confirmation. Loaded from the register database and reloaded after every report. UI thread only.

#include "core/domain/product_availability.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace venquil {

class DatabaseChangeNotifier;
struct PosShellDependencies;

class VoorraadStanden : public QObject {
    Q_OBJECT
public:
    // `dependencies` must outlive the object.
    explicit VoorraadStanden(PosShellDependencies& dependencies, QObject* parent = nullptr);
    ~VoorraadStanden() override;

    // Product id → entry, only for the products that deviate.
    const QMap<QString, ProductAvailabilityEntry>& standen() const { return _standen; }
    // inStock without an entry.
    ProductAvailabilityStatus statusVan(const QString& productId) const;
    std::optional<qint64> aantalVan(const QString& productId) const;
    // True once loaded and whenever the location allows selling sold-out products (true when not stored).
    bool tochVerkopen() const { return _tochVerkopen; }

    // Loads the map and the flag, then follows the store: every committed change of the stock table (from
    // this register, a report of another one, a takeover) reloads the map, a change of the presentation
    // preferences reloads the flag. Runs once; later calls do nothing.
    void volg();
    bool volgt() const { return _notifier != nullptr; }

    // Loads the map again; failures keep the old map. A load never replaces the result of one started later.
    QCoro::Task<void> laad();
    // Loads the sell-when-sold-out flag; failures are swallowed.
    QCoro::Task<void> laadTochVerkopen();
    // Reports a product's stock state; none on success (the map is reloaded), else the failure message
    // ("Melden mislukt." when there is none).
    QCoro::Task<std::optional<QString>> meld(QString productId, ProductAvailabilityStatus status,
                                             std::optional<qint64> aantal = std::nullopt);

Q_SIGNALS:
    void changed();

private:
    void onTablesChanged(const QStringList& tables);

    PosShellDependencies& _deps;
    QMap<QString, ProductAvailabilityEntry> _standen;
    bool _tochVerkopen = true;
    std::unique_ptr<DatabaseChangeNotifier> _notifier;
    quint64 _laadGeneratie = 0;
    quint64 _toegepasteGeneratie = 0;
};

} // namespace venquil
