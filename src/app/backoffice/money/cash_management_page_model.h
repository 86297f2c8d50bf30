#pragma once

// View model of the back-office page "Kas & lade": the drawer snapshot of the location (expected balance,
// balances per payment method, the latest movements), the opening float and the four manual movements.
// A movement asks its amount and, where the table wants one, its note: the model says which dialog it
// wants (amountWanted / noteWanted), the screen opens it and hands the answer back. Commands are sent only
// while the model lives; answers after it went change nothing. A busy flag keeps a double tap from booking
// twice.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "core/domain/money/cash_drawer_ledger_models.h"
#include "core/domain/money/cash_drawer_management_view.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

class PosShellSession;
class VenquilBackofficeContext;

class CashManagementPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY changed)
    Q_PROPERTY(bool moduleEnabled READ moduleEnabled NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY changed)
    Q_PROPERTY(QString expectedBalanceText READ expectedBalanceText NOTIFY changed)
    // "Sessie gestart: ..." or empty.
    Q_PROPERTY(QString sessionStartText READ sessionStartText NOTIFY changed)
    // {label, amount}
    Q_PROPERTY(QVariantList balances READ balances NOTIFY changed)
    Q_PROPERTY(bool showOpeningCard READ showOpeningCard NOTIFY changed)
    Q_PROPERTY(QString openingCardText READ openingCardText NOTIFY changed)
    Q_PROPERTY(bool movementsEnabled READ movementsEnabled NOTIFY changed)
    // {id, title, subtitle, amount}
    Q_PROPERTY(QVariantList movements READ movements NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    // What a button books.
    enum class Action { openingFloat, paidIn, paidOut, electronicIn, safeDrop };

    explicit CashManagementPageModel(QObject* parent = nullptr);

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    // The register's session without a context (tests); snacks then only go out as `snack`.
    void setSession(PosShellSession* session);

    bool moduleEnabled() const;
    bool loading() const { return _loading; }
    QString loadError() const { return _loadError; }
    bool hasSnapshot() const { return _snapshot.has_value(); }
    QString expectedBalanceText() const;
    QString sessionStartText() const;
    QVariantList balances() const;
    bool showOpeningCard() const;
    QString openingCardText() const;
    bool movementsEnabled() const { return _snapshot && _snapshot->hasOpenSession; }
    QVariantList movements() const;
    bool busy() const { return _busy; }

    Q_INVOKABLE void reload();
    // "openingFloat", "paidIn", "paidOut", "electronicIn", "safeDrop": starts the dialogs of that button.
    Q_INVOKABLE void begin(const QString& action);
    // The price dialog's answer: cents, or an invalid value when cancelled.
    Q_INVOKABLE void amountAnswered(const QVariant& cents);
    // The text dialog's answer: the text, or an invalid value when cancelled.
    Q_INVOKABLE void noteAnswered(const QVariant& text);

    QCoro::Task<void> reloadTask();
    // The command of the pending action; awaited by tests.
    QCoro::Task<void> dispatchTask(Action action, qint64 cents, std::optional<QString> note);

Q_SIGNALS:
    void changed();
    // Open the price dialog with this confirm label; zero allowed or not.
    void amountWanted(const QString& confirmLabel, bool allowZero);
    // Open the text dialog with this hint and the confirm label "Opslaan".
    void noteWanted(const QString& hint);
    // A message for the page's notice: text, duration in ms, kind ("default", "error").
    void snack(const QString& text, int durationMs, const QString& kind);

private:
    void showSnack(const QString& text, const QString& kind = QStringLiteral("default"));
    void resetPending();

    QPointer<VenquilBackofficeContext> _context;
    QPointer<PosShellSession> _session;
    QMetaObject::Connection _settingsConnection;
    std::optional<CashDrawerManagementSnapshot> _snapshot;
    bool _loading = false;
    QString _loadError;
    bool _busy = false;
    quint64 _loadGeneration = 0;

    // The dialogs under way.
    std::optional<Action> _pending;
    qint64 _pendingCents = 0;
    bool _waitingForNote = false;
};

} // namespace venquil
