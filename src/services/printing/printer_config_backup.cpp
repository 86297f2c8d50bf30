#include "services/printing/printer_config_backup.h"
#include "core/runtime/owner_guard.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/json/qt_json.h"
#include "services/customer_api/customer_api_client.h"
#include "services/runtime/task_outcome.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace venquil {

QCoro::Task<void> CustomerApiPrinterConfigBackup::pushPrinterConfigBackup(QString extendedRoutingJson) {
    // An empty routing sends nothing: it would blank the portal's copy.
    if (extendedRoutingJson.isEmpty())
        co_return;
    Json body = Json::object();
    body["extendedRoutingJson"] = extendedRoutingJson;
    auto sending = asOutcome<std::exception>(_client.put(QString::fromLatin1(kPath), std::move(body)));
    const TaskOutcome<bool> sent = co_await guard(_lifetime, sending);
    if (!sent)
        vlog(QStringLiteral("[Printers] portal-back-up mislukt: ") + sent.errorMessage());
    else if (!sent.value())
        vlog(QStringLiteral("[Printers] portal-back-up niet aangenomen"));
    else
        vlog(QStringLiteral("[Printers] portal-back-up opgeslagen"));
}

} // namespace venquil
