#pragma once

// The customer picker of the sales page ("Klant koppelen"): lists the customers the location may use,
// filters them with the search text, links the tapped customer to the active order, unlinks the linked
// one, and opens the editor for one customer (reloading the list afterwards). A link or unlink closes the
// picker once the controller's operation ended; it reports its outcome itself.

#include "app/sales/page/pos_side_dialog_hooks.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace venquil {

class PosTextController;

class PosCustomerPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString searchLabel READ searchLabel CONSTANT)
    // The search text, edited through its form field.
    Q_PROPERTY(QObject* searchInput READ searchInputObject CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // One map per shown customer: key, id, title, subtitle, active, accountSales.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // Empty while rows show or while loading.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool showClear READ showClear CONSTANT)

public:
    explicit PosCustomerPickerModel(PosCustomerPickerRequest request, QObject* parent = nullptr);
    // Emits closed when it was still open.
    ~PosCustomerPickerModel() override;

    static QString title() { return QStringLiteral("Klant koppelen"); }
    static QString searchLabel() { return QStringLiteral("Zoek klant (naam, bedrijf, plaats, nr)"); }
    QObject* searchInputObject() const;
    PosTextController& searchInput() const { return *_search; }
    bool loading() const { return _loading; }
    bool busy() const { return _busy; }
    QVariantList rows() const;
    QString emptyText() const;
    bool showClear() const { return _request.activeCustomerId.has_value(); }
    std::vector<CustomerEntry> filtered() const;
    bool isClosed() const { return _closed; }

    Q_INVOKABLE void select(const QString& customerId);
    Q_INVOKABLE void clearCustomer();
    Q_INVOKABLE void edit(const QString& customerId);
    // "Sluiten" or a tap beside the picker.
    Q_INVOKABLE void close();

    QCoro::Task<void> _load();

Q_SIGNALS:
    void changed();
    void closed();

private:
    QCoro::Task<void> _select(QString customerId);
    QCoro::Task<void> _clear();
    QCoro::Task<void> _edit(CustomerEntry customer);

    PosCustomerPickerRequest _request;
    PosTextController* _search = nullptr;
    std::vector<CustomerEntry> _customers;
    bool _loading = true;
    bool _busy = false;
    bool _closed = false;
};

} // namespace venquil
