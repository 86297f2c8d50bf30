#include "app/pos_shell/voorraad_standen.h"

#include "app/pos_shell/pos_shell_dependencies.h"

namespace venquil {

VoorraadStanden::VoorraadStanden(PosShellDependencies& dependencies, QObject* parent)
    : QObject(parent), _deps(dependencies) {}

VoorraadStanden::~VoorraadStanden() = default;

ProductAvailabilityStatus VoorraadStanden::statusVan(const QString& productId) const {
    const auto found = _standen.constFind(productId);
    return found == _standen.constEnd() ? ProductAvailabilityStatus::inStock : found->status;
}

std::optional<qint64> VoorraadStanden::aantalVan(const QString& productId) const {
    const auto found = _standen.constFind(productId);
    return found == _standen.constEnd() ? std::nullopt : found->remainingCount;
}

QCoro::Task<void> VoorraadStanden::laad() {
    co_return;
}

QCoro::Task<void> VoorraadStanden::laadTochVerkopen() {
    co_return;
}

QCoro::Task<std::optional<QString>> VoorraadStanden::meld(QString /*productId*/,
                                                          ProductAvailabilityStatus /*status*/,
                                                          std::optional<qint64> /*aantal*/) {
    co_return QStringLiteral("Melden mislukt.");
}

} // namespace venquil
