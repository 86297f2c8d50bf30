#pragma once

// View model of the "Prijsniveaus" tab: one name field per price list of the location, editable on the
// master-data authority only; saving renames the lists, offers them to the portal and tells the outcome.

#include "app/backoffice/admin/venquil_backoffice_context.h"

#include <QCoroTask>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace venquil {

class VenquilBackofficeContext;

// The notice after a save: without a portal link "Prijsniveaus opgeslagen."; else by the portal's answer.
QString prijsniveausOpgeslagenMelding(bool hasPortal, bool accepted, bool renamesApplied);

class ArticlePriceLevelsTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY changed)
    Q_PROPERTY(bool editable READ editable NOTIFY changed)
    Q_PROPERTY(QString intro READ intro NOTIFY changed)
    // [{key, text}] in list order.
    Q_PROPERTY(QVariantList fields READ fields NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)

public:
    explicit ArticlePriceLevelsTabModel(QObject* parent = nullptr) : QObject(parent) {}

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    bool editable() const;
    QString intro() const;
    QVariantList fields() const;
    bool saving() const { return _saving; }

    Q_INVOKABLE void setName(const QString& key, const QString& text);
    Q_INVOKABLE void save() { saveNow(); }
    QCoro::Task<void> saveNow();

Q_SIGNALS:
    void changed();

private:
    // Adds a field for every list not seen yet, with its name at that moment.
    void adopt();
    void herlaad();

    QPointer<VenquilBackofficeContext> _context;
    std::vector<QMetaObject::Connection> _connections;
    std::vector<std::pair<QString, QString>> _texts; // key, field text
    bool _saving = false;
};

} // namespace venquil
