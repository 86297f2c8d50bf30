#pragma once

// The kiosk's own menu for customers: the kiosk categories with their pictures and, for the chosen one, the
// products the back office placed in it, in its order and at their kiosk price. Independent of the sales
// grid; reads the kiosk tables on the database worker.

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace venquil {

struct PosShellDependencies;

struct KioskCatDisplayView {
    QString id;
    QString name;
    std::optional<QString> imageUrl;
    qint64 sortOrder = 0;

    bool operator==(const KioskCatDisplayView&) const = default;
};

struct KioskProductDisplayView {
    QString productId;
    QString name;
    std::optional<QString> imageUrl;
    qint64 priceCents = 0;
    qint64 sortOrder = 0; // position in the kiosk category
    std::optional<qint64> accentColorArgb;

    bool operator==(const KioskProductDisplayView&) const = default;
};

struct KioskDisplayState {
    QList<KioskCatDisplayView> categories;
    std::optional<QString> selectedCategoryId;
    QList<KioskProductDisplayView> products;
    bool isLoaded = false;

    bool operator==(const KioskDisplayState&) const = default;
};

class KioskDisplayNotifier : public QObject {
    Q_OBJECT
public:
    explicit KioskDisplayNotifier(PosShellDependencies& dependencies, QObject* parent = nullptr);

    const KioskDisplayState& state() const { return _state; }

    // The categories, the selection (the first category when none is chosen) and its products. Database
    // errors reach the caller; the state then stays as it was.
    QCoro::Task<void> load();
    // none clears the selection and the products.
    QCoro::Task<void> selectCategory(std::optional<QString> categoryId);

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<QList<KioskProductDisplayView>> loadProducts(QString categoryId);
    void assign(KioskDisplayState next);

    PosShellDependencies& _deps;
    KioskDisplayState _state;
};

} // namespace venquil
