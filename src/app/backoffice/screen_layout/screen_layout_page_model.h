#pragma once

// The screen layout target of the back office: it opens article management on the tab that fits the way
// the register builds its sales screen, following the product screen category mode.

#include "core/settings/venquil_settings_enums.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class VenquilBackofficeContext;

// "groepen" for revenue groups (`omzetgroepen`), "schermkoppeling" for every other mode.
QString screenLayoutInitialArticleTab(VenquilPosProductScreenCategoryMode mode);

class ScreenLayoutPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(QObject* context READ contextObject WRITE setContextObject NOTIFY changed)
    // The article management tab the page opens on.
    Q_PROPERTY(QString initialTab READ initialTab NOTIFY changed)

public:
    explicit ScreenLayoutPageModel(QObject* parent = nullptr) : QObject(parent) {}

    QObject* contextObject() const;
    void setContextObject(QObject* context);
    QString initialTab() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<VenquilBackofficeContext> _context;
    QMetaObject::Connection _watch;
};

} // namespace venquil
