/*
 * Keeps the state of an invoice screen in three groups: the list, a Detail for the selected
 * invoice and a Pay for the payment dialog. QML reads them through getters and acts through void
 * invokables; the methods that wait return tasks that C++ callers can await. All properties share
 * one changed signal, so a single emission makes QML read its bindings again and no value needs a
 * signal of its own. List and detail have separate counters, so a new number for one leaves the
 * other as it was.
 */
#pragma once

// View model of the back-office page "Facturen": the location's invoices ("Open" or "Alle"), the detail of
// the selected invoice with its lines and payments, the payment dialog and the two mail requests. A new
// detail starts for every selection; answers for a detail or a dialog that has gone change nothing. The
// busy flag is set before the first wait, so a double tap books or sends once.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "core/domain/money/invoice_entries.h"
#include "core/domain/money/invoice_payment_math.h"
#include "services/backoffice/venquil_invoice_admin_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace venquil {

class PosShellSession;
class VenquilBackofficeContext;

// QML_ELEMENT lets QML create the object, which needs a constructor that works without arguments.
// The context is assigned afterwards, so getters can be read while context and session are still
// null.
class FacturenPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY changed)
    Q_PROPERTY(bool alleenOpen READ alleenOpen WRITE setAlleenOpen NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString listError READ listError NOTIFY changed)
    Q_PROPERTY(bool hoofdkassaWeg READ hoofdkassaWeg NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // {id, title, subtitle, amount, amountError, chip, chipError, selected}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)

    Q_PROPERTY(bool detailLoading READ detailLoading NOTIFY changed)
    Q_PROPERTY(QString detailMessage READ detailMessage NOTIFY changed)
    Q_PROPERTY(bool detailFound READ detailFound NOTIFY changed)
    Q_PROPERTY(QString detailHeading READ detailHeading NOTIFY changed)
    Q_PROPERTY(QString detailDates READ detailDates NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString paidText READ paidText NOTIFY changed)
    Q_PROPERTY(QString openText READ openText NOTIFY changed)
    Q_PROPERTY(bool openIsZero READ openIsZero NOTIFY changed)
    // {text, amount}
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QVariantList payments READ payments NOTIFY changed)
    Q_PROPERTY(bool showPay READ showPay NOTIFY changed)
    Q_PROPERTY(bool showReminder READ showReminder NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool kanMailen READ kanMailen NOTIFY changed)

    Q_PROPERTY(bool payOpen READ payOpen NOTIFY changed)
    Q_PROPERTY(QString payOpenText READ payOpenText NOTIFY changed)
    Q_PROPERTY(QString payAmountText READ payAmountText WRITE setPayAmountText NOTIFY changed)
    Q_PROPERTY(QString payRefusal READ payRefusal NOTIFY changed)
    // "contant", "pin", "bank"
    Q_PROPERTY(QString payMethod READ payMethod WRITE setPayMethod NOTIFY changed)
    Q_PROPERTY(QString payMethodHint READ payMethodHint NOTIFY changed)

public:
    explicit FacturenPageModel(QObject* parent = nullptr);

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    // Not a property, slot or invokable, so only C++ can call it; QML supplies the context.
    void setSession(PosShellSession* session);

    bool alleenOpen() const { return _alleenOpen; }
    void setAlleenOpen(bool alleenOpen);
    bool loading() const { return _loading; }
    QString listError() const { return _listError; }
    bool hoofdkassaWeg() const { return _hoofdkassaWeg; }
    QString emptyText() const;
    QVariantList rows() const;
    // Tells that an id is chosen, not that its invoice is there: during a load or after "Factuur
    // niet gevonden." this can be true while detailFound() is false.
    bool hasSelection() const { return _selectedId.has_value(); }

    bool detailLoading() const { return _detail.loading; }
    QString detailMessage() const { return _detail.message; }
    bool detailFound() const { return _detail.invoice.has_value(); }
    QString detailHeading() const;
    QString detailDates() const;
    QString totalText() const;
    QString paidText() const;
    QString openText() const;
    bool openIsZero() const { return openCents() == 0; }
    QVariantList lines() const;
    QVariantList payments() const;
    bool magBoeken() const;
    bool showPay() const;
    bool showReminder() const;
    bool busy() const { return _detail.busy; }
    bool kanMailen() const;

    bool payOpen() const { return _pay.open; }
    QString payOpenText() const;
    QString payAmountText() const { return _pay.amountText; }
    void setPayAmountText(const QString& text);
    QString payRefusal() const;
    QString payMethod() const;
    void setPayMethod(const QString& method);
    QString payMethodHint() const;

    Q_INVOKABLE void reload();
    Q_INVOKABLE void select(const QString& invoiceId);
    Q_INVOKABLE void back();
    Q_INVOKABLE void openPay();
    Q_INVOKABLE void cancelPay();
    Q_INVOKABLE void confirmPay();
    Q_INVOKABLE void mailInvoice();
    Q_INVOKABLE void mailReminder();

    QCoro::Task<void> reloadTask();
    QCoro::Task<void> loadDetailTask();
    // Both arguments are taken by value, so the coroutine frame holds its own copies and a dialog
    // that changes or closes during the wait can't alter them.
    QCoro::Task<void> payTask(qint64 cents, FactuurBetaalwijze method);
    QCoro::Task<void> mailTask(bool herinnering);

Q_SIGNALS:
    void changed();
    void snack(const QString& text, int durationMs, const QString& kind);

private:
    // One value holds all that belongs to the selected invoice, so assigning a fresh Detail clears
    // message, lines, payments and busy flag together and nothing of the previous invoice lingers.
    struct Detail {
        bool loading = false;
        QString message; // "Laden mislukt: ..." or "Factuur niet gevonden."
        // Empty when there is no invoice to show; loading and message tell why.
        std::optional<InvoiceEntry> invoice;
        std::vector<InvoiceLineEntry> lines;
        std::vector<InvoicePaymentEntry> payments;
        bool busy = false;
    };
    struct Pay {
        bool open = false;
        qint64 openCents = 0;
        // Kept as typed rather than as cents, so half-finished input such as "12," survives
        // between key strokes.
        QString amountText;
        FactuurBetaalwijze method = FactuurBetaalwijze::contant;
    };

    VenquilInvoiceAdminService* service() const;
    qint64 openCents() const;
    QDateTime now() const;
    void showSnack(const QString& text, const QString& kind = QStringLiteral("default"));

    // Neither object is owned. A QPointer turns null when its object is destroyed, so it has to be
    // tested again after a wait.
    QPointer<VenquilBackofficeContext> _context;
    QPointer<PosShellSession> _session;
    bool _alleenOpen = true;
    bool _loading = false;
    QString _listError;
    bool _hoofdkassaWeg = false;
    std::vector<FactuurRegel> _rows;
    quint64 _listGeneration = 0;
    // No value means nothing is selected, which keeps that state apart from an id that is an empty
    // text.
    std::optional<QString> _selectedId;
    quint64 _detailGeneration = 0;
    Detail _detail;
    Pay _pay;
};

} // namespace venquil
