#pragma once

// The benchmark catalogue (catalogue_fixture.h) on a main register, with ArticleManagementService as the
// session builds it, 20 revenue groups "Omzetgroep <n>" and the VAT rate "Hoog" (21 %) made through it.

#include "core/database/app_database.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/runtime/id_source.h"
#include "services/backoffice/article_management_service.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"

#include <QTemporaryDir>

#include <memory>

namespace venquil::bench {

inline constexpr int kRevenueGroups = 20;

class ArticleRegister {
public:
    ArticleRegister();

    AppDatabase& database() { return *_database; }
    ArticleManagementService& service() { return *_service; }
    QString file() const { return _folder.filePath(QString::fromLatin1(AppDatabase::kFileName)); }

private:
    QTemporaryDir _folder;
    SequenceIdSource _ids;
    RuntimeMasterdataAuthorityGuard _guard;
    MasterdataApplyRegistry _registry;
    std::unique_ptr<AppDatabase> _database;
    std::unique_ptr<RuntimeMasterdataDistributionService> _distribution;
    std::unique_ptr<ArticleManagementService> _service;
};

} // namespace venquil::bench
