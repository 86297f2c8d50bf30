#pragma once

// Qt's own Dutch texts: the standard buttons of its dialogs ("Openen", "Annuleren") and the labels of the
// file dialog read Dutch only when Qt's translation is loaded into the application.

namespace venquil::app {

// Loads Qt's Dutch translation (qtbase, qtdeclarative and the other modules) from Qt's translations folder
// into the running application, once. false when it is not installed or there is no application yet.
bool installQtDutchTranslations();

} // namespace venquil::app
