/*
 * Applies the customer, invoice and payment events of other registers to the main register's
 * database, and lists the stored invoices as JSON. verwerk routes an event to its handler, which
 * writes the rows and collects follow-up actions in a Pakket; the packet is queued under the mutex
 * and nawerk runs it later. verwerpNawerk marks what is queued as doubtful, and the next verwerk
 * keeps a doubtful packet only if its rows turn out to be stored. Events may arrive twice or out
 * of order, so each handler first checks what is already there.
 */
#include "core/use_cases/invoices/klant_factuur_op_hoofdkassa.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/money/invoice_entries.h"
#include "core/json/qt_json.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/use_cases/invoices/factuur_maps.h"
#include "core/use_cases/invoices/spiegel_facturen.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace venquil {

namespace klant_factuur_op_hoofdkassa_detail {

// The integer under `key`; `fallback` when absent or null. Another type fails the event.
qint64 integerOfKlant(const Json& map, std::string_view key, qint64 fallback) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return fallback;
    // A missing "version" gives the fallback, but the text "3" or the number 3.5 throws, so a
    // malformed value is not quietly taken for a default.
    if (!it->is_number_integer())
        throw std::invalid_argument("customer object key \"" + std::string(key) + "\" is not an integer");
    return it->get<qint64>();
}

bool isTextMember(const Json& map, std::string_view key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_string();
}

// The customer snapshot as the main register stores it: its tenant, and its location only for a customer
// that came with one (a customer without location belongs to every location of the tenant).
Json klantOnder(const Json& map, const QString& locationId, const QString& tenantId) {
    Json snapshot = map;
    snapshot["tenantId"] = tenantId;
    const auto location = map.find("locationId");
    // A null or absent location is kept as it came; filling in this register's location would tie
    // a tenant-wide customer to one shop.
    if (location != map.end() && !location->is_null())
        snapshot["locationId"] = locationId;
    return snapshot;
}

bool paymentCommandStored(AppDatabase& database, const QString& commandId) {
    return database.connection()
        .queryScalar<qint64>("SELECT 1 FROM \"invoice_payments\" WHERE \"command_id\" = ? LIMIT 1", commandId)
        .has_value();
}

} // namespace klant_factuur_op_hoofdkassa_detail

using namespace klant_factuur_op_hoofdkassa_detail;

// Tenant and location are functions called at each use, so an event is stored under the values
// that hold at that moment. The members of nawerk may be empty; each is tested before it is queued
// or called.
KlantFactuurOpHoofdkassa::KlantFactuurOpHoofdkassa(AppDatabase& database, std::function<QString()> tenantId,
                                                   std::function<QString()> locationId, Nawerk nawerk,
                                                   const Clock& clock, IdSource& ids)
    : _database(database), _tenantId(std::move(tenantId)), _locationId(std::move(locationId)),
      _nawerk(std::move(nawerk)), _clock(clock), _ids(ids) {}

bool KlantFactuurOpHoofdkassa::verwerk(const QString& deviceId, const QString& eventType,
                                       const Json& payload) {
    // Doubtful packets are settled before this event writes anything. Later, this event's own rows
    // could make a rolled-back packet for the same customer or invoice look stored.
    ruimMisluktNawerkOp();
    // This event's follow-up joins the queue only when the event was applied without an error.
    Pakket pakket;
    bool applied = false;
    if (eventType == KlantFactuurNaarHoofdkassa::kCustomerEvent())
        applied = klant(payload, pakket);
    else if (eventType == KlantFactuurNaarHoofdkassa::kInvoiceEvent())
        applied = factuur(payload, pakket);
    else if (eventType == KlantFactuurNaarHoofdkassa::kPaymentEvent())
        applied = ontvangst(payload, deviceId, pakket);
    if (applied && !pakket.acties.empty()) {
        std::lock_guard lock(_mutex);
        _wachtrij.push_back(std::move(pakket));
    }
    // False means an unknown event type or a payload that lacks what its handler needs. A repeat
    // of something already stored answers true, without a follow-up.
    return applied;
}

void KlantFactuurOpHoofdkassa::ruimMisluktNawerkOp() {
    // On the worker, between transactions: a queued entry whose rows are not stored belongs to a
    // transaction that was rolled back.
    std::vector<Pakket> queued;
    {
        std::lock_guard lock(_mutex);
        // The queue is taken out in one swap so that the database checks below run without holding
        // the mutex.
        queued.swap(_wachtrij);
    }
    if (queued.empty())
        return;
    std::vector<Pakket> kept;
    for (Pakket& pakket : queued) {
        if (pakket.vastgelegd && !pakket.vastgelegd(_database))
            continue;
        // The rows are there, so the doubt is lifted and the next nawerk may run this packet.
        pakket.nagaan = false;
        kept.push_back(std::move(pakket));
    }
    std::lock_guard lock(_mutex);
    // Packets queued during the checks go behind the older ones, which keeps the follow-ups in
    // order of arrival.
    kept.insert(kept.end(), std::make_move_iterator(_wachtrij.begin()),
                std::make_move_iterator(_wachtrij.end()));
    _wachtrij = std::move(kept);
}

void KlantFactuurOpHoofdkassa::nawerk() {
    std::vector<Pakket> due;
    {
        std::lock_guard lock(_mutex);
        std::vector<Pakket> held;
        // Doubtful packets stay queued for ruimMisluktNawerkOp to judge; the others leave the
        // queue before they run, so none runs twice.
        for (Pakket& pakket : _wachtrij)
            (pakket.nagaan ? held : due).push_back(std::move(pakket));
        _wachtrij = std::move(held);
    }
    for (const Pakket& pakket : due) {
        for (const auto& actie : pakket.acties) {
            // Runs outside the lock, so an action may itself reach this queue without a deadlock.
            // A failing action is logged and dropped, and the remaining ones still run.
            try {
                actie();
            } catch (const std::exception& error) {
                vlog(QStringLiteral("[klant_factuur] nawerk mislukt: %1")
                         .arg(QString::fromUtf8(error.what())));
            } catch (...) {
                vlog(QStringLiteral("[klant_factuur] nawerk mislukt"));
            }
        }
    }
}

void KlantFactuurOpHoofdkassa::verwerpNawerk() {
    std::lock_guard lock(_mutex);
    // Marks the whole queue, not just the last event: which packets belong to the failed
    // transaction is found out later from the stored rows.
    for (Pakket& pakket : _wachtrij)
        pakket.nagaan = true;
}

bool KlantFactuurOpHoofdkassa::klant(const Json& map, Pakket& pakket) {
    if (!map.is_object() || !isTextMember(map, "id") || !isTextMember(map, "createdAt"))
        return false;
    const QString id = map.at("id").get<QString>();
    const QString tenantId = _tenantId();
    CustomerRepository customers(_database);
    const std::optional<CustomerEntry> local = customers.findById(id);
    const qint64 incomingVersion = integerOfKlant(map, "version", 1);
    // An equal version counts as a repeat. With version 3 stored, an incoming 3 or 2 changes
    // nothing and an incoming 4 is applied.
    if (local && local->version >= incomingVersion)
        return true;

    Json snapshot = klantOnder(map, _locationId(), tenantId);
    const qint64 proposed = integerOfKlant(map, "recordNr", 0);
    // Example: a customer new here arrives at version 2 with number 12, which another customer of
    // the tenant holds, while the highest number is 40. It is stored with number 41 and version 3.
    const qint64 settled = vrijKlantnummer(proposed, id, tenantId);
    snapshot["recordNr"] = settled;
    // A number other than the proposed one makes the copy handed back outrank the proposing register's.
    if (settled != proposed)
        snapshot["version"] = incomingVersion + 1;
    snapshot["source"] = "local";
    customers.upsertFromSnapshot(snapshot);

    const std::optional<CustomerEntry> stored = customers.findById(id);
    if (stored) {
        if (_nawerk.klant)
            pakket.acties.push_back([action = _nawerk.klant, customer = *stored] { action(customer); });
        if (!pakket.vastgelegd) {
            // The version is compared, not just the id: after a rolled-back update the customer
            // may still exist in its older version. A test that is already set is left alone.
            pakket.vastgelegd = [id, version = stored->version](AppDatabase& d) {
                const std::optional<CustomerEntry> now = CustomerRepository(d).findById(id);
                return now && now->version == version;
            };
        }
    }
    return true;
}

// Picks the customer number in three steps: the proposed one if it is positive and no other
// customer of the tenant has it, else the number this customer already has here, else one above
// the tenant's highest. With no numbers yet that last step gives 1.
qint64 KlantFactuurOpHoofdkassa::vrijKlantnummer(qint64 voorgesteld, const QString& customerId,
                                                 const QString& tenantId) {
    sql::Connection& connection = _database.connection();
    if (voorgesteld > 0) {
        // The customer's own row is excluded, so an update that keeps its number does not clash
        // with itself.
        const bool taken = connection
                               .queryScalar<qint64>("SELECT 1 FROM \"customers\" WHERE \"tenant_id\" = ? AND "
                                                    "\"record_nr\" = ? AND \"id\" <> ? LIMIT 1",
                                                    tenantId, voorgesteld, customerId)
                               .has_value();
        if (!taken)
            return voorgesteld;
    }
    CustomerRepository customers(_database);
    if (const std::optional<CustomerEntry> own = customers.findById(customerId); own && own->recordNr > 0)
        return own->recordNr;
    return std::max<qint64>(customers.maxRecordNr(tenantId), 0) + 1;
}

bool KlantFactuurOpHoofdkassa::factuur(const Json& map, Pakket& pakket) {
    if (!map.is_object())
        return false;
    const auto invoiceMap = map.find("invoice");
    if (invoiceMap == map.end() || !invoiceMap->is_object())
        return false;
    const QString tenantId = _tenantId();
    std::optional<InvoiceEntry> invoice = factuurUitMap(*invoiceMap, _locationId(), tenantId);
    if (!invoice)
        return false;
    InvoiceRepository invoices(_database);
    // A repeated invoice event stops here, before its customer, lines and links, so nothing is
    // written twice and no follow-up is queued.
    if (invoices.findById(invoice->id))
        return true;

    if (const auto customer = map.find("customer"); customer != map.end() && customer->is_object())
        klant(*customer, pakket);

    // Payments that arrived before their invoice count for it.
    const InvoiceEntry settled = factuurMetOntvangsten(_database, *invoice);
    invoices.create(settled);

    if (const auto lines = map.find("lines"); lines != map.end() && lines->is_array()) {
        InvoiceLineRepository lineStore(_database);
        // One timestamp is passed for all lines of the invoice.
        const QDateTime now = _clock.nowUtc();
        for (const Json& lineMap : *lines) {
            if (const auto line = factuurregelUitMap(lineMap, settled.id, tenantId, now))
                lineStore.create(*line);
        }
    }
    std::optional<QString> firstSaleId;
    if (const auto saleIds = map.find("saleIds"); saleIds != map.end() && saleIds->is_array()) {
        InvoiceSalesRepository links(_database);
        for (const Json& saleId : *saleIds) {
            if (!saleId.is_string())
                continue;
            const QString sale = saleId.get<QString>();
            // Set before the link check, so the follow-up gets the first sale named in the event
            // even if that sale already hangs on another invoice.
            if (!firstSaleId)
                firstSaleId = sale;
            // A sale belongs to one invoice; a second link would fail the event for good.
            if (links.findBySaleId(sale)) {
                vlog(QStringLiteral("[klant_factuur] verkoop %1 hoort al bij een factuur").arg(sale));
                continue;
            }
            links.create(InvoiceSaleEntry{_ids.newId(), tenantId, settled.id, sale, settled.createdAt});
        }
    }

    if (_nawerk.factuur)
        pakket.acties.push_back(
            [action = _nawerk.factuur, id = settled.id, firstSaleId] { action(id, firstSaleId); });
    // The invoice is new, so it is stored exactly when this transaction committed.
    pakket.vastgelegd = [id = settled.id](AppDatabase& d) {
        return InvoiceRepository(d).findById(id).has_value();
    };
    return true;
}

bool KlantFactuurOpHoofdkassa::ontvangst(const Json& map, const QString& deviceId, Pakket& pakket) {
    const std::optional<InvoicePaymentEntry> payment =
        ontvangstUitMap(map, _locationId(), _tenantId(),
                        deviceId.isEmpty() ? std::nullopt : std::optional<QString>(deviceId), std::nullopt);
    if (!payment)
        return false;
    // Stored before the invoice is looked up. A repeat ends here, so its amount is not added to
    // the invoice a second time.
    if (!InvoicePaymentRepository(_database).create(*payment))
        return true; // this command's payment is stored already

    InvoiceRepository invoices(_database);
    // Without the invoice the payment just stays stored, and factuur counts it once the invoice
    // arrives. Otherwise it adds up: 1500 cents paid plus 500 received gives 2000, and the status
    // follows from that sum and the total.
    if (const std::optional<InvoiceEntry> invoice = invoices.findById(payment->invoiceId)) {
        const qint64 paid = invoice->paidCents + payment->amountCents;
        invoices.updatePaymentStatus(invoice->id, paid, factuurStatusNaBetaling(paid, invoice->totalCents),
                                     payment->receivedAt);
    }

    if (_nawerk.ontvangsten)
        pakket.acties.push_back(_nawerk.ontvangsten);
    pakket.vastgelegd = [commandId = payment->commandId](AppDatabase& d) {
        return paymentCommandStored(d, commandId);
    };
    return true;
}

std::vector<Json> KlantFactuurOpHoofdkassa::facturen(const std::optional<QString>& customerId,
                                                     bool alleenOpen, int limiet) {
    std::vector<Json> list;
    if (limiet <= 0)
        return list;
    // No customer, an empty id and one of only spaces all mean the same: invoices of every
    // customer.
    const QString customer = customerId ? customerId->trimmed() : QString();
    std::vector<QString> invoiceIds;
    {
        // The ids are collected first and the statement goes out of scope before the repositories
        // run their own queries. Invoices without a location are included, and the id settles ties
        // so that the order stays fixed.
        auto ids = _database.connection().prepareCached(
            "SELECT \"id\" FROM \"invoices\" WHERE \"tenant_id\" = ? AND \"deleted_at\" IS NULL "
            "AND (\"location_id\" = ? OR \"location_id\" IS NULL) "
            "AND (? = 0 OR \"customer_id\" = ?) "
            "AND (? = 0 OR \"status\" NOT IN ('paid', 'cancelled', 'draft')) "
            "ORDER BY \"invoice_date\" DESC, \"created_at\" DESC, \"id\" ASC LIMIT ?");
        // The values follow the question marks in order. A flag of 0 switches its filter off;
        // alleenOpen binds 1, which drops paid, cancelled and draft invoices.
        ids->bindAll(_tenantId(), _locationId(), qint64(customer.isEmpty() ? 0 : 1), customer,
                     qint64(alleenOpen ? 1 : 0), qint64(limiet));
        while (ids->step())
            invoiceIds.push_back(ids->readText(0));
    }

    InvoiceRepository invoices(_database);
    InvoiceLineRepository lines(_database);
    InvoicePaymentRepository payments(_database);
    InvoiceSalesRepository links(_database);
    for (const QString& id : invoiceIds) {
        const std::optional<InvoiceEntry> invoice = invoices.findById(id);
        if (!invoice)
            continue;
        Json object = factuurNaarMap(*invoice);
        Json lineList = Json::array();
        for (const InvoiceLineEntry& line : lines.listByInvoiceId(id))
            lineList.push_back(factuurregelNaarMap(line));
        Json paymentList = Json::array();
        for (const InvoicePaymentEntry& payment : payments.listByInvoice(id))
            paymentList.push_back(ontvangstNaarMap(payment));
        Json saleIds = Json::array();
        for (const InvoiceSaleEntry& link : links.listSalesForInvoice(id))
            saleIds.push_back(link.saleId);
        object["lines"] = std::move(lineList);
        object["payments"] = std::move(paymentList);
        object["saleIds"] = std::move(saleIds);
        list.push_back(std::move(object));
    }
    return list;
}

// The same lookup by which factuur recognises a repeated invoice event.
bool KlantFactuurOpHoofdkassa::factuurBekend(const QString& invoiceId) {
    return InvoiceRepository(_database).findById(invoiceId).has_value();
}

} // namespace venquil
