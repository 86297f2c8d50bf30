#pragma once

// A cloud portal for the portal sync tests, on a FakeCustomerApi: it serves the pending exports and one
// export per section from JSON files (a copy of tests/support/portal_exports/ in a temporary folder, which a
// test may change), takes the acknowledgements and records every request. A section without a file gets
// no usable answer (503), as a portal that fails to produce it.

#include "support/fake_customer_api.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace venquil::testing {

class FakePortal {
public:
    static constexpr const char* kSyncPath = "/customer/v1/device/sync/";

    FakePortal();

    FakeCustomerApi& api() { return _api; }
    QString baseUrl() const { return _api.baseUrl(); }
    QString folder() const { return _dir.path(); }

    // The export of a section by its path name ("tax-rates"); `json` none removes the file.
    void setExport(const QString& pathName, const std::optional<QByteArray>& json);
    // The sections listed by pending-exports, in this order (duplicates kept).
    void setPendingExports(const QStringList& sections);
    // While down, pending-exports answers 503.
    void setDown(bool down) { _down = down; }
    // The status of every acknowledgement from now on (default 200).
    void setAckStatus(int status) { _ackStatus = status; }

    // The answer of every pending-imports request from now on (default "{}").
    void setPendingImportsAnswer(QByteArray json) { _pendingImportsAnswer = std::move(json); }
    // The sections the pending-imports answer asks the register to push (with no other field).
    void setPendingImports(const QStringList& sections);
    // The status of every pushed section from now on (default 404: a portal that takes no pushes).
    void setImportStatus(int status) { _importStatus = status; }
    // While set, pushes are taken but never answered (time-outs).
    void setImportHang(bool hang) { _importHang = hang; }
    // The pushed sections received (path name, e.g. "tax-rates", and body), in order.
    struct Import {
        QString pathName;
        QByteArray body;
        QMap<QString, QString> headers;
    };
    std::vector<Import> imports() const;

    // The path names of the exports requested, in order.
    QStringList fetchedExports() const;
    // The acknowledgements received (path name and body), in order.
    struct Ack {
        QString pathName;
        QByteArray body;
    };
    std::vector<Ack> acks() const;
    // Every request whose path ends in "pending-exports".
    int pendingExportsRequests() const;
    // The pending requests in the order received: "imports" or "exports" each.
    QStringList pendingKindsInOrder() const;

private:
    CannedResponse answer(const RecordedRequest& request);

    QTemporaryDir _dir;
    FakeCustomerApi _api;
    bool _down = false;
    int _ackStatus = 200;
    QByteArray _pendingImportsAnswer = QByteArrayLiteral("{}");
    int _importStatus = 404;
    bool _importHang = false;
};

} // namespace venquil::testing
