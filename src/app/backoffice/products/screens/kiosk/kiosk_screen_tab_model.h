#pragma once

// View model of the tab "Kiosk scherm": the kiosk categories of the location with the articles linked to
// the selected one, and the dialogs that create a category, set its image address and link an article.
// Keeps no state of its own: it shows the kiosk part of the article management state and changes it only
// through the controller. On a register that is not the master-data authority every change is refused
// with the authority text as the tab's notice, before anything is asked or written.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/screens/article_dialog_support.h"
#include "core/use_cases/article_management/article_management_rows.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>
#include <vector>

namespace venquil {

class ArticleManagementController;

inline constexpr const char* kKioskNoArticlesToLink = "Geen (actieve) artikelen beschikbaar om te koppelen.";
// How long a linked article's image may take before the broken-image glyph shows.
inline constexpr int kKioskImageTimeoutMs = 10000;

// The articles the link dialog offers: active, not yet linked to the category, in the page's order.
std::vector<std::pair<QString, QString>>
kioskLinkCandidates(const std::vector<AdminProductRow>& products,
                    const std::vector<AdminKioskLinkedProductRow>& linked);
// "3 artikel(en)".
QString kioskProductCountText(qint64 count);

class KioskScreenTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(QQuickItem* dialogHost READ dialogHost WRITE setDialogHost NOTIFY contextChanged)

    // [{id, name, countText, imageUrl, selected, canUp, canDown}] in stored order.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
    Q_PROPERTY(QString listEmptyText READ listEmptyText CONSTANT)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY changed)
    // The centred text of the panel; empty while it lists articles.
    Q_PROPERTY(QString panelText READ panelText NOTIFY changed)
    // [{id, productId, name, dimmed, priceText, imageSource, hasImageAddress, canUp, canDown}].
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(int imageTimeoutMs READ imageTimeoutMs CONSTANT)

public:
    explicit KioskScreenTabModel(QObject* parent = nullptr);

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    QQuickItem* dialogHost() const { return _host; }
    void setDialogHost(QQuickItem* host);

    QVariantList categories() const;
    QString listEmptyText() const;
    bool hasSelection() const;
    QString panelTitle() const;
    QString panelText() const;
    QVariantList lines() const;
    int imageTimeoutMs() const { return kKioskImageTimeoutMs; }

    // Started without waiting.
    Q_INVOKABLE void select(const QString& categoryId);
    // The page's primary action: a new category without a selection, else an article for it.
    Q_INVOKABLE void primary();
    Q_INVOKABLE void newCategory();
    Q_INVOKABLE void linkArticle();
    Q_INVOKABLE void editImage(const QString& categoryId);
    Q_INVOKABLE void moveCategory(const QString& categoryId, bool up);
    Q_INVOKABLE void deleteCategory(const QString& categoryId);
    Q_INVOKABLE void moveLine(const QString& linkId, bool up);
    Q_INVOKABLE void unlink(const QString& linkId);

    // The dialogs and the confirmed delete, awaitable.
    QCoro::Task<void> openNewCategoryDialog();
    QCoro::Task<void> openImageDialog(QString categoryId);
    QCoro::Task<void> openLinkDialog();
    QCoro::Task<void> confirmAndDelete(QString categoryId);

Q_SIGNALS:
    void contextChanged();
    void changed();

private:
    ArticleManagementController* controller() const;
    ArticleDialogEnvironment environment() const;
    // False (with the authority text as the tab's notice) on a register that is not the authority.
    bool mayChange() const;

    QPointer<VenquilBackofficeContext> _context;
    QPointer<QQuickItem> _host;
    QMetaObject::Connection _watching;
};

// "Nieuwe kiosk categorie": one name; "Opslaan" creates it and closes, whatever the outcome.
class KioskCategoryDialogModel : public ArticleDialogModel {
    Q_OBJECT

public:
    using ArticleDialogModel::ArticleDialogModel;
    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;
    Q_INVOKABLE void save();

private:
    QCoro::Task<void> saving();
    QString _name;
};

// "Afbeelding-URL categorie": the address, trimmed; empty removes it. Stored as typed.
class KioskImageDialogModel : public ArticleDialogModel {
    Q_OBJECT

public:
    KioskImageDialogModel(ArticleDialogEnvironment environment, QString categoryId, QString address,
                          QObject* parent = nullptr);
    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;
    Q_INVOKABLE void save();

private:
    QCoro::Task<void> saving();
    QString _categoryId;
    QString _address;
};

// "Artikel koppelen aan kiosk categorie": one of the candidates; "Koppelen" only with a choice.
class KioskLinkDialogModel : public ArticleDialogModel {
    Q_OBJECT

public:
    KioskLinkDialogModel(ArticleDialogEnvironment environment, QString categoryId,
                         std::vector<std::pair<QString, QString>> candidates, QObject* parent = nullptr);
    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;
    Q_INVOKABLE void save();

private:
    QCoro::Task<void> saving();
    QString _categoryId;
    std::vector<std::pair<QString, QString>> _candidates;
    QString _chosen;
};

} // namespace venquil
