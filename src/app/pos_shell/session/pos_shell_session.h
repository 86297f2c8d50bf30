#pragma once

// The sales session of the running register: the one settings and sign-in holder, the price lists, the
// sign-in service and the sales session controller, built once over the dependency holder when the
// register enters its shell, plus the few shared values the sales screen writes for the rest of the
// program. The sales page reads everything it needs from here; it never builds services of its own.
// UI thread only.

#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/settings/venquil_settings_enums.h"
#include "core/settings/venquil_settings_sources.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace venquil {

class ArticleManagementController;
class DatabaseChangeNotifier;
class ArticleManagementService;
class PosPriceContextNotifier;
class PosPriceLevelsConfigNotifier;
class PosShellController;
class VenquilPosAuthService;
class VenquilSettingsProviders;
class VenquilSettingsMutationService;
class VenquilSupportOwnerAdminService;
class VenquilLocalPosUserAdminService;
class VenquilCustomerAdminService;
class VenquilInvoiceAdminService;
class VoorraadStanden;
class VoorraadTochVerkopen;
struct PosShellDependencies;

struct PosShellSessionOptions {
    // The price lists file; none: PosPriceLevelsConfigNotifier::defaultFilePath(); empty: memory only.
    std::optional<QString> priceListsFile;
    // Must outlive the session (null: the system clock and UUIDs).
    const Clock* clock = nullptr;
    IdSource* ids = nullptr;
    // Whether the controller's table operations go through the LAN runtime (its lock gate, the main
    // register's client and table sessions). Tests without a LAN runtime switch it off.
    bool wireLanReaders = true;
};

class PosShellSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool pendingFirstStartRestartPrompt READ pendingFirstStartRestartPrompt WRITE
                   setPendingFirstStartRestartPrompt NOTIFY pendingFirstStartRestartPromptChanged)

public:
    // `dependencies` must outlive the session.
    explicit PosShellSession(PosShellDependencies& dependencies, PosShellSessionOptions options = {},
                             QObject* parent = nullptr);
    ~PosShellSession() override;

    PosShellDependencies& dependencies() const { return _deps; }
    VenquilSettingsProviders& settings() const { return *_settings; }
    // The one way the settings page changes a setting.
    VenquilSettingsMutationService& settingsMutation() const { return *_settingsMutation; }
    PosPriceLevelsConfigNotifier& priceLevels() const { return *_priceLevels; }
    PosPriceContextNotifier& priceContext() const { return *_priceContext; }
    VenquilSupportOwnerAdminService& supportOwnerAdmin() const { return *_supportOwnerAdmin; }
    VenquilPosAuthService& auth() const { return *_auth; }
    // The users and roles of the back office, acting as the signed-in user.
    VenquilLocalPosUserAdminService& userAdmin() const { return *_userAdmin; }
    // The back office's customer file and invoices, with the signed-in user's rights.
    VenquilCustomerAdminService& customerAdmin() const { return *_customerAdmin; }
    VenquilInvoiceAdminService& invoiceAdmin() const { return *_invoiceAdmin; }
    PosShellController& controller() const { return *_controller; }
    // The article management page's service and state; the state outlives visits to the page and reloads
    // quietly after portal pulls of its sections. Its first load starts when the page first asks for it.
    ArticleManagementService& articleManagement() const { return *_articleManagement; }
    ArticleManagementController& articleManagementController() const { return *_articleController; }
    // The location's stock states (followed from the sales page on) and its sell-when-sold-out setting.
    VoorraadStanden& voorraadStanden() const { return *_voorraadStanden; }
    VoorraadTochVerkopen& voorraadTochVerkopen() const { return *_voorraadTochVerkopen; }
    const Clock& clock() const;
    IdSource& ids() const;

    // The boot's start values: the location's settings as stored, the theme, and whether the register was
    // set up for its location in this run (then the sales page offers the restart after the first download).
    void applyStartValues(const SystemLocationSettingsPatch& localSettings, VenquilThemeMode themeMode,
                          bool firstStart);

    // True when the register's set-up for its location was completed in this run before the sales page
    // opened; the sales page clears it when it shows its restart dialog.
    bool pendingFirstStartRestartPrompt() const { return _pendingFirstStartRestartPrompt; }
    void setPendingFirstStartRestartPrompt(bool pending);

Q_SIGNALS:
    void pendingFirstStartRestartPromptChanged();
    // The register's users or roles changed (a join, a change from the main register or the portal, an
    // edit here): the sign-in list reads them again.
    void localUsersChanged();
    // This register signed its operator out by itself; `text` says why (the sign-in screen shows it until
    // someone signs in).
    void signedOutWithReason(const QString& text);

public:
    // Why a signed-in user whose account was deactivated or removed from this register was signed out.
    static constexpr const char* kAfgemeldAccountNietActief =
        "U bent afgemeld: uw account is op deze kassa niet meer actief. Vraag een manager als dit niet "
        "klopt.";

private:
    // A signed-in user who is no longer an active user of this register (gone with a join, deactivated)
    // is signed out; the sales stay.
    QCoro::Task<void> endSessionOfRemovedUser();

    PosShellDependencies& _deps;
    PosShellSessionOptions _options;
    std::unique_ptr<VenquilSettingsProviders> _settings;
    std::unique_ptr<VenquilSettingsMutationService> _settingsMutation;
    std::unique_ptr<PosPriceLevelsConfigNotifier> _priceLevels;
    std::unique_ptr<PosPriceContextNotifier> _priceContext;
    std::unique_ptr<VenquilSupportOwnerAdminService> _supportOwnerAdmin;
    std::unique_ptr<VenquilLocalPosUserAdminService> _userAdmin;
    std::unique_ptr<VenquilCustomerAdminService> _customerAdmin;
    std::unique_ptr<VenquilInvoiceAdminService> _invoiceAdmin;
    std::unique_ptr<ArticleManagementService> _articleManagement;
    std::unique_ptr<ArticleManagementController> _articleController;
    std::unique_ptr<VenquilPosAuthService> _auth;
    std::unique_ptr<PosShellController> _controller;
    std::unique_ptr<VoorraadTochVerkopen> _voorraadTochVerkopen;
    std::unique_ptr<VoorraadStanden> _voorraadStanden;
    bool _pendingFirstStartRestartPrompt = false;
    std::unique_ptr<DatabaseChangeNotifier> _userChanges;
};

} // namespace venquil
