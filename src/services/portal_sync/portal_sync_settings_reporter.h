#pragma once

// The settings' portal reports carried out by the portal sync: every call starts the matching settings
// push of the service without waiting for it. A service that is gone makes every call do nothing.

#include "services/portal_sync/portal_sync_service.h"
#include "services/settings/settings_ports.h"

#include <QPointer>

namespace venquil {

class PortalSyncSettingsReporter final : public SettingsPortalReporter {
public:
    explicit PortalSyncSettingsReporter(PortalSyncService& portal) : _portal(&portal) {}

    void updatePresentationModes(VenquilPosProductScreenCategoryMode categoryMode, int dagStartUur,
                                 const QString& locationId,
                                 VenquilPosProductTileVisualMode tileVisualMode) override;
    void updateWerkbonToonPrijzen(int dagStartUur, const QString& locationId, bool value) override;
    void updateOrderTicketStyle(int dagStartUur, const QString& locationId,
                                const std::optional<QString>& articleStyle,
                                const std::optional<QString>& highlightStyle) override;
    void updateKpTopMarginLines(int dagStartUur, int lines, const QString& locationId) override;
    void updatePrinterRoutingMode(int dagStartUur, const QString& locationId, const QString& mode) override;
    void pushPosPresentationSettings(const PosPresentationPush& values, int dagStartUur) override;

private:
    QPointer<PortalSyncService> _portal;
};

} // namespace venquil
