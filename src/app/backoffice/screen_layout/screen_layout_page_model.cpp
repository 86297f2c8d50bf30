/*
 * Maps the register's product screen category mode to the article management tab to open on. The
 * tab is worked out at each read from the session's settings, so changed is the cue to read it
 * again.
 */
#include "app/backoffice/screen_layout/screen_layout_page_model.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "services/settings/venquil_settings_providers.h"

namespace venquil {

QString screenLayoutInitialArticleTab(VenquilPosProductScreenCategoryMode mode) {
    return mode == VenquilPosProductScreenCategoryMode::omzetgroepen ? QStringLiteral("groepen")
                                                                     : QStringLiteral("schermkoppeling");
}

QObject* ScreenLayoutPageModel::contextObject() const {
    return _context;
}

void ScreenLayoutPageModel::setContextObject(QObject* context) {
    auto* typed = qobject_cast<VenquilBackofficeContext*>(context);
    if (typed == _context)
        return;
    // Drops the link to the previous session's settings first; otherwise they would go on
    // triggering changed after the context is replaced.
    QObject::disconnect(_watch);
    _context = typed;
    if (_context && _context->session())
        _watch = connect(&_context->session()->settings(), &VenquilSettingsProviders::changed, this,
                         &ScreenLayoutPageModel::changed);
    Q_EMIT changed();
}

QString ScreenLayoutPageModel::initialTab() const {
    // Without a context or session the mode counts as omzetgroepen, so the tab is "groepen".
    const VenquilPosProductScreenCategoryMode mode =
        _context && _context->session() ? _context->session()->settings().posProductScreenCategoryMode()
                                        : VenquilPosProductScreenCategoryMode::omzetgroepen;
    return screenLayoutInitialArticleTab(mode);
}

} // namespace venquil
