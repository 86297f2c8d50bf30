#pragma once

// The texts of the plain shell page that stands in for the sales screen: business, location, register
// number and how many operators and products the register has.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

class AppDatabase;

// Counts read from the database: active local users of the tenant, active products of the tenant at the
// location (or at no location).
struct ShellPlaceholderCounts {
    int operators = 0;
    int products = 0;
    bool operator==(const ShellPlaceholderCounts&) const = default;
};

// Inside a database job.
ShellPlaceholderCounts readShellPlaceholderCounts(AppDatabase& database, const QString& tenantId,
                                                  const QString& locationId);

class ShellPlaceholderViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the boot")

    Q_PROPERTY(QString title READ title CONSTANT)                     // "Venquil V2"
    Q_PROPERTY(QString businessName READ businessName NOTIFY changed) // "" when unknown
    Q_PROPERTY(QString locationName READ locationName NOTIFY changed) // "" when unknown
    Q_PROPERTY(int registerNumber READ registerNumber NOTIFY changed) // 0 when unknown
    Q_PROPERTY(QString registerText READ registerText NOTIFY changed) // "Kassa 2", "" when unknown
    Q_PROPERTY(int operatorCount READ operatorCount NOTIFY changed)
    Q_PROPERTY(int productCount READ productCount NOTIFY changed)
    Q_PROPERTY(QString operatorsText READ operatorsText NOTIFY changed) // "1 medewerker", "3 medewerkers"
    Q_PROPERTY(QString productsText READ productsText NOTIFY changed)   // "1 artikel", "20 artikelen"
    Q_PROPERTY(bool loading READ loading NOTIFY changed)                // counts not read yet
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)         // reading the counts failed
    Q_PROPERTY(QString noticeText READ noticeText CONSTANT)

public:
    ShellPlaceholderViewModel(AppDatabase& database, QString tenantId, QString locationId,
                              std::optional<int> registerNumber, QObject* parent = nullptr);

    static QString title();
    static QString noticeText();
    static QString registerTextFor(int registerNumber);
    static QString operatorsTextFor(int count);
    static QString productsTextFor(int count);

    QString businessName() const { return _businessName; }
    QString locationName() const { return _locationName; }
    int registerNumber() const { return _registerNumber; }
    QString registerText() const { return registerTextFor(_registerNumber); }
    int operatorCount() const { return _counts.operators; }
    int productCount() const { return _counts.products; }
    QString operatorsText() const { return operatorsTextFor(_counts.operators); }
    QString productsText() const { return productsTextFor(_counts.products); }
    bool loading() const { return _loading; }
    QString errorText() const { return _errorText; }

    // The names the boot publishes (they may arrive later from the portal).
    void setNames(const QString& businessName, const QString& locationName);

    // Reads the counts again.
    Q_INVOKABLE void refresh();
    QCoro::Task<void> load();

Q_SIGNALS:
    void changed();

private:
    AppDatabase& _database;
    QString _tenantId;
    QString _locationId;
    QString _businessName;
    QString _locationName;
    int _registerNumber = 0;
    ShellPlaceholderCounts _counts;
    bool _loading = true;
    QString _errorText;
};

} // namespace venquil
