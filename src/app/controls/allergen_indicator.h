#pragma once

// The allergen indicator of the bill panel: the allergens of every product on the order and, with a
// customer attached, the customer's own allergens and allergy note. Loads run in the background; a load
// overtaken by a newer one is never shown, and a failed load keeps the previous icons.

#include "core/domain/catalogue/allergen_catalog.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;
class PosShellController;
struct PosOrderLineView;

// Where the indicator reads allergens from.
class AllergenIndicatorSource {
public:
    virtual ~AllergenIndicatorSource() = default;
    // Product id -> its codes; products without allergens may be absent.
    virtual QFuture<std::map<QString, QStringList>> loadCodesForProducts(const QStringList& productIds) = 0;
    virtual QFuture<AllergenCustomerField> loadCustomerAllergens(const QString& customerId) = 0;
};

// The stores of the register database, each load one database job.
class DatabaseAllergenIndicatorSource : public AllergenIndicatorSource {
public:
    explicit DatabaseAllergenIndicatorSource(AppDatabase& database) : _database(database) {}
    QFuture<std::map<QString, QStringList>> loadCodesForProducts(const QStringList& productIds) override;
    QFuture<AllergenCustomerField> loadCustomerAllergens(const QString& customerId) override;

private:
    AppDatabase& _database;
};

// The distinct product ids of the lines (lines without product skipped), sorted as texts.
QStringList allergenIndicatorProductIds(const QList<PosOrderLineView>& lines);
// The union of all products' codes in catalogue order.
QStringList allergenIndicatorProductCodes(const std::map<QString, QStringList>& codesByProduct);

class PosAllergenIndicatorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The sales session controller (a PosShellController); the indicator follows its state.
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QStringList productCodes READ productCodes NOTIFY changed)
    Q_PROPERTY(QStringList customerCodes READ customerCodes NOTIFY changed)
    Q_PROPERTY(QString customerNote READ customerNote NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool customerChipShown READ customerChipShown NOTIFY changed)
    Q_PROPERTY(bool productRowShown READ productRowShown NOTIFY changed)

public:
    explicit PosAllergenIndicatorModel(QObject* parent = nullptr);
    ~PosAllergenIndicatorModel() override;

    // Without a source set, the register database of the provided sales dependencies is used.
    void setSource(std::shared_ptr<AllergenIndicatorSource> source);

    QObject* controller() const;
    void setController(QObject* controller);

    // Runs a load for these lines and customer unless they are what the last load was started for.
    void refreshFor(const QList<PosOrderLineView>& lines, const std::optional<QString>& customerId);

    const QStringList& productCodes() const { return _productCodes; }
    const QStringList& customerCodes() const { return _customerCodes; }
    const QString& customerNote() const { return _customerNote; }
    bool customerChipShown() const { return !_customerCodes.isEmpty() || !_customerNote.isEmpty(); }
    bool productRowShown() const { return !_productCodes.isEmpty(); }
    bool shown() const { return customerChipShown() || productRowShown(); }
    // Loads started so far (one per change of products or customer).
    int loadsStarted() const { return _loadsStarted; }

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    void refreshFromController();
    AllergenIndicatorSource* source();

    QPointer<PosShellController> _controller;
    std::shared_ptr<AllergenIndicatorSource> _source;
    QStringList _productCodes;
    QStringList _customerCodes;
    QString _customerNote;
    std::optional<QString> _lastKey; // none before the first load
    std::optional<QString> _lastCustomerId;
    int _loadsStarted = 0;

    friend struct AllergenIndicatorLoad;
};

} // namespace venquil
