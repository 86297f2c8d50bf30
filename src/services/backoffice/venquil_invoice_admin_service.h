#pragma once

// The back office's invoices: the location's invoice list with the customers' names, one invoice with its
// lines and payments, payments received on an invoice (through RegisterInvoicePaymentCommand) and mail
// requests. On an extra register the main register holds the invoices: the list is refreshed from it
// first, mail goes through it and payments booked here are reported to it. On other registers the local
// store is the source and payments and mail go to the cloud portal when one is configured. Every
// operation on data needs the settings permission of the signed-in user; without it lists are empty, a
// payment is refused, mail answers false and nothing is written or sent. Runs on the event loop; the
// service must outlive the tasks it returns.

#include "core/commands/command_result.h"
#include "core/domain/money/invoice_entries.h"
#include "core/domain/money/invoice_payment_math.h"
#include "core/domain/sales/customer_entry.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/runtime/owner_guard.h"
#include "services/backoffice/backoffice_access.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class SatelliteIdTranslation;

// One row of the invoice list.
struct FactuurRegel {
    InvoiceEntry factuur;
    QString klantNaam;

    // Total minus paid, never below 0.
    qint64 openCents() const;
    // The invoice takes payments, something is open and the due date lies before `now`.
    bool isVervallen(const QDateTime& now) const;
    bool operator==(const FactuurRegel&) const = default;
};

// The list rows of `invoices` in their order, each with its customer's display name ("Onbekende klant"
// when the customer is not found). `findCustomer` is asked once per customer id.
std::vector<FactuurRegel>
factuurRegelsVoor(const std::vector<InvoiceEntry>& invoices,
                  const std::function<std::optional<CustomerEntry>(const QString& customerId)>& findCustomer);

class VenquilInvoiceAdminService {
public:
    static const QString& kDeniedFamily() {
        static const QString value = QStringLiteral("invoice");
        return value;
    }
    static const QString& kOnbekendeKlant() {
        static const QString value = QStringLiteral("Onbekende klant");
        return value;
    }

    // `fiscalTranslation` and `drawerIds` are what the payment command books the fiscal entry and the
    // drawer movement under (none and empty on registers that do not translate ids).
    VenquilInvoiceAdminService(AppDatabase& database, BackofficeServiceContext context,
                               const SatelliteIdTranslation* fiscalTranslation = nullptr,
                               EquivalentIds drawerIds = {})
        : _database(database), _context(std::move(context)), _fiscalTranslation(fiscalTranslation),
          _drawerIds(std::move(drawerIds)) {}

    // True when the last listing could not refresh the local copy from the main register.
    bool hoofdkassaWeg() const { return _hoofdkassaWeg; }

    // Refreshes the local copy from the main register (extra register), then lists the location's
    // invoices, newest invoice date first, at most 200; `alleenOpen` leaves out paid, cancelled and drafts.
    QCoro::Task<std::vector<FactuurRegel>> listFacturen(bool alleenOpen);
    QCoro::Task<std::optional<InvoiceEntry>> factuur(QString invoiceId);
    QCoro::Task<std::vector<InvoiceLineEntry>> regels(QString invoiceId);
    // Oldest received first.
    QCoro::Task<std::vector<InvoicePaymentEntry>> ontvangsten(QString invoiceId);

    // Whether mail can be asked for at all: a main-register route or a portal client exists.
    bool kanMailen() const { return static_cast<bool>(_context.hoofdkassaRoute) || _context.portal; }
    QCoro::Task<bool> mailFactuur(QString invoiceId);
    QCoro::Task<bool> mailHerinnering(QString invoiceId);

    // Books a payment received on the invoice and passes it on after the commit. Succeeds with the
    // command id; refusals are those of the payment command.
    QCoro::Task<CommandResult<QString>> boekOntvangst(qint64 amountCents, FactuurBetaalwijze betaalwijze,
                                                      bool kasbeheerAan, QString invoiceId);

    // The payment method a payment received this way is stored with.
    QCoro::Task<std::optional<QString>> betaalwijzeIdVoor(FactuurBetaalwijze betaalwijze);

private:
    bool mayManage() const;
    QCoro::Task<bool> spiegelVanHoofdkassa(bool alleenOpen);
    QCoro::Task<bool> mail(QString invoiceId, bool herinnering);
    QCoro::Task<void> meldAanHoofdkassa(QString invoiceId, QString commandId);
    QCoro::Task<void> duwNaarCloud();

    AppDatabase& _database;
    BackofficeServiceContext _context;
    const SatelliteIdTranslation* _fiscalTranslation;
    EquivalentIds _drawerIds;
    bool _hoofdkassaWeg = false;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
