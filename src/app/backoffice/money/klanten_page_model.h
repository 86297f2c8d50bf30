#pragma once

// View model of the back-office page "Klanten": the customer list of the location and the editor of the
// chosen or a new customer (names, address, contact, note, allergens, the account values), with save and
// a confirmed delete. The editor is rebuilt for every choice; answers for an editor that has gone change
// nothing. The busy flag is set before the first wait, so a double tap saves once.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "core/domain/sales/customer_entry.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace venquil {

class PosShellSession;
class VenquilBackofficeContext;
class VenquilCustomerAdminService;

class KlantenPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY changed)
    Q_PROPERTY(bool magBewerken READ magBewerken NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString listError READ listError NOTIFY changed)
    // {id, title, subtitle, selected}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool detailOpen READ detailOpen NOTIFY changed)
    Q_PROPERTY(bool editorShown READ editorShown NOTIFY changed)
    Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
    Q_PROPERTY(quint64 editorGeneration READ editorGeneration NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(bool editable READ editable NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The text fields by name: firstName, lastName, company, email, phone, street, houseNumber,
    // postalCode, city, note, allergens (the free note), invoiceEmail, paymentTermDays, creditLimit.
    Q_PROPERTY(QVariantMap fields READ fields NOTIFY changed)
    Q_PROPERTY(QStringList allergenCodes READ allergenCodes WRITE setAllergenCodes NOTIFY changed)
    Q_PROPERTY(bool allowAccountSales READ allowAccountSales WRITE setAllowAccountSales NOTIFY changed)
    Q_PROPERTY(bool confirmDeleteOpen READ confirmDeleteOpen NOTIFY changed)
    Q_PROPERTY(QString confirmDeleteText READ confirmDeleteText NOTIFY changed)

public:
    explicit KlantenPageModel(QObject* parent = nullptr);

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    void setSession(PosShellSession* session);

    bool magBewerken() const;
    bool loading() const { return _loading; }
    QString listError() const { return _listError; }
    QVariantList rows() const;
    bool detailOpen() const { return _nieuw || _selectedId.has_value(); }
    bool editorShown() const { return _nieuw || _editing.has_value(); }
    bool isNew() const { return _nieuw; }
    quint64 editorGeneration() const { return _editor; }
    QString heading() const;
    bool editable() const { return magBewerken() && !_busy && editorShown(); }
    bool busy() const { return _busy; }
    QVariantMap fields() const { return _fields; }
    QStringList allergenCodes() const { return _codes; }
    void setAllergenCodes(const QStringList& codes);
    bool allowAccountSales() const { return _allowAccountSales; }
    void setAllowAccountSales(bool allow);
    bool confirmDeleteOpen() const { return _confirmDelete; }
    QString confirmDeleteText() const;
    const std::vector<CustomerEntry>& customers() const { return _customers; }

    Q_INVOKABLE void setField(const QString& name, const QString& value);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void newCustomer();
    Q_INVOKABLE void select(const QString& customerId);
    // The narrow layout's back button and the editor's "Annuleren".
    Q_INVOKABLE void back();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void save();
    Q_INVOKABLE void askDelete();
    Q_INVOKABLE void answerDelete(bool confirmed);

    QCoro::Task<void> reloadTask();
    QCoro::Task<void> saveTask();
    QCoro::Task<void> deleteTask();

Q_SIGNALS:
    void changed();
    void snack(const QString& text, int durationMs, const QString& kind);

private:
    VenquilCustomerAdminService* service() const;
    // Fills the editor from `_editing` (or empty for a new customer) and starts a new editor generation.
    void resetEditor();
    std::optional<QString> fieldValue(const QString& name) const;
    void showSnack(const QString& text, const QString& kind = QStringLiteral("default"));

    QPointer<VenquilBackofficeContext> _context;
    QPointer<PosShellSession> _session;
    bool _loading = false;
    QString _listError;
    bool _loaded = false;
    std::vector<CustomerEntry> _customers;
    quint64 _listGeneration = 0;
    std::optional<QString> _selectedId;
    bool _nieuw = false;
    std::optional<CustomerEntry> _editing; // the selected customer as loaded
    quint64 _editor = 0;
    QVariantMap _fields;
    QStringList _codes;
    bool _allowAccountSales = false;
    bool _busy = false;
    bool _confirmDelete = false;
};

} // namespace venquil
