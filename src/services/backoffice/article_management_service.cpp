/*
 * Carries out the back office's edits and reads of products, revenue groups, VAT rates, pop-up
 * groups, screen categories and the kiosk menu, as database jobs awaited by coroutines. An edit
 * takes one of three paths: a command and executor through MasterdataCommandRunner, a direct write
 * through recordedWrite that records its changes in the same transaction, or a kiosk write that
 * records none here. The paths share the parts given at construction, such as the database, the
 * clock and the id source. Refusals meant for the user travel as ArticleEditError.
 */
#include "services/backoffice/article_management_service.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/domain/validation/modifier_prompt_validator.h"
#include "core/domain/validation/product_role_validator.h"
#include "core/masterdata/commands/masterdata_reference_commands.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"
#include "core/masterdata/snapshots/prompt_snapshots.h"
#include "core/masterdata/snapshots/screen_snapshots.h"
#include "core/repositories/catalogue/kiosk_screen_repository.h"
#include "core/repositories/catalogue/product_modifier_link_repository.h"
#include "core/repositories/catalogue/product_prompt_group_repository.h"
#include "core/repositories/catalogue/product_prompt_link_repository.h"
#include "core/repositories/catalogue/product_prompt_option_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/catalogue/revenue_group_repository.h"
#include "core/repositories/catalogue/screen_category_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/use_cases/article_management/modifier_prompt_commands.h"
#include "core/use_cases/article_management/save_product_batch_command.h"
#include "core/use_cases/article_management/save_product_command.h"
#include "services/backoffice/masterdata_change_ports.h"
#include "services/masterdata/masterdata_command_runner.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/runtime/task_outcome.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace venquil {

namespace article_management_service_detail {

// Awaits a database job and hands back its value, or passes its exception on.
template <typename T> QCoro::Task<T> settled(QFuture<T> futureArgument) {
    // Copies of a QFuture share one state, so this copy waits for the same job.
    QFuture<T> future = futureArgument;
    auto waiting = asOutcome(std::move(future));
    // A named local lives in the coroutine's frame, so the awaited object is still there when the
    // job finishes and the coroutine resumes.
    TaskOutcome<T> outcome = co_await waiting;
    // Has to come before value(): a job that ended in an exception has no value to move out.
    outcome.rethrow();
    co_return std::move(outcome).value();
}

// The fallback texts are UTF-8 literals in this source, hence fromUtf8. They show only when the
// error brings no text of its own.
QString messageOr(const CommandError& error, const char* fallback) {
    return error.message.isEmpty() ? QString::fromUtf8(fallback) : error.message;
}

// Turns a failed command result into the exception type that the service's callers handle; a
// successful result passes without effect.
template <typename R> void throwOnFailure(const CommandResult<R>& result, const char* fallback) {
    if (result.isFailure())
        throw ArticleEditError(messageOr(result.error(), fallback));
}

// Runs one master-data command through the runner and hands back the id it gives; a failure throws its
// message, or `fallback` when it has none.
template <RuntimeCommand C, typename MakeExecutor>
QCoro::Task<QString> runCatalogueMutation(ArticleManagementServiceParts parts, C command, QString entityType,
                                          MakeExecutor makeExecutor, const char* fallback, int eventIds = 1) {
    // The runner is a local of this coroutine, so it stays alive until the awaited mutation has
    // ended. Handing the running task straight back to the caller would destroy the runner while
    // the task still used it.
    MasterdataCommandRunner runner(*parts.database, parts.guard, parts.distribution);
    auto running =
        runner.runMutation(std::move(command), std::move(entityType), std::move(makeExecutor), eventIds);
    const CommandResult<QString> result = co_await running;
    // Must precede value(), which is there only for a successful result.
    throwOnFailure(result, fallback);
    co_return result.value();
}

// The executor of a command over the job's database, with or without the service's id source.
template <typename Executor> auto executorWithIds(IdSource* ids) {
    // Captures the pointer and not the source itself, so the id source must outlive the job. The
    // service's constructor makes sure the pointer is not null.
    return [ids](AppDatabase& database) { return Executor(database, *ids); };
}
template <typename Executor> auto executorOver() {
    return [](AppDatabase& database) { return Executor(database); };
}

// The stored row of `id` through repository `Repo`; none, without a job, when there is no id.
template <typename Repo, typename Row = decltype(std::declval<Repo&>().findById(std::declval<QString>()))>
QCoro::Task<Row> findStored(AppDatabase* database, std::optional<QString> idArgument) {
    // The saves pass the id of their input here. No id means a new row, and the empty Row given
    // back then reads the same to them as an id that finds nothing.
    const std::optional<QString> id = idArgument;
    if (!id)
        co_return Row{};
    // The id goes into the job by value and the repository is built inside it, so the job works on
    // the database it is handed and needs nothing from this frame.
    auto finding = settled(database->run([id = *id](AppDatabase& job) { return Repo(job).findById(id); }));
    co_return co_await finding;
}

// One master-data command run with `Executor` over the job's database, with the service's id source or
// without one.
template <typename Executor, RuntimeCommand C>
QCoro::Task<QString> mutate(const ArticleManagementServiceParts& parts, C command, const char* entityType,
                            const char* fallback, int eventIds = 1) {
    // Not a coroutine itself: the parts are copied into the frame of runCatalogueMutation, so the
    // reference need only be good during this call. The same holds for mutateWithIds below.
    return runCatalogueMutation(parts, std::move(command), QString::fromLatin1(entityType),
                                executorOver<Executor>(), fallback, eventIds);
}
template <typename Executor, RuntimeCommand C>
QCoro::Task<QString> mutateWithIds(const ArticleManagementServiceParts& parts, C command,
                                   const char* entityType, const char* fallback, int eventIds = 1) {
    return runCatalogueMutation(parts, std::move(command), QString::fromLatin1(entityType),
                                executorWithIds<Executor>(parts.ids), fallback, eventIds);
}

// Runs `command` with `Executor`, handing the executor the service's id source when it takes one.
template <typename Executor, RuntimeCommand C>
QCoro::Task<QString> mutateAny(const ArticleManagementServiceParts& parts, C command, const char* entityType,
                               const char* fallback) {
    // Chosen at compile time from the executor's constructors. SaveProductCommandExecutor takes an
    // id source and so gets the first branch; an executor that has both constructors would get it
    // too.
    if constexpr (std::is_constructible_v<Executor, AppDatabase&, IdSource&>)
        return mutateWithIds<Executor>(parts, std::move(command), entityType, fallback);
    else
        return mutate<Executor>(parts, std::move(command), entityType, fallback);
}

// Finds the row `id` names through `Repository` and, when there is one, runs the command `make` builds of it
// with `Executor`; nothing when there is none.
template <typename Repository, typename Executor, typename Make>
QCoro::Task<void> changeStored(ArticleManagementServiceParts partsArgument, QString idArgument,
                               Make makeArgument, const char* entityType, const char* fallback) {
    // The arguments are kept as locals of the frame because they are needed again after the first
    // await, when the caller's own objects may be gone.
    const ArticleManagementServiceParts parts = partsArgument;
    const QString id = idArgument;
    const Make make = makeArgument;
    auto finding = findStored<Repository>(parts.database, id);
    const auto stored = co_await finding;
    // An id that finds no row ends the task normally: no command runs and the caller is not told.
    // The soft deletes of products, revenue groups, VAT rates and pop-up groups all behave this
    // way.
    if (!stored)
        co_return;
    // make builds the command from the row as the read job above returned it, so a version in the
    // command is counted from that read.
    auto running = mutateAny<Executor>(parts, make(*stored), entityType, fallback);
    co_await running;
}

// The creation time is passed in rather than read here, so a caller can give the same moment to
// the metadata and to the row it writes.
CommandMetadata metadataFor(const QString& commandId, const QString& deviceId, const QDateTime& now) {
    CommandMetadata metadata;
    metadata.commandId = commandId;
    metadata.sourceDeviceId = deviceId;
    metadata.createdAt = now;
    return metadata;
}

// Throws the authority text on a register that is not the master-data authority.
void refuseOnReplica(const ArticleManagementServiceParts& parts) {
    // A missing guard counts as a register without authority: the write is refused, not let
    // through.
    if (!parts.guard || !parts.guard->canWrite())
        throw ArticleEditError(QString::fromUtf8(ArticleManagementService::kAuthorityMessage));
}

// The sort order after the last of the links `links` reads, on the worker.
template <typename Links> QCoro::Task<qint64> sortOrderAfter(AppDatabase* database, Links links);

// What every new link carries: its id, the tenant, its place after the others and its creation time.
template <typename Link>
void stampLink(Link& link, const QString& id, const QString& tenantId, qint64 sortOrder,
               const QDateTime& at) {
    // The creation time is the one of the command's metadata, so the link and the command that
    // made it carry the same moment.
    link.id = id;
    link.tenantId = tenantId;
    link.sortOrder = sortOrder;
    link.createdAt = at;
}

// The commands, change type and id prefix of a condiment link and of a pop-up group link, and the links
// already under the same owner (a new one goes after them).
struct ModifierLinkKind {
    using Link = LinkModifierProductCommand;
    using LinkExecutor = LinkModifierProductCommandExecutor;
    using Unlink = UnlinkModifierProductCommand;
    using UnlinkExecutor = UnlinkModifierProductCommandExecutor;
    static constexpr const char* entityType = "modifier_link";
    // Serves both ids: a new link is named "pml-<id>", and the commands that make and remove it
    // "cmd-pml-link-<id>" and "cmd-pml-unlink-<id>".
    static constexpr const char* prefix = "pml-";
    // Orders are counted per parent product, so links under another parent have no influence on
    // the place of a new one.
    static auto siblings(AppDatabase& database, const QString& parentProductId) {
        return ProductModifierLinkRepository(database).listByParentProduct(parentProductId);
    }
};
struct PromptLinkKind {
    using Link = LinkPromptToProductCommand;
    using LinkExecutor = LinkPromptToProductCommandExecutor;
    using Unlink = UnlinkPromptFromProductCommand;
    using UnlinkExecutor = UnlinkPromptFromProductCommandExecutor;
    // Must stay equal to the type setPromptLinkChannels records for its direct write, so that both
    // ways of changing a link report it under one name.
    static constexpr const char* entityType = "prompt_link";
    static constexpr const char* prefix = "ppl-";
    static auto siblings(AppDatabase& database, const QString& productId) {
        return ProductPromptLinkRepository(database).listByProduct(productId);
    }
};

// The metadata of a link command of kind `Kind`: "cmd-<prefix><action>-<id>".
template <typename Kind>
CommandMetadata linkMetadata(const ArticleManagementServiceParts& parts, const char* action) {
    const QString commandId = QStringLiteral("cmd-") + QString::fromLatin1(Kind::prefix) +
                              QString::fromLatin1(action) + QLatin1Char('-') + parts.ids->newId();
    return metadataFor(commandId, parts.deviceId, parts.clock->nowUtc());
}

// A new link under `ownerId`, placed after the links already there; `fill` sets what only its kind has.
template <typename Kind, typename Fill>
QCoro::Task<QString> linkAfterOthers(ArticleManagementServiceParts partsArgument, QString ownerIdArgument,
                                     Fill fillArgument, const char* fallback) {
    const ArticleManagementServiceParts parts = partsArgument;
    const QString ownerId = ownerIdArgument;
    const Fill fill = fillArgument;
    // Comes before the ids are drawn and the siblings are read, so a refused link costs nothing.
    refuseOnReplica(parts);
    const CommandMetadata metadata = linkMetadata<Kind>(parts, "link");
    const QString linkId = QString::fromLatin1(Kind::prefix) + parts.ids->newId();
    // The place is worked out in a job of its own, before the command is built, because the
    // command carries the finished sort order with it.
    auto reading = sortOrderAfter(
        parts.database, [ownerId](AppDatabase& database) { return Kind::siblings(database, ownerId); });
    const qint64 sortOrder = co_await reading;
    typename Kind::Link command;
    command.metadata = metadata;
    stampLink(command.link, linkId, parts.tenantId, sortOrder, metadata.createdAt);
    // Runs after stampLink, so fill must leave the id, tenant, sort order and creation time alone:
    // whatever it sets there would win over the stamped values.
    fill(command.link);
    auto running = mutateWithIds<typename Kind::LinkExecutor>(parts, command, Kind::entityType, fallback);
    co_return co_await running;
}

// The unlink of `linkId`; refused on a replica first.
template <typename Kind>
QCoro::Task<void> unlink(ArticleManagementServiceParts partsArgument, QString linkIdArgument) {
    const ArticleManagementServiceParts parts = partsArgument;
    const QString linkId = linkIdArgument;
    // As this is a coroutine, the refusal reaches the caller when the task is awaited and not at
    // the call.
    refuseOnReplica(parts);
    typename Kind::Unlink command;
    // The command id is drawn only after the check above, and the same metadata function serves
    // link and unlink; only the action word in the id differs.
    command.metadata = linkMetadata<Kind>(parts, "unlink");
    command.linkId = linkId;
    auto running = mutateWithIds<typename Kind::UnlinkExecutor>(parts, command, Kind::entityType,
                                                                "Ontkoppelen mislukt.");
    co_await running;
}

// The sort order after the last of a product's links.
template <typename Links> qint64 nextSortOrder(const Links& links) {
    // Starts at 0, which is also the answer for no links at all. Orders 0, 3 and 1 give 4: gaps
    // are not filled, so a new link lands behind the highest one.
    qint64 next = 0;
    for (const auto& link : links)
        next = std::max(next, link.sortOrder + 1);
    return next;
}

template <typename Links> QCoro::Task<qint64> sortOrderAfter(AppDatabase* database, Links links) {
    // Both the read of the links and the count run inside the job, with the job's own database.
    // The reader is copied into it, so what it captured must be held by value.
    return settled(database->run([links](AppDatabase& job) { return nextSortOrder(links(job)); }));
}

// Records one change of a row written directly, inside the write's own job and transaction.
struct DirectChange {
    // Used twice by recordedWrite: for the record in the changelog and for the change hook after
    // the commit.
    QString entityType;
    MasterdataChangeRecord change;
};

// The change of a row written directly, with `payload` its snapshot: its version follows its times in whole
// seconds.
template <typename Row, typename Payload>
MasterdataChangeRecord rowChange(const Row& row, Payload payload, const QString& locationId = QString()) {
    // Needs a row as stored, with its id, tenant and both times, because those become the identity
    // and the version of the change.
    MasterdataChangeRecord change;
    change.entityId = row.id;
    // Two writes within the same second give the same number here. For screen categories
    // recordCategory therefore raises the version afterwards.
    change.version = promptSnapshotVersie(row.createdAt, row.updatedAt);
    change.payload = std::move(payload);
    change.tenantId = row.tenantId;
    change.locationId = locationId;
    return change;
}

MasterdataChangeRecord optionChange(const schema::ProductPromptOption& row) {
    return rowChange(row, promptOptionSnapshot(row));
}

MasterdataChangeRecord linkChange(const schema::ProductPromptLink& row) {
    return rowChange(row, promptLinkSnapshot(row));
}

MasterdataChangeRecord categoryChange(const schema::ScreenCategory& row) {
    // A category without a location gets an empty location id in its change, the same value
    // options and links get by default.
    return rowChange(row, screenCategorySnapshot(row), row.locationId.value_or(QString()));
}

} // namespace article_management_service_detail

namespace ams = article_management_service_detail;

ArticleManagementService::ArticleManagementService(ArticleManagementServiceParts parts)
    : _parts(std::move(parts)) {
    // The other code dereferences the database without a check, so a service without one must not
    // come into being.
    if (!_parts.database)
        throw std::invalid_argument("ArticleManagementService: a database is required");
    // The clock and the id source are filled in when absent, so later code uses both without a
    // null check. The guard, the distribution service and the push callback stay as given and are
    // tested where they are used.
    if (!_parts.clock)
        _parts.clock = &SystemClock::instance();
    if (!_parts.ids)
        _parts.ids = &UuidIdSource::instance();
}

QString ArticleManagementService::newId(const char* prefix) const {
    return QString::fromLatin1(prefix) + _parts.ids->newId();
}

QDateTime ArticleManagementService::now() const {
    return _parts.clock->nowUtc();
}

// The methods that call this are coroutines, so the exception is kept in their task and surfaces
// when the caller awaits it.
void ArticleManagementService::weigerOpSatelliet() const {
    ams::refuseOnReplica(_parts);
}

// --- reads ---

namespace article_management_service_detail {

// One read of the page's rows for the service's tenant and location, on the worker.
template <typename Read> auto readRows(const ArticleManagementServiceParts& parts, Read read) {
    // The tenant, the location and the read are copied into the job, so it does not touch the
    // service while it runs. The reads object lives only inside the job; a read must therefore
    // return its rows by value.
    return settled(parts.database->run(
        [tenant = parts.tenantId, location = parts.locationId, read](AppDatabase& database) {
            ArticleManagementReads reads(database, tenant, location);
            return read(reads);
        }));
}

} // namespace article_management_service_detail

// The reads are no coroutines: each hands its arguments by value to the job that runs it.
using Reads = ArticleManagementReads;

QCoro::Task<ArticleManagementSnapshot> ArticleManagementService::loadSnapshot(ArticleSnapshotFlags flags) {
    // The flags are captured by value, as this method has already returned by the time the job may
    // run.
    return ams::readRows(_parts, [flags](Reads& reads) { return reads.loadSnapshot(flags); });
}

QCoro::Task<std::vector<AdminKioskCategoryRow>> ArticleManagementService::loadKioskCategories() {
    return ams::readRows(_parts, [](Reads& reads) { return reads.loadKioskCategories(); });
}

// The reads of the rows under one id, each the same job over another read.
#define VENQUIL_READ_UNDER_ID(Row, read)                                                                     \
    QCoro::Task<std::vector<Row>> ArticleManagementService::read(QString id) {                               \
        return ams::readRows(_parts, [id](Reads& reads) { return reads.read(id); });                         \
    }
// Each line defines one public method with a QString id. The method and the read it forwards to
// share the name given here, so renaming one in its class means renaming the other as well.
VENQUIL_READ_UNDER_ID(AdminKioskLinkedProductRow, loadKioskLinkedProducts)
VENQUIL_READ_UNDER_ID(AdminScreenLinkedProductRow, loadLinkedProductsForCategory)
VENQUIL_READ_UNDER_ID(AdminPromptGroupProductLinkRow, listProductsLinkedToPromptGroup)
VENQUIL_READ_UNDER_ID(AdminProductModifierLinkRow, listModifierLinksForProduct)
VENQUIL_READ_UNDER_ID(AdminProductPromptLinkRow, listPromptLinksForProduct)
#undef VENQUIL_READ_UNDER_ID

// --- products ---

QCoro::Task<QString> ArticleManagementService::saveProduct(ProductEditInput inputArgument) {
    const ProductEditInput input = inputArgument;
    // Stands before anything is drawn or read, so a register without authority fails at once.
    weigerOpSatelliet();
    ProductSaveContext context;
    context.tenantId = _parts.tenantId;
    context.locationId = _parts.locationId;
    context.deviceId = _parts.deviceId;
    context.now = now();
    // Drawn on every save, because only the read below tells whether the product is already
    // stored. The ids and the time are fixed before that first wait.
    context.newProductId = newId("prod-");
    context.commandId = newId("cmd-prod-");
    auto finding = ams::findStored<ProductRepository>(_parts.database, input.id);
    // The lines after this wait use members of the service, which is why it goes through guard
    // with _lifetime. An input without an id, or with one that finds no row, leaves stored empty.
    const std::optional<ProductEntry> stored = co_await guard(_lifetime, finding);
    const SaveProductCommand command = planProductSave(input, stored, context);
    // A product save can bring more than one change, so the number of event ids is counted from
    // the finished command. The other commands run through mutate and mutateWithIds keep the
    // default of one.
    auto running =
        ams::mutateWithIds<SaveProductCommandExecutor>(_parts, command, "product", "Product opslaan mislukt.",
                                                       SaveProductCommandExecutor::changeCount(command));
    co_return co_await running;
}

QCoro::Task<std::vector<ProductSaveOutcome>>
ArticleManagementService::saveProducts(std::vector<ProductEditInput> inputsArgument) {
    std::vector<ProductEditInput> inputs = std::move(inputsArgument);
    weigerOpSatelliet();
    // One moment for the whole batch: the metadata and the save context share it, so no two
    // products of an import differ in time by their place in the file.
    const QDateTime at = now();
    SaveProductBatchCommand command;
    command.metadata = ams::metadataFor(newId("cmd-prod-import-"), _parts.deviceId, at);
    command.context.tenantId = _parts.tenantId;
    command.context.locationId = _parts.locationId;
    command.context.deviceId = _parts.deviceId;
    command.context.now = at;
    command.inputs = std::move(inputs);
    // Counted before the command is moved into the runner below, since its inputs are gone from
    // this variable after that.
    const int eventIds = SaveProductBatchCommandExecutor::changeCount(command);
    // A local copy of the pointer, so the executor factory captures only that and not the service.
    IdSource* ids = _parts.ids;
    // Kept as a local for the same reason as in runCatalogueMutation: the running task uses it
    // until the await below has ended.
    MasterdataCommandRunner runner(*_parts.database, _parts.guard, _parts.distribution);
    // Unlike the single save, this run hands the executor a recording object, and its result is a
    // list with one entry per row instead of one id.
    auto running = runner.runRecording<ProductBatchResult>(
        std::move(command),
        [ids](AppDatabase& database, const MasterdataChangeRecording& recording) {
            return SaveProductBatchCommandExecutor(database, *ids, recording);
        },
        eventIds);
    const CommandResult<ProductBatchResult> result = co_await guard(_lifetime, running);
    // Only a failure of the batch as a whole throws. A row that failed by itself comes back in the
    // list, so the caller can show the errors beside the rows that were saved.
    ams::throwOnFailure(result, "Product opslaan mislukt.");
    std::vector<ProductSaveOutcome> outcomes;
    // Each outcome has either the product id or a message, not both. A failed row whose error has
    // no text gets the general message.
    for (const ProductBatchRowResult& row : result.value())
        outcomes.push_back(
            row.productId
                ? ProductSaveOutcome{row.productId, std::nullopt}
                : ProductSaveOutcome{std::nullopt, ams::messageOr(row.error.value_or(CommandError{}),
                                                                  "Product opslaan mislukt.")});
    co_return outcomes;
}

QCoro::Task<std::vector<ProductImportRow>>
ArticleManagementService::checkProductImport(ProductImportFile fileArgument,
                                             ProductImportMapping mappingArgument) {
    // The file is moved out of the argument and then copied into the job. There is no authority
    // check in this method, so a register that may not save can still check a file.
    const ProductImportFile file = std::move(fileArgument);
    const ProductImportMapping mapping = mappingArgument;
    auto checking = ams::settled(_parts.database->run(
        [file, mapping, tenant = _parts.tenantId, location = _parts.locationId](AppDatabase& database) {
            // The qualified name reaches the free function; without it the name would find this
            // method itself. The reference data is loaded in the same job, for this tenant and
            // location.
            return venquil::checkProductImport(file, mapping,
                                               loadProductImportReference(database, tenant, location));
        }));
    co_return co_await checking;
}

QCoro::Task<void> ArticleManagementService::softDeleteProduct(QString productIdArgument) {
    // Needed here because changeStored does not look at the guard itself.
    weigerOpSatelliet();
    const QDateTime at = now();
    const CommandMetadata metadata = ams::metadataFor(newId("cmd-prod-del-"), _parts.deviceId, at);
    auto deleting = ams::changeStored<ProductRepository, SaveProductCommandExecutor>(
        _parts, productIdArgument,
        [metadata, at](const ProductEntry& stored) {
            SaveProductCommand command;
            command.metadata = metadata;
            // A delete is a save of the next version with the delete time filled in: a product
            // stored as version 4 goes out as version 5. It uses the same executor as an ordinary
            // save, and isNew tells that executor that the row exists.
            command.product = stored.copyWith(stored.version + 1, at, at);
            command.isNew = false;
            return command;
        },
        "product", "Product verwijderen mislukt.");
    co_await deleting;
}

// --- groups, VAT rates and condiments ---

namespace article_management_service_detail {

// What a revenue group's and a VAT rate's create and update commands share.
template <typename Command>
void fillCommon(Command& command, const CommandMetadata& metadata, const QString& name, bool isActive,
                const QDateTime& at) {
    command.metadata = metadata;
    command.name = name;
    command.isActive = isActive;
    // Inactive and deleted go together. Saving a row as inactive stamps the moment, saving it as
    // active sends no delete time, and the soft deletes reach the first case by passing false for
    // isActive.
    command.deletedAt = isActive ? std::nullopt : std::optional<QDateTime>(at);
    command.source = MasterdataSource::local;
}

// A new row's owner: the service's tenant, and its location when it has one.
template <typename Command> void fillOwner(Command& command, const ArticleManagementServiceParts& parts) {
    command.tenantId = parts.tenantId;
    // An empty location id means the service has no location. The field is then left untouched, so
    // the new row does not get an empty text as its location.
    if (!parts.locationId.isEmpty())
        command.locationId = parts.locationId;
    // New rows start at 1, and nextVersion adds one for each later change.
    command.version = 1;
}

// The commands of a revenue group and of a VAT rate.
struct RevenueGroupKind {
    using Repository = RevenueGroupRepository;
    using Create = CreateRevenueGroupCommand;
    using CreateExecutor = CreateRevenueGroupCommandExecutor;
    using Update = UpdateRevenueGroupCommand;
    using UpdateExecutor = UpdateRevenueGroupCommandExecutor;
    static constexpr const char* entityType = "revenue_group";
};
struct TaxRateKind {
    using Repository = TaxRateRepository;
    using Create = CreateTaxRateCommand;
    using CreateExecutor = CreateTaxRateCommandExecutor;
    using Update = UpdateTaxRateCommand;
    using UpdateExecutor = UpdateTaxRateCommandExecutor;
    static constexpr const char* entityType = "tax_rate";
};

// The stored row's next version under `name`; `fill` sets what only its kind has.
template <typename Kind, typename Entry, typename Fill>
typename Kind::Update nextVersion(const Entry& stored, const CommandMetadata& metadata, const QString& name,
                                  bool isActive, const Fill& fill) {
    typename Kind::Update command;
    // The name and the active flag are arguments because there are two kinds of caller: a save
    // passes those of its input, a soft delete passes the stored name and false.
    fillCommon(command, metadata, name, isActive, metadata.createdAt);
    command.id = stored.id;
    // Counts on from the row as read: version 3 becomes 4.
    command.version = stored.version + 1;
    // Runs last, so it can rely on the common fields being set, and could also replace them.
    fill(command);
    return command;
}

// A revenue group's or VAT rate's save: the stored row's next version, or a new row named `newRowId` when
// the input's id finds none; `fill` sets what only its kind has, on either command.
template <typename Kind, typename Input, typename Fill>
QCoro::Task<void> saveNamed(ArticleManagementServiceParts partsArgument, Input inputArgument,
                            CommandMetadata metadataArgument, QString newRowIdArgument, Fill fillArgument,
                            const char* fallback) {
    const ArticleManagementServiceParts parts = partsArgument;
    const Input input = inputArgument;
    const CommandMetadata metadata = metadataArgument;
    const QString newRowId = newRowIdArgument;
    const Fill fill = fillArgument;
    // An input without an id skips the read and goes straight to the create below.
    auto finding = findStored<typename Kind::Repository>(parts.database, input.id);
    const auto stored = co_await finding;
    if (stored) {
        // fill is called with an update command here and with a create command further down, so
        // the lambda handed in must accept both types.
        auto running = mutate<typename Kind::UpdateExecutor>(
            parts, nextVersion<Kind>(*stored, metadata, input.name, input.isActive, fill), Kind::entityType,
            fallback);
        co_await running;
        co_return;
    }
    typename Kind::Create command;
    fillCommon(command, metadata, input.name, input.isActive, metadata.createdAt);
    fillOwner(command, parts);
    // An id in the input that found no row is not reused: the row gets the freshly drawn one.
    command.id = newRowId;
    fill(command);
    auto running = mutate<typename Kind::CreateExecutor>(parts, command, Kind::entityType, fallback);
    co_await running;
}

// A revenue group's or VAT rate's soft delete: its next version, inactive; `keep` carries over what only its
// kind has.
template <typename Kind, typename Keep>
QCoro::Task<void> softDeleteNamed(const ArticleManagementServiceParts& parts, QString id,
                                  CommandMetadata metadata, Keep keep, const char* fallback) {
    // Not a coroutine: changeStored takes the parts and the builder by value, so nothing here has
    // to outlive this call.
    return changeStored<typename Kind::Repository, typename Kind::UpdateExecutor>(
        parts, std::move(id),
        [metadata, keep](const auto& stored) {
            // Passing false makes fillCommon stamp the delete time. The inner lambda may capture
            // by reference because nextVersion calls it before it returns, while stored and keep
            // still exist.
            return nextVersion<Kind>(stored, metadata, stored.name, false,
                                     [&](auto& command) { keep(command, stored); });
        },
        Kind::entityType, fallback);
}

} // namespace article_management_service_detail

QCoro::Task<void> ArticleManagementService::saveGroup(GroupEditInput inputArgument) {
    const GroupEditInput input = inputArgument;
    // The metadata and the new row's id are made as arguments, before the first read. The id goes
    // unused when the input names a group that is stored.
    auto saving = ams::saveNamed<ams::RevenueGroupKind>(
        _parts, input, ams::metadataFor(newId("cmd-rev-group-"), _parts.deviceId, now()), newId("rev-group-"),
        [input](auto& command) {
            command.tabColorArgb = input.tabColorArgb;
            // Only a command type that has this field compiles the next line, which works because
            // the lambda is generic. The flag is true exactly when the input has no colour.
            if constexpr (requires { command.clearTabColorArgb; })
                command.clearTabColorArgb = !input.tabColorArgb;
        },
        "Omzetgroep opslaan mislukt.");
    co_await guard(_lifetime, saving);
}

QCoro::Task<void> ArticleManagementService::softDeleteGroup(QString groupIdArgument) {
    // An update command is built from nothing, not from the stored row. The lambda therefore
    // carries the tab colour over; without it the new version would go out with no colour.
    auto deleting = ams::softDeleteNamed<ams::RevenueGroupKind>(
        _parts, groupIdArgument, ams::metadataFor(newId("cmd-rev-group-del-"), _parts.deviceId, now()),
        [](auto& command, const MasterdataEntry& stored) { command.tabColorArgb = stored.tabColorArgb; },
        "Omzetgroep verwijderen mislukt.");
    co_await deleting;
}

QCoro::Task<void> ArticleManagementService::saveTax(TaxEditInput inputArgument) {
    const TaxEditInput input = inputArgument;
    // Follows the same road as saveGroup, with the VAT kind choosing the repository, commands and
    // executors. The lambda needs no compile-time choice, since both command types have the two
    // fields it sets.
    auto saving = ams::saveNamed<ams::TaxRateKind>(
        _parts, input, ams::metadataFor(newId("cmd-tax-"), _parts.deviceId, now()), newId("tax-"),
        [input](auto& command) {
            command.rateBps = input.rateBps;
            command.priceIncludesTax = input.priceIncludesTax;
        },
        "BTW opslaan mislukt.");
    co_await guard(_lifetime, saving);
}

QCoro::Task<void> ArticleManagementService::softDeleteTax(QString taxRateIdArgument) {
    auto deleting = ams::softDeleteNamed<ams::TaxRateKind>(
        _parts, taxRateIdArgument, ams::metadataFor(newId("cmd-tax-del-"), _parts.deviceId, now()),
        [](auto& command, const TaxRateEntry& stored) {
            // These two fields belong to the VAT rate alone, so the shared code does not know
            // them. They keep their stored values in the deleted version.
            command.rateBps = stored.rateBps;
            command.priceIncludesTax = stored.priceIncludesTax;
        },
        "BTW verwijderen mislukt.");
    co_await deleting;
}

QCoro::Task<QString> ArticleManagementService::saveModifier(ModifierEditInput inputArgument) {
    const ModifierEditInput input = inputArgument;
    if (auto issue = ModifierPromptValidator::validateRequiredName(input.name, QStringLiteral("Condiment")))
        throw ArticleEditError(issue->message);
    // Zero is allowed, for a condiment without a surcharge; only a negative price is refused.
    if (input.priceCents < 0)
        throw ArticleEditError(QStringLiteral("priceDeltaCents must be >= 0."));
    // What the condiment dialog does not show keeps its stored value (defaults for a new condiment).
    ProductEditInput product;
    // A condiment is stored as a product. With an id this becomes an edit of that product, without
    // one a new product.
    product.id = input.id;
    product.name = input.name.trimmed();
    product.priceCents = input.priceCents;
    product.revenueGroupId = input.revenueGroupId;
    product.taxRateId = input.taxRateId;
    product.isActive = input.isActive;
    product.productRole = input.productRole;
    product.showOnMainGrid = input.showOnMainGrid;
    // The authority check sits inside saveProduct, so on a register without authority a wrong name
    // or price is reported first.
    auto saving = saveProduct(product);
    co_return co_await saving;
}

QCoro::Task<void> ArticleManagementService::softDeleteModifier(QString productIdArgument) {
    const QString id = productIdArgument;
    // The copy of the id and the running task are both held by this frame until the delete has
    // ended; the authority check is again the product method's own.
    auto deleting = softDeleteProduct(id);
    co_await deleting;
}

// A link is refused on a register that is not the authority before anything is read or written.
QCoro::Task<QString> ArticleManagementService::linkModifierProduct(bool isDefault, QString modifierProductId,
                                                                   QString priceMode,
                                                                   QString parentProductId) {
    // This method is no coroutine and its arguments end with the call, while the link task goes
    // on. The lambda therefore captures them by value; references would dangle after the first
    // wait.
    return ams::linkAfterOthers<ams::ModifierLinkKind>(
        _parts, parentProductId,
        [=](auto& link) {
            link.parentProductId = parentProductId;
            link.modifierProductId = modifierProductId;
            link.priceMode = priceMode;
            link.isDefault = isDefault;
        },
        "Koppelen condiment mislukt.");
}

QCoro::Task<void> ArticleManagementService::unlinkModifierProduct(QString linkId) {
    // The link's own id is enough: the kind supplies the command, the executor and the change
    // type.
    return ams::unlink<ams::ModifierLinkKind>(_parts, linkId);
}

// --- pop-up groups, options and links ---

QCoro::Task<QString> ArticleManagementService::savePromptGroup(PromptGroupEditInput inputArgument) {
    const PromptGroupEditInput input = inputArgument;
    weigerOpSatelliet();
    const QDateTime at = now();
    const CommandMetadata metadata = ams::metadataFor(newId("cmd-ppg-"), _parts.deviceId, at);
    // Read first, since the result decides between the update and the create command and supplies
    // the fields an edit must keep.
    auto finding = ams::findStored<ProductPromptGroupRepository>(_parts.database, input.id);
    const std::optional<ProductPromptGroupEntry> stored = co_await guard(_lifetime, finding);
    // Built from an empty entry and not from the stored one, so a field that is not set below
    // takes its default even on an edit. A new field of the entry has to be added here to survive
    // a save.
    ProductPromptGroupEntry group;
    // An id that finds no row leads to a new group under a new id, not to one under the id asked
    // for.
    group.id = stored ? stored->id : newId("ppg-");
    group.tenantId = stored ? stored->tenantId : _parts.tenantId;
    group.name = input.name.trimmed();
    group.promptType = input.promptType.trimmed();
    group.minChoices = input.minChoices;
    group.maxChoices = input.maxChoices;
    group.isRequired = input.isRequired;
    group.isActive = input.isActive;
    // A new group starts at 1; one stored as version 2 is saved as 3.
    group.version = stored ? stored->version + 1 : 1;
    group.source = MasterdataSource::local;
    // An edit keeps the first creation time and renews only the update time.
    group.createdAt = stored ? stored->createdAt : at;
    group.updatedAt = at;
    // Since the entry starts empty, saving a deleted group as active leaves this field unset and
    // so takes the delete time away again.
    if (!input.isActive)
        group.deletedAt = at;
    constexpr const char* failure = "Opslaan van promptgroep mislukt.";
    // Only the chosen branch is evaluated, so just one command is started. Both give the same task
    // type, which lets one variable hold either.
    auto running = stored ? ams::mutateWithIds<UpdatePromptGroupCommandExecutor>(
                                _parts, UpdatePromptGroupCommand{{metadata}, group}, "prompt_group", failure)
                          : ams::mutateWithIds<CreatePromptGroupCommandExecutor>(
                                _parts, CreatePromptGroupCommand{{metadata}, group}, "prompt_group", failure);
    co_return co_await running;
}

QCoro::Task<void> ArticleManagementService::softDeletePromptGroup(QString groupIdArgument) {
    weigerOpSatelliet();
    const QDateTime at = now();
    const CommandMetadata metadata = ams::metadataFor(newId("cmd-ppg-del-"), _parts.deviceId, at);
    auto deleting = ams::changeStored<ProductPromptGroupRepository, SoftDeletePromptGroupCommandExecutor>(
        _parts, groupIdArgument,
        [metadata, at](const ProductPromptGroupEntry& stored) {
            SoftDeletePromptGroupCommand command;
            command.metadata = metadata;
            // Starts from the whole stored entry, unlike a save, so the name, the choices and all
            // else not named below stay as they were.
            command.group = stored;
            command.group.isActive = false;
            command.group.version = stored.version + 1;
            command.group.source = MasterdataSource::local;
            command.group.updatedAt = at;
            command.group.deletedAt = at;
            return command;
        },
        "prompt_group", "Verwijderen van promptgroep mislukt.");
    co_await deleting;
}

QCoro::Task<QString> ArticleManagementService::linkPromptGroupToProduct(QString productId,
                                                                        QString promptGroupId) {
    // The product is the owner, so the new link goes after the product's other pop-up groups,
    // whatever the order of the products within the group.
    return ams::linkAfterOthers<ams::PromptLinkKind>(
        _parts, productId,
        [=](auto& link) {
            link.productId = productId;
            link.promptGroupId = promptGroupId;
        },
        "Koppelen promptgroep mislukt.");
}

QCoro::Task<void> ArticleManagementService::unlinkPromptLink(QString linkId) {
    return ams::unlink<ams::PromptLinkKind>(_parts, linkId);
}

// Writes directly and records the rows' changes in the same transaction; broadcast after the commit, then
// the change hook. Refused on a replica before anything is written.
template <typename Write>
QCoro::Task<std::invoke_result_t<Write&, AppDatabase&, std::vector<ams::DirectChange>&>>
recordedWrite(const ArticleManagementServiceParts& parts, Write writeArgument) {
    using R = std::invoke_result_t<Write&, AppDatabase&, std::vector<ams::DirectChange>&>;
    // This function does not look at the guard itself. Its callers run weigerOpSatelliet first,
    // and a new caller has to do the same.
    Write write = writeArgument;
    RuntimeMasterdataDistributionService* distribution = parts.distribution;
    // Checked before an event id is reserved or a row is touched, because a direct write without
    // its record would leave the change unknown to the changelog.
    if (!distribution)
        throw ArticleEditError(
            QStringLiteral("Masterdata distribution service is required for runMutation."));
    // Reserved ahead of the job, as that takes a wait of its own and the transaction below runs
    // without one. If the write reports no change, the id is simply not used.
    auto reserving = distribution->reserveEventId();
    const QString eventId = co_await reserving;
    const QString deviceId = parts.deviceId;
    const Clock* clock = parts.clock;
    // What the job brings back to this side: the caller's value, one context for each recorded
    // change, and the types to report.
    struct Written {
        R value;
        std::vector<MasterdataRecordContext> contexts;
        std::vector<QString> types;
    };
    auto writing = ams::settled(parts.database->run([write, distribution, eventId, deviceId,
                                                     clock](AppDatabase& database) mutable {
        // The rows and their changelog entries share this one transaction, so neither can be kept
        // without the other. An exception from the write leaves through here and reaches the
        // caller by way of settled.
        return database.connection().transaction([&] {
            std::vector<ams::DirectChange> changes;
            // The write runs before the loop below and fills changes through the reference.
            // Whatever it does not put in that list is neither recorded nor broadcast.
            Written written{write(database, changes), {}, {}};
            bool first = true;
            for (const ams::DirectChange& change : changes) {
                CommandMetadata metadata;
                metadata.sourceDeviceId = deviceId;
                metadata.createdAt = clock->nowUtc();
                // Only the first change takes the reserved event id; the following ones are passed
                // an empty one. Swapping two categories gives two changes, so the second is
                // recorded that way.
                written.contexts.push_back(distribution->recordChangeInTransaction(
                    database, masterdata_mutation::recordRequest(change.entityType, change.change, metadata),
                    first ? eventId : QString()));
                first = false;
                // Keeps each type once: a swap of two categories leaves two contexts but the
                // single type screen_category, so the hook runs once.
                if (std::find(written.types.begin(), written.types.end(), change.entityType) ==
                    written.types.end())
                    written.types.push_back(change.entityType);
            }
            return written;
        });
    }));
    // Resumes only after the job has ended and the transaction with it. If the job threw, this
    // line throws too, and nothing is broadcast.
    Written written = co_await writing;
    // Waiting until now matters: a broadcast from inside the transaction could announce a change
    // that is then not kept.
    for (const MasterdataRecordContext& context : written.contexts)
        distribution->broadcastChange(context);
    for (const QString& type : written.types)
        notifyMasterdataChanged(*parts.database, type);
    co_return std::move(written.value);
}

QCoro::Task<QString> ArticleManagementService::savePromptOption(PromptOptionEditInput inputArgument) {
    const PromptOptionEditInput input = inputArgument;
    weigerOpSatelliet();
    // Checks the input alone, without the database; the checks that need the linked condiment
    // follow inside the job.
    if (auto issue = ModifierPromptValidator::validatePromptOptionPriceMode(
            input.linkedModifierProductId, input.priceCents, input.priceMode))
        throw ArticleEditError(issue->message);
    // Relies on the validation above to let no input without a price mode through.
    const QString mode = *input.priceMode;
    // Only override_price carries an amount. A price of 150 gives 150 in that mode and 0 in
    // another, where the price of the input is ignored.
    const qint64 delta = mode == QLatin1String("override_price") ? input.priceCents.value_or(0) : 0;
    if (delta < 0)
        throw ArticleEditError(QStringLiteral("priceDeltaCents must be >= 0."));
    const QDateTime at = now();
    // Drawn even for an edit, since the job finds out whether the option exists. The id source is
    // then not needed on the worker.
    const QString newOptionId = newId("ppo-");
    const QString tenantId = _parts.tenantId;
    auto writing = recordedWrite(_parts, [input, mode, delta, at, newOptionId, tenantId](
                                             AppDatabase& database, std::vector<ams::DirectChange>& changes) {
        ProductPromptOptionRepository options(database);
        // Read inside the transaction that also writes, so the choice between update and create is
        // made on the data being changed.
        const std::optional<ProductPromptOptionEntry> stored =
            input.id ? options.findById(*input.id) : std::nullopt;
        QString name = input.name.trimmed();
        if (input.linkedModifierProductId && !input.linkedModifierProductId->trimmed().isEmpty()) {
            const auto condiment = ProductRepository(database).findById(*input.linkedModifierProductId);
            // Throwing here ends the job before any row is written, and the text reaches the
            // caller as it stands.
            if (!condiment)
                throw ArticleEditError(QStringLiteral("Gekoppeld condiment niet gevonden."));
            if (auto issue = ProductRoleValidator::validateModifierProductRole(condiment->productRole))
                throw ArticleEditError(issue->message);
            // An option without a name takes that of its condiment, or "Optie" when the
            // condiment's name is blank too. A name the user typed stays.
            if (name.isEmpty())
                name = condiment->name.trimmed().isEmpty() ? QStringLiteral("Optie") : condiment->name;
        }
        ProductPromptOptionEntry option;
        option.id = stored ? stored->id : newOptionId;
        option.tenantId = stored ? stored->tenantId : tenantId;
        // An existing option stays in its group: the group in the input counts only for a new
        // option.
        option.promptGroupId = stored ? stored->promptGroupId : input.fixedPromptGroupId;
        option.name = name;
        option.priceDeltaCents = delta;
        option.priceMode = mode;
        // Left unset in the other modes, so a price from an earlier override does not stay on the
        // option after the mode changes.
        if (mode == QLatin1String("override_price"))
            option.overridePriceCents = input.priceCents;
        option.onlinePriceCents = input.channelPrices.onlinePriceCents;
        option.kioskPriceCents = input.channelPrices.kioskPriceCents;
        option.sortOrder = input.sortOrder;
        option.isActive = input.isActive;
        option.createdAt = stored ? stored->createdAt : at;
        // The entry is new, so an option saved as active has no delete time, even when it was
        // deleted before.
        if (!input.isActive)
            option.deletedAt = at;
        option.linkedModifierProductId = input.linkedModifierProductId;
        if (stored)
            options.update(option);
        else
            options.create(option);
        // Read back after the write, so the recorded snapshot and version describe the row as
        // stored and not the entry put together above.
        if (const auto row = schema::productPromptOptionsTable().selectOne(database.connection(),
                                                                           "WHERE \"id\" = ?", option.id))
            changes.push_back(ams::DirectChange{QStringLiteral("prompt_option"), ams::optionChange(*row)});
        return option.id;
    });
    co_return co_await writing;
}

QCoro::Task<void> ArticleManagementService::softDeletePromptOption(QString optionIdArgument) {
    const QString id = optionIdArgument;
    weigerOpSatelliet();
    const QDateTime at = now();
    auto writing = recordedWrite(_parts, [id, at](AppDatabase& database,
                                                  std::vector<ams::DirectChange>& changes) {
        ProductPromptOptionRepository options(database);
        std::optional<ProductPromptOptionEntry> stored = options.findById(id);
        // No row means no change in the list: nothing is recorded or broadcast, and the caller
        // sees a normal end.
        if (!stored)
            return false;
        // Only the active flag and the delete time change; the entry that is written back is
        // otherwise the one just read.
        stored->isActive = false;
        stored->deletedAt = at;
        options.update(*stored);
        // The snapshot is taken from the row after the update, so that it shows the option as
        // deleted.
        if (const auto row =
                schema::productPromptOptionsTable().selectOne(database.connection(), "WHERE \"id\" = ?", id))
            changes.push_back(ams::DirectChange{QStringLiteral("prompt_option"), ams::optionChange(*row)});
        return true;
    });
    co_await writing;
}

QCoro::Task<void> ArticleManagementService::setPromptLinkChannels(QString linkIdArgument,
                                                                  SalesChannelSet channelsArgument) {
    const QString id = linkIdArgument;
    const SalesChannelSet channels = channelsArgument;
    weigerOpSatelliet();
    auto writing =
        recordedWrite(_parts, [id, channels](AppDatabase& database, std::vector<ams::DirectChange>& changes) {
            // An empty set is handed on as no value and not as a set without members, so the two
            // do not become different states in the table.
            ProductPromptLinkRepository(database).updateChannels(
                id, channels.empty() ? std::nullopt : std::optional<SalesChannelSet>(channels));
            // A link id that is not in the table gives no row here, and so no change is recorded
            // for it.
            if (const auto row = schema::productPromptLinksTable().selectOne(database.connection(),
                                                                             "WHERE \"id\" = ?", id))
                changes.push_back(ams::DirectChange{QStringLiteral("prompt_link"), ams::linkChange(*row)});
            return true;
        });
    co_await writing;
}

// --- screen categories ---

namespace article_management_service_detail {

// A swap keeps the update time, so the version is raised above the changelog's newest one.
void recordCategory(AppDatabase& database, const QString& id, std::vector<DirectChange>& changes) {
    const QString type = QStringLiteral("screen_category");
    // Has to be called after the write and in the same transaction, because it reads the row again
    // to snapshot its new state. An id without a row records nothing.
    if (const auto row = ScreenCategoryRepository(database).findById(id)) {
        MasterdataChangeRecord change = categoryChange(*row);
        change.version = masterdata_mutation::nextVersion(database, type, id, change.version);
        changes.push_back(DirectChange{type, std::move(change)});
    }
}

// The service holds "no location" as an empty text while the repositories take an optional; this
// is the one place that translates between them.
std::optional<QString> locationOrNone(const QString& locationId) {
    return locationId.isEmpty() ? std::nullopt : std::optional<QString>(locationId);
}

} // namespace article_management_service_detail

QCoro::Task<QString> ArticleManagementService::createScreenCategory(QString nameArgument) {
    // Trimmed before the check, so a name of only spaces is refused too. The stored name is the
    // trimmed one.
    const QString name = nameArgument.trimmed();
    if (name.isEmpty())
        throw ArticleEditError(QStringLiteral("Naam is verplicht."));
    weigerOpSatelliet();
    const QDateTime at = now();
    const QString newCategoryId = newId("sc-");
    const QString tenantId = _parts.tenantId;
    const std::optional<QString> location = ams::locationOrNone(_parts.locationId);
    auto writing = recordedWrite(_parts, [=](AppDatabase& database, std::vector<ams::DirectChange>& changes) {
        ScreenCategoryRepository categories(database);
        // Minus one makes the first category of an empty list get sort order 0.
        qint64 highest = -1;
        for (const auto& category : categories.listForLocation(tenantId, location)) {
            highest = std::max(highest, category.sortOrder);
            // Names are compared without case or surrounding spaces, so asking for "Drinks" finds
            // an existing " drinks ". That category's id is returned and no second one is made.
            if (category.name.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                // A deleted category with this name is brought back instead of doubled. One that
                // is already active is left alone, and then no change is recorded.
                if (!category.isActive) {
                    categories.setActive(category.id, true, at);
                    ams::recordCategory(database, category.id, changes);
                }
                return category.id;
            }
        }
        schema::ScreenCategory row;
        row.id = newCategoryId;
        row.tenantId = tenantId;
        row.locationId = location;
        row.name = name;
        // Reached only when the loop has gone through the whole list without a match, so highest
        // is complete. Orders 0, 1 and 4 give 5.
        row.sortOrder = highest + 1;
        row.isActive = true;
        row.createdAt = at;
        row.updatedAt = at;
        categories.insert(row);
        // Follows the insert, since it finds the row by reading it from the table.
        ams::recordCategory(database, row.id, changes);
        return row.id;
    });
    co_return co_await writing;
}

QCoro::Task<void> ArticleManagementService::softDeleteScreenCategory(QString categoryIdArgument) {
    const QString id = categoryIdArgument;
    weigerOpSatelliet();
    const QDateTime at = now();
    auto writing =
        recordedWrite(_parts, [id, at](AppDatabase& database, std::vector<ams::DirectChange>& changes) {
            // The row stays in the table as inactive, which is what lets createScreenCategory find
            // it by name and switch it on again.
            ScreenCategoryRepository(database).setActive(id, false, at);
            ams::recordCategory(database, id, changes);
            return true;
        });
    co_await writing;
}

QCoro::Task<void> ArticleManagementService::reorderScreenCategoryTabs(QString categoryIdArgument,
                                                                      bool towardsStart) {
    const QString id = categoryIdArgument;
    weigerOpSatelliet();
    const QString tenantId = _parts.tenantId;
    const std::optional<QString> location = ams::locationOrNone(_parts.locationId);
    auto writing = recordedWrite(_parts, [=](AppDatabase& database, std::vector<ams::DirectChange>& changes) {
        ScreenCategoryRepository categories(database);
        // Read inside the transaction, so the neighbour is taken from the order that is being
        // changed and not from what the screen last showed.
        const auto all = categories.listForLocation(tenantId, location);
        const auto found = std::find_if(all.begin(), all.end(), [&id](const auto& c) { return c.id == id; });
        if (found == all.end())
            return false;
        const qint64 position = found - all.begin();
        // At position 2 of four, towards the start swaps with 1 and the other way with 3. The
        // first tab moving towards the start gives -1 and the last one moving on gives 4; both end
        // the job without a change.
        const qint64 neighbour = towardsStart ? position - 1 : position + 1;
        if (neighbour < 0 || neighbour >= static_cast<qint64>(all.size()))
            return false;
        categories.swapSortOrders(*found, all[neighbour]);
        // Both rows got another sort order, so both need a change of their own; with only one, a
        // receiver would keep two tabs on the same place.
        ams::recordCategory(database, found->id, changes);
        ams::recordCategory(database, all[neighbour].id, changes);
        return true;
    });
    co_await writing;
}

QCoro::Task<void> ArticleManagementService::updateScreenCategoryTabColor(QString categoryIdArgument,
                                                                         std::optional<qint64> color) {
    const QString id = categoryIdArgument;
    weigerOpSatelliet();
    const QDateTime at = now();
    auto writing = recordedWrite(
        _parts, [id, color, at](AppDatabase& database, std::vector<ams::DirectChange>& changes) {
            // The colour is passed on as it is, including no colour, and the change is recorded
            // from the row after the write.
            ScreenCategoryRepository(database).setTabColor(id, color, at);
            ams::recordCategory(database, id, changes);
            return true;
        });
    co_await writing;
}

QCoro::Task<void>
ArticleManagementService::updateScreenCategoryParent(QString categoryIdArgument,
                                                     std::optional<QString> parentIdArgument) {
    const QString id = categoryIdArgument;
    const std::optional<QString> parentId = parentIdArgument;
    // Needs no database, so it stands before the job and before the authority check.
    if (parentId && *parentId == id)
        throw ArticleEditError(QStringLiteral("Een categorie kan niet onder zichzelf vallen."));
    weigerOpSatelliet();
    const QDateTime at = now();
    const QString tenantId = _parts.tenantId;
    auto writing = recordedWrite(_parts, [=](AppDatabase& database, std::vector<ams::DirectChange>& changes) {
        ScreenCategoryRepository categories(database);
        // Without a parent the category becomes a main tab again, and none of the checks below
        // apply to that.
        if (parentId) {
            // Only this tenant's rows count: one level of sub-categories.
            const auto parent = categories.findById(*parentId);
            // The parent must exist, belong to this tenant and be a main tab itself. A row of
            // another tenant gets the same answer as one that does not exist.
            if (!parent || parent->tenantId != tenantId || parent->parentId)
                throw ArticleEditError(QStringLiteral(
                    "Kies een hoofdtab; een subcategorie kan zelf geen subcategorieën hebben."));
            // The other half of the one-level rule: with B under A, moving A under C would give
            // the chain C, A, B.
            if (categories.hasChildren(tenantId, id))
                throw ArticleEditError(QStringLiteral(
                    "Deze categorie heeft zelf subcategorieën en kan niet onder een andere vallen."));
        }
        categories.setParent(id, parentId, at);
        // A sub-category names its parent in its own row, so only the moved category needs a
        // change, not the old or new parent.
        ams::recordCategory(database, id, changes);
        return true;
    });
    co_await writing;
}

// --- kiosk menu ---

QCoro::Task<QString> ArticleManagementService::createKioskCategory(QString nameArgument) {
    const QString name = nameArgument;
    weigerOpSatelliet();
    const QString tenantId = _parts.tenantId;
    const std::optional<QString> location = ams::locationOrNone(_parts.locationId);
    // The pointers are copied to locals so the job captures them and not the service. The clock
    // and the id source must still outlive the job.
    const Clock* clock = _parts.clock;
    IdSource* ids = _parts.ids;
    auto writing = ams::settled(_parts.database->run([=](AppDatabase& database) {
        try {
            return KioskScreenRepository(database, *clock, *ids).createCategory(tenantId, location, name);
        } catch (const std::invalid_argument& refused) {
            throw ArticleEditError(QString::fromUtf8(refused.what()));
        }
    }));
    co_return co_await writing;
}

namespace article_management_service_detail {

// One write of the kiosk menu for the service's tenant and location, on the worker.
template <typename Write>
QCoro::Task<bool> kioskWrite(const ArticleManagementServiceParts& parts, Write write) {
    // Unlike recordedWrite, this hands no change to the distribution service and runs no change
    // hook. The writer gets the tenant and the location as well, though most kiosk writes need
    // only an id.
    return settled(
        parts.database->run([write, clock = parts.clock, ids = parts.ids, tenantId = parts.tenantId,
                             location = locationOrNone(parts.locationId)](AppDatabase& database) {
            KioskScreenRepository kiosk(database, *clock, *ids);
            write(kiosk, tenantId, location);
            // The value says nothing about the write; it gives settled something to return.
            // Failures come as exceptions.
            return true;
        }));
}

KioskMoveDirection direction(bool towardsStart) {
    // The first position is the top of the list, so towards the start is up.
    return towardsStart ? KioskMoveDirection::up : KioskMoveDirection::down;
}

} // namespace article_management_service_detail

// Each kiosk write is refused on a register that is not the authority before anything is written.
using KioskOwner = const std::optional<QString>&;

QCoro::Task<void> ArticleManagementService::deleteKioskCategory(QString kioskCategoryIdArgument) {
    const QString id = kioskCategoryIdArgument;
    weigerOpSatelliet();
    // The category's id is enough for a delete, so the tenant and the location are left unnamed in
    // the lambda.
    auto writing = ams::kioskWrite(
        _parts, [id](KioskScreenRepository& kiosk, const QString&, KioskOwner) { kiosk.deleteCategory(id); });
    co_await writing;
}

QCoro::Task<void> ArticleManagementService::moveKioskCategoryOrder(QString kioskCategoryIdArgument,
                                                                   bool towardsStart) {
    const QString id = kioskCategoryIdArgument;
    weigerOpSatelliet();
    auto writing = ams::kioskWrite(_parts, [id, towardsStart](KioskScreenRepository& kiosk,
                                                              const QString& tenantId, KioskOwner location) {
        // The one kiosk write here that uses the tenant and the location: a category moves among
        // the others of the same owner.
        kiosk.moveCategory(tenantId, location, id, ams::direction(towardsStart));
    });
    co_await writing;
}

QCoro::Task<void>
ArticleManagementService::updateKioskCategoryImageUrl(QString kioskCategoryIdArgument,
                                                      std::optional<QString> imageUrlArgument) {
    const QString id = kioskCategoryIdArgument;
    const std::optional<QString> imageUrl = imageUrlArgument;
    weigerOpSatelliet();
    // An absent image address is handed on as absent, which is a different request from one with
    // an empty text.
    auto writing = ams::kioskWrite(_parts, [id, imageUrl](KioskScreenRepository& kiosk, const QString&,
                                                          KioskOwner) { kiosk.setImage(id, imageUrl); });
    co_await writing;
}

QCoro::Task<void> ArticleManagementService::addProductToKioskCategory(QString kioskCategoryIdArgument,
                                                                      QString productIdArgument) {
    const QString id = kioskCategoryIdArgument;
    const QString productId = productIdArgument;
    weigerOpSatelliet();
    // Takes two ids of different kinds, first the kiosk category and then the product; both are
    // QStrings, so the compiler would not notice a swap.
    auto writing = ams::kioskWrite(_parts, [id, productId](KioskScreenRepository& kiosk, const QString&,
                                                           KioskOwner) { kiosk.linkProduct(id, productId); });
    co_await writing;
}

QCoro::Task<void> ArticleManagementService::removeProductFromKioskCategory(QString linkIdArgument) {
    const QString linkId = linkIdArgument;
    weigerOpSatelliet();
    // Expects the id of the link between category and product, not that of the product.
    auto writing = ams::kioskWrite(
        _parts, [linkId](KioskScreenRepository& kiosk, const QString&, KioskOwner) { kiosk.unlink(linkId); });
    co_await writing;
}

QCoro::Task<void> ArticleManagementService::moveKioskProductOrder(QString kioskCategoryIdArgument,
                                                                  QString linkIdArgument, bool towardsStart) {
    const QString id = kioskCategoryIdArgument;
    const QString linkId = linkIdArgument;
    weigerOpSatelliet();
    auto writing = ams::kioskWrite(
        _parts, [id, linkId, towardsStart](KioskScreenRepository& kiosk, const QString&, KioskOwner) {
            // Names both the category and the link, as the order being changed is the one inside
            // that category.
            kiosk.moveProduct(id, linkId, ams::direction(towardsStart));
        });
    co_await writing;
}

void ArticleManagementService::meldKioskCategorieenAanPortal() {
    // The callback is optional, and without one this does nothing. None of the kiosk writes above
    // calls this method, so the caller decides when the section is pushed, for example once after
    // several edits.
    if (_parts.pushSection)
        _parts.pushSection(QStringLiteral("kiosk_category"));
}

} // namespace venquil
