#pragma once

// The two entry points the runner calls, one per window/engine.

#include <QStringList>

#include <memory>

class QQuickView;

namespace venquil {
class KlantendisplayChannel;
}

namespace venquil::app {

// Keeps what an entry point built alive (database, bootstrap, holder); destroy it after the view.
class AppInstance {
public:
    virtual ~AppInstance() = default;
};

// The register: adds the root certificates, opens the database (documents folder, or VENQUIL_DOCUMENTS_DIR),
// creates the print event streams and the bootstrap, and loads the boot view into `view` with the bootstrap
// as its initial property `bootstrap`.
std::unique_ptr<AppInstance> main(QQuickView& view, const QStringList& arguments,
                                  KlantendisplayChannel& channel);

// The customer display: adds the root certificates and loads the display page; no database.
std::unique_ptr<AppInstance> klantendisplayMain(QQuickView& view, const QStringList& arguments,
                                                KlantendisplayChannel& channel);

} // namespace venquil::app
