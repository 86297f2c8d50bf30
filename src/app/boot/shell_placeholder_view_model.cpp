/*
 * Counts a location's active operators and products and turns the counts, the names and the
 * register number into Dutch texts for QML. A refresh starts a load, which runs both counts in one
 * database job and stores the result when it returns. Names arrive separately through setNames,
 * and both paths announce themselves with the same changed signal, so bindings reread every
 * notifying property.
 */
#include "app/boot/shell_placeholder_view_model.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/device/local_user_repository.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QPointer>

namespace venquil {

ShellPlaceholderCounts readShellPlaceholderCounts(AppDatabase& database, const QString& tenantId,
                                                  const QString& locationId) {
    ShellPlaceholderCounts counts;
    // Operators are counted by loading the list of active users and taking its size, while
    // products are counted in SQL.
    counts.operators = static_cast<int>(LocalUserRepository(database).activeUsersOfTenant(tenantId).size());
    // The products the sales screen can offer here: the tenant's, at this location or at none.
    counts.products = static_cast<int>(
        database.connection()
            .queryScalar<qint64>("SELECT COUNT(*) FROM \"products\" WHERE \"tenant_id\" = ? AND "
                                 "(\"location_id\" = ? OR \"location_id\" IS NULL) AND \"is_active\" = 1 "
                                 "AND \"deleted_at\" IS NULL",
                                 tenantId, locationId)
            .value_or(0));
    return counts;
}

// A missing register number is stored as 0, which registerTextFor turns into an empty text.
ShellPlaceholderViewModel::ShellPlaceholderViewModel(AppDatabase& database, QString tenantId,
                                                     QString locationId, std::optional<int> registerNumber,
                                                     QObject* parent)
    : QObject(parent), _database(database), _tenantId(std::move(tenantId)),
      _locationId(std::move(locationId)), _registerNumber(registerNumber.value_or(0)) {}

QString ShellPlaceholderViewModel::title() {
    return QStringLiteral("Venquil V2");
}

QString ShellPlaceholderViewModel::noticeText() {
    return QStringLiteral("De kassa is ingesteld. Het verkoopscherm wordt hier geopend.");
}

QString ShellPlaceholderViewModel::registerTextFor(int registerNumber) {
    return registerNumber > 0 ? QStringLiteral("Kassa %1").arg(registerNumber) : QString();
}

QString ShellPlaceholderViewModel::operatorsTextFor(int count) {
    return count == 1 ? QStringLiteral("1 medewerker") : QStringLiteral("%1 medewerkers").arg(count);
}

QString ShellPlaceholderViewModel::productsTextFor(int count) {
    return count == 1 ? QStringLiteral("1 artikel") : QStringLiteral("%1 artikelen").arg(count);
}

void ShellPlaceholderViewModel::setNames(const QString& businessName, const QString& locationName) {
    // Equal names return early, so publishing the same names twice does not make bindings reread.
    if (businessName == _businessName && locationName == _locationName)
        return;
    _businessName = businessName;
    _locationName = locationName;
    Q_EMIT changed();
}

void ShellPlaceholderViewModel::refresh() {
    // The coroutine runs on after its task object is dropped; load reports a failed read through
    // errorText, so nobody has to await it.
    [[maybe_unused]] auto loading = load();
}

QCoro::Task<void> ShellPlaceholderViewModel::load() {
    QPointer<ShellPlaceholderViewModel> self(this);
    // The job gets its own copies of the ids and does not touch the view model, which may be
    // deleted while the job runs.
    auto reading = asOutcome<std::exception>(
        _database.run([tenantId = _tenantId, locationId = _locationId](AppDatabase& d) {
            return readShellPlaceholderCounts(d, tenantId, locationId);
        }));
    const TaskOutcome<ShellPlaceholderCounts> counts = co_await guard(this, reading);
    if (!self)
        co_return;
    if (counts) {
        _counts = counts.value();
        _errorText.clear();
    } else {
        // The last counts stay in place on a failure; only the error text tells that they were not
        // renewed.
        vlog(QStringLiteral("[boot] aantallen lezen mislukt: ") + counts.errorMessage());
        _errorText = QStringLiteral("Medewerkers en artikelen konden niet worden gelezen.");
    }
    _loading = false;
    Q_EMIT changed();
}

} // namespace venquil
