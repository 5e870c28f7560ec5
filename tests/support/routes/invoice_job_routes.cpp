// Invoices, offers, branches, bought devices, jobs and jobs to sign: their collections and the routes
// the generic collections do not answer (cancelling and paying invoices, the address look-up, resale
// and purchase numbers, picture uploads below a two-word kind, job lists with their filters).

#include <algorithm>
#include <cmath>

#include <QDateTime>

#include "support/route_helpers.h"
#include "support/test_backend.h"

namespace {

// Answers the program's calls for invoices, branches, purchases and jobs from collections held in
// a TestBackend. Each installer names the key field of its collections, hooks steps into the
// creation of records and adds routes for lists and special actions. List handlers filter the
// records and hand them to page, which cuts out the requested slice. The handlers that save an
// edited job or purchase first refuse foreign extra fields, then complete the body, and only then
// store it. Data is shared through the backend by collection name: an invoice looks up its
// customer, a job its shop fields, status records and receipt.
qint64 numberOr(const BackendRequest &request, const QString &first, const QString &second, qint64 fallback)
{
    // The first name wins when both are given. A value that is no number or is negative counts as
    // absent, so skip=-3 with offset=4 gives 4.
    for (const QString &key : {first, second}) {
        bool ok = false;
        const qint64 value = request.queryValue(key).toLongLong(&ok);
        if (ok && value >= 0)
            return value;
    }
    return fallback;
}

// The two overloads let page read a list of records and a list of pointers with the same
// expression. The pointer version needs a non-null pointer to a record that is still in place, so
// a handler must not change the collection between filtering and paging.
const Json &heldRecord(const Json &record)
{
    return record;
}

const Json &heldRecord(const Json *record)
{
    return *record;
}

// Records, or pointers to the stored records so that a filtered list of a large collection copies only
// the page it answers.
template <typename Records> BackendResponse page(const Records &records, const BackendRequest &request)
{
    const qint64 total = qint64(records.size());
    // Both values are cut to what is there, so the loop below cannot run past the end. With 10
    // records, skip=8 and take=5 give 8 and min(5, 2) = 2; skip=20 becomes 10 and leaves an empty
    // page. Without a take, everything after skip is answered.
    const qint64 skip = std::min(numberOr(request, QStringLiteral("skip"), QStringLiteral("offset"), 0), total);
    const qint64 take =
        std::min(numberOr(request, QStringLiteral("take"), QStringLiteral("count"), total), total - skip);
    Json entities = Json::array();
    for (qint64 i = skip; i < skip + take; ++i)
        entities.push_back(heldRecord(records[size_t(i)]));
    // The count is the length of the whole filtered list, not of the page: 10 in the example
    // above, although only two records are returned.
    return BackendResponse::json({{"entities", entities}, {"count", total}});
}

BackendResponse notFound()
{
    return BackendResponse::error(404, QStringLiteral("Record not found"));
}

// Purchases are numbered per year, as the real backend does.
void numberPurchase(TestBackend &backend, Json &device)
{
    // The highest number among all stored purchases, plus one. A record without a number counts as
    // 0, so the first purchase of an empty collection gets 1.
    qint64 highest = 0;
    for (const Json &existing : backend.records(QStringLiteral("bought-devices")))
        highest = std::max<qint64>(highest, existing.value("bought_device_number", Json(0)).get<qint64>());
    device["bought_device_number"] = highest + 1;
    // Replaces any date the client sent. purchaseNumber parses this same format and takes the year
    // from it, so the two must stay in step.
    device["created_at"] = toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    // Stored pictures get their ids; the owner's id is not known yet when the purchase is new.
    if (device.contains("device_images") && device["device_images"].is_array()) {
        // Only pictures without an id use up a number: if the second of three already has one, the
        // others become img-new-1 and img-new-2. Counting restarts with each purchase, so these
        // ids are unique only within one device.
        int next = 1;
        for (Json &image : device["device_images"]) {
            if (!image.contains("bought_device_image_id"))
                image["bought_device_image_id"] = "img-new-" + std::to_string(next++);
            if (!image.contains("bought_device_id"))
                image["bought_device_id"] = "";
        }
    }
}

// "17-25": the purchase number and the last two digits of the year of purchase.
QString purchaseNumber(const Json &device)
{
    // Read as UTC, like the date numberPurchase writes, so that a purchase around New Year does
    // not change its number with the local time zone.
    const QDateTime created =
        QDateTime::fromString(text(device.value("created_at", Json(""))), Qt::ISODateWithMs).toUTC();
    // The year 2025 loses its first two digits and gives 25. A record without a readable date has
    // the year 0, which leaves nothing after the dash, as in "17-".
    return text(device.value("bought_device_number", Json(nullptr))) + u'-' +
           QString::number(created.date().year()).mid(2);
}

// A created invoice as the real backend returns it: numbered, its sums computed from the lines (net
// lines on business invoices, gross ones otherwise, 19 % without a tax), the customer as a record,
// the paid amount from the payments.
void completeInvoice(TestBackend &backend, Json &invoice)
{
    // Numbering starts above 1000, so the first invoice is RE-1001. Only the part after the last
    // dash counts: "RE-1007" gives 1007, and a number ending in anything but digits gives 0 and
    // has no effect.
    qint64 highest = 1000;
    for (const Json &existing : backend.records(QStringLiteral("invoices"))) {
        const QString number = text(existing.value("invoice_number", Json("")));
        highest = std::max<qint64>(highest, number.section(u'-', -1).toLongLong());
    }
    // A number the client sent is kept. This must be settled before the positions are handled,
    // because each sold piece is stored with the invoice number.
    if (text(invoice.value("invoice_number", Json(""))).isEmpty())
        invoice["invoice_number"] = "RE-" + std::to_string(highest + 1);
    const bool b2b = invoice.value("b2b", false);
    // The pieces a line sells come back as the backend's join rows, and are sold from then on.
    if (invoice.contains("positions") && invoice["positions"].is_array()) {
        for (Json &position : invoice["positions"]) {
            Json rows = Json::array();
            for (Json piece : position.value("position_parts", Json::array())) {
                // A piece that already has the join-row shape is passed on as it is and not sold
                // again.
                if (piece.contains("individual_part")) {
                    rows.push_back(piece);
                    continue;
                }
                const QString id = text(piece.value("individual_part_id", Json("")));
                // Stays empty when the piece has no id or the sale finds no part. The piece as
                // sent then stands in for the stored part, marked as used, so the row has the same
                // shape either way.
                std::optional<Json> stored;
                if (!id.isEmpty())
                    stored = sellIndividualPart(backend, id, {{"invoice_number", invoice["invoice_number"]}});
                if (!stored) {
                    piece["used"] = true;
                    stored = piece;
                }
                rows.push_back({{"individual_part", *stored}});
            }
            // Written for each position, so one sent without pieces comes back with an empty list
            // rather than without the key.
            position["position_parts"] = rows;
        }
    }
    // Both sums come from one price per line, and the tax rate gives the other. On a business
    // invoice, 2 pieces at 50 net add 100 net and 119 gross at 19 %; otherwise one piece at 119
    // gross adds 119 gross and 100 net.
    double gross = 0;
    double net = 0;
    for (const Json &position : invoice.value("positions", Json::array())) {
        const Json tax = position.value("tax", Json(nullptr));
        // A missing or null tax, and a tax record without a rate, all count as 19 %.
        const double rate = tax.is_object() ? tax.value("tax_rate", 19.0) : 19.0;
        const double count = position.value("count", 0.0);
        if (b2b) {
            const double lineNet = count * position.value("price_b2b_net", 0.0);
            net += lineNet;
            gross += lineNet * (1 + rate / 100);
        } else {
            const double lineGross = count * position.value("price_b2c_gross", 0.0);
            gross += lineGross;
            net += lineGross / (1 + rate / 100);
        }
    }
    // Rounded to cents once, over the whole invoice. Three lines of 0.10 gross have a net sum of
    // about 0.252, so 0.25; rounding each line first would give 3 x 0.08 = 0.24.
    invoice["sum_gross"] = std::round(gross * 100) / 100;
    invoice["sum_net"] = std::round(net * 100) / 100;
    double claimed = 0;
    // This is a copy, so the ids given in the loop reach the invoice only through the assignment
    // after it. An invoice sent without payments gets an empty list and a paid amount of 0.
    Json payments = invoice.value("payments", Json::array());
    int next = 1;
    for (Json &payment : payments) {
        claimed += payment.value("amount", 0.0);
        if (!payment.contains("invoice_payment_id"))
            payment["invoice_payment_id"] = "pay-" + std::to_string(next++);
    }
    invoice["payments"] = payments;
    invoice["claimed"] = claimed;
    // A customer record in the request is kept. Otherwise it is looked up by number, and an
    // unknown number leaves the invoice without a customer, which later means that no mail is
    // recorded.
    const QString customerNumber = text(invoice.value("customer_number", Json(nullptr)));
    if (!customerNumber.isEmpty() && !invoice.contains("customer")) {
        if (const auto customer = backend.record(QStringLiteral("customers"), customerNumber))
            invoice["customer"] = *customer;
    }
}

// The mails the backend sends are kept in "sent-mails", one record each, so that a test sees what a
// customer got.
void mailInvoice(TestBackend &backend, const Json &invoice, const char *occasion)
{
    // A missing customer, a customer that is no record and an address that is missing, null or
    // empty all end here without an error. A test sees the difference only in "sent-mails".
    const Json customer = invoice.value("customer", Json(nullptr));
    const Json address = customer.is_object() ? customer.value("email", Json(nullptr)) : Json(nullptr);
    if (!address.is_string() || address.get<std::string>().empty())
        return;
    backend.seed(QStringLiteral("sent-mails"), Json{{"kind", "invoice"},
                                                    {"occasion", occasion},
                                                    {"invoice_number", invoice.value("invoice_number", Json(""))},
                                                    {"to", address}});
}

void installInvoiceRoutes(TestBackend &backend)
{
    CollectionConfig invoices = keyedBy("invoice_number");
    // Like the real backend, a newly created invoice is mailed to its customer when the customer has an
    // e-mail address.
    invoices.onCreate = [&backend](Json &invoice) {
        // The order matters: mailInvoice reads the customer and the invoice number that
        // completeInvoice fills in.
        completeInvoice(backend, invoice);
        mailInvoice(backend, invoice, "created");
    };
    backend.configureCollection(QStringLiteral("invoices"), invoices);

    // The job filter looks into the list of billed jobs.
    backend.route("GET", QStringLiteral("/invoices"), [&backend](const BackendRequest &request) {
        const QString jobNumber = request.queryValue(QStringLiteral("jobNumber"));
        const QString search = request.queryValue(QStringLiteral("all"));
        std::vector<const Json *> matching;
        for (const Json &invoice : backend.recordsInPlace(QStringLiteral("invoices"))) {
            const auto jobs = invoice.find("jobs");
            // Without a job number each invoice passes. With one, an invoice that has no list of
            // jobs is left out.
            const bool billsJob =
                jobNumber.isEmpty() || (jobs != invoice.end() && jobs->is_array() &&
                                        std::any_of(jobs->begin(), jobs->end(), [&](const Json &job) {
                                            return text(job.value("job_number", Json(nullptr))) == jobNumber;
                                        }));
            if (billsJob && mentions(invoice, search))
                matching.push_back(&invoice);
        }
        return page(matching, request);
    });

    backend.route("POST", QStringLiteral("/invoices/storno/:number"), [&backend](const BackendRequest &request) {
        // Only the status and the date of the cancellation are sent as changes; payments and sums
        // are not recomputed.
        const auto updated = backend.updateRecord(
            QStringLiteral("invoices"), request.params.value(QStringLiteral("number")),
            Json{{"status", "storno"}, {"storno_date", toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}});
        return updated ? BackendResponse::json(*updated) : notFound();
    });

    backend.route("POST", QStringLiteral("/invoices/add-payment/:number"), [&backend](const BackendRequest &request) {
        const QString number = request.params.value(QStringLiteral("number"));
        const auto invoice = backend.record(QStringLiteral("invoices"), number);
        if (!invoice)
            return notFound();
        Json payment = request.json();
        Json payments = invoice->value("payments", Json::array());
        // Ids follow the length of the list: with two payments stored, the new one becomes pay-3,
        // whatever id the client sent.
        payment["invoice_payment_id"] = "pay-" + std::to_string(payments.size() + 1);
        payments.push_back(payment);
        // The paid amount is added up again from the whole list instead of being raised by the new
        // payment, so it agrees with the list even when the stored amount did not.
        double claimed = 0;
        for (const Json &made : payments)
            claimed += made.value("amount", 0.0);
        Json changes{{"payments", payments}, {"claimed", claimed}};
        // The client decides when an invoice is paid; the amounts are not compared with the sum.
        if (request.queryValue(QStringLiteral("close")) == QStringLiteral("true"))
            changes["status"] = "paid";
        // The result is used without a check because the record was found at the start of this
        // handler. Without that check, an unknown number would dereference an empty optional.
        return BackendResponse::json(*backend.updateRecord(QStringLiteral("invoices"), number, changes));
    });

    backend.route("POST", QStringLiteral("/invoices/notification/:number"), [&backend](const BackendRequest &request) {
        const std::optional<Json> invoice =
            backend.record(QStringLiteral("invoices"), request.params.value(QStringLiteral("number")));
        if (!invoice)
            return notFound();
        // Reads the customer stored in the invoice, not the customer collection. The reply is the
        // same whether or not an address was there to record a mail for.
        mailInvoice(backend, *invoice, "notification");
        return BackendResponse::json({{"message", "Rechnung versendet"}});
    });

    backend.route("GET", QStringLiteral("/invoices/lexware-office"), [&backend](const BackendRequest &request) {
        // A collection of its own, so these entries do not appear in the ordinary invoice list.
        return page(backend.records(QStringLiteral("lexware-office-invoices")), request);
    });
}

void installOfferAndBranchRoutes(TestBackend &backend)
{
    // The key named here is the one by which an offer is found when it is updated under its id.
    backend.configureCollection(QStringLiteral("offers"), keyedBy("offer_id"));

    // Addresses the look-up knows are those of the branches it was given in "geocode-places".
    backend.route("POST", QStringLiteral("/branches/geocode"), [&backend](const BackendRequest &request) {
        const Json address = request.json();
        // The first place with the same city and postcode is answered; a street plays no part. A
        // field missing on both sides compares as null with null and counts as equal, so an
        // address without a postcode finds a place without one.
        for (const Json &place : backend.records(QStringLiteral("geocode-places"))) {
            if (place.value("city", Json()) == address.value("city", Json()) &&
                place.value("plz", Json()) == address.value("plz", Json()))
                return BackendResponse::json(place);
        }
        return BackendResponse::error(404, QStringLiteral("Address not found"));
    });
}

// Like the real backend, a job or purchase carries only extra fields of its own domain; a value of a
// field the shop defines for the other one is refused.
std::optional<QString> foreignExtraField(const TestBackend &backend, const Json &record, const char *listKey,
                                         const char *domain, const char *records)
{
    // The key must be checked first, because reading a missing key of a const record with [] is
    // undefined. A record without the list, such as an edit that leaves it alone, is accepted.
    if (!record.contains(listKey) || !record[listKey].is_array())
        return std::nullopt;
    for (const Json &value : record[listKey]) {
        const Json id = value.is_object() ? value.value("extra_field_id", Json()) : Json();
        for (const Json &shop : backend.records(QStringLiteral("shops"))) {
            for (const Json &field : shop.value("extra_fields", Json::array())) {
                // Refuses only an id that a shop defines for another domain; an id no shop knows
                // passes. If field "f7" has the domain "bought_device" and a job brings a value
                // for it, the message is "f7 is not an extra field of jobs". A field without a
                // domain is foreign to both.
                if (field.value("extra_field_id", Json()) == id && field.value("domain", Json()) != domain)
                    return text(id) + QStringLiteral(" is not an extra field of ") + QString::fromLatin1(records);
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> foreignJobField(const TestBackend &backend, const Json &job)
{
    // Used by the refuse hook of the collection, by the edit route and by the kiosk route, so all
    // three give the same message.
    return foreignExtraField(backend, job, "job_extra_fields", "job", "jobs");
}

std::optional<QString> foreignPurchaseField(const TestBackend &backend, const Json &device)
{
    return foreignExtraField(backend, device, "bought_device_extra_fields", "bought_device", "bought devices");
}

// Like the real backend, a stored purchase carries each extra-field value with the shop's field it
// belongs to; a value of a field the shop does not know is not kept.
void attachPurchaseExtraFields(TestBackend &backend, Json &device)
{
    if (!device.contains("bought_device_extra_fields") || !device["bought_device_extra_fields"].is_array())
        return;
    // The list is built anew from copies, since unknown values have to drop out. Jobs differ here:
    // attachExtraFields leaves such a value in the list.
    Json kept = Json::array();
    for (Json value : device["bought_device_extra_fields"]) {
        // A value that already brings its field is kept without looking at the shops. Otherwise
        // all shops are searched to the end, so if two define the same id, the later one wins.
        if (!value.contains("extra_field")) {
            for (const Json &shop : backend.records(QStringLiteral("shops")))
                for (const Json &field : shop.value("extra_fields", Json::array()))
                    if (field.value("extra_field_id", Json()) == value.value("extra_field_id", Json()))
                        value["extra_field"] = field;
        }
        if (value.contains("extra_field"))
            kept.push_back(value);
    }
    device["bought_device_extra_fields"] = kept;
}

void installBoughtDeviceRoutes(TestBackend &backend)
{
    CollectionConfig purchases = keyedBy("bought_device_id");
    purchases.onCreate = [&backend](Json &device) {
        numberPurchase(backend, device);
        attachPurchaseExtraFields(backend, device);
    };
    purchases.refuse = [&backend](const Json &device) {
        return foreignPurchaseField(backend, device);
    };
    backend.configureCollection(QStringLiteral("bought-devices"), purchases);

    // "available=false" lists the sold devices, otherwise the list holds the available ones.
    backend.route("GET", QStringLiteral("/bought-devices"), [&backend](const BackendRequest &request) {
        // Only the exact text "false" asks for sold devices; a missing parameter or any other
        // value lists the available ones.
        const bool sold = request.queryValue(QStringLiteral("available")) == QStringLiteral("false");
        const QString search = request.queryValue(QStringLiteral("all"));
        std::vector<const Json *> matching;
        for (const Json &device : backend.recordsInPlace(QStringLiteral("bought-devices"))) {
            // A null sale counts as not sold. The reactivate route relies on this, since it sets
            // the field to null instead of removing it.
            const bool isSold = device.contains("sold_device") && !device["sold_device"].is_null();
            if (isSold == sold && mentions(device, search))
                matching.push_back(&device);
        }
        return page(matching, request);
    });

    backend.route("PUT", QStringLiteral("/bought-devices/:id"), [&backend](const BackendRequest &request) {
        Json changes = request.json();
        // Has to come before the fields are attached and the record is stored, so that a refused
        // edit leaves the purchase as it was.
        if (const std::optional<QString> refused = foreignPurchaseField(backend, changes))
            return BackendResponse::error(400, *refused);
        attachPurchaseExtraFields(backend, changes);
        // The address decides which purchase is edited; an id in the body is dropped so that it
        // cannot replace the stored key.
        changes.erase("bought_device_id");
        // A sale gets an id made from the purchase: selling device "d4" gives "sale-d4". An id the
        // client sent is kept.
        if (changes.contains("sold_device") && changes["sold_device"].is_object() &&
            !changes["sold_device"].contains("sold_device_id"))
            changes["sold_device"]["sold_device_id"] =
                "sale-" + request.params.value(QStringLiteral("id")).toStdString();
        const auto updated =
            backend.updateRecord(QStringLiteral("bought-devices"), request.params.value(QStringLiteral("id")), changes);
        return updated ? BackendResponse::json(*updated) : notFound();
    });

    backend.route("POST", QStringLiteral("/bought-devices/reactivate/:id"), [&backend](const BackendRequest &request) {
        const auto updated = backend.updateRecord(
            QStringLiteral("bought-devices"), request.params.value(QStringLiteral("id")), {{"sold_device", nullptr}});
        return updated ? BackendResponse::json(*updated) : notFound();
    });

    backend.route("GET", QStringLiteral("/bought-devices/number/:number"), [&backend](const BackendRequest &request) {
        // The combined number is not stored, so it is worked out for each purchase until one
        // equals the requested text.
        for (const Json &device : backend.records(QStringLiteral("bought-devices"))) {
            if (purchaseNumber(device) == request.params.value(QStringLiteral("number")))
                return BackendResponse::json(device);
        }
        return notFound();
    });

    backend.route("POST", QStringLiteral("/bought-devices/notification/:id"),
                  [&backend](const BackendRequest &request) {
                      // Only checks that the purchase exists. Unlike the invoice mails, nothing is
                      // written to "sent-mails".
                      if (!backend.record(QStringLiteral("bought-devices"), request.params.value(QStringLiteral("id"))))
                          return notFound();
                      return BackendResponse::empty(204);
                  });

    // The built-in upload addresses cover one-word kinds only; device pictures go to an address of
    // their own, which keeps what was put there in the collection "device-picture-uploads".
    backend.route("GET", QStringLiteral("/bought-devices/device/file-upload-url"), [&backend](const BackendRequest &) {
        // Adds the stored uploads to the requests seen: 2 uploads and 5 requests give
        // bought-device-7.img. The upload count alone would give two pictures the same name when
        // both addresses are fetched before the first upload.
        const QString fileName = QStringLiteral("bought-device-") +
                                 QString::number(backend.records(QStringLiteral("device-picture-uploads")).size() +
                                                 backend.requests().size()) +
                                 QStringLiteral(".img");
        return BackendResponse::json(
            {{"fileName", toStd(fileName)},
             {"uploadUrl", toStd(backend.baseUrl() + QStringLiteral("/device-picture-uploads/") + fileName +
                                 QStringLiteral("?X-Signature=test"))}});
    });
    // The upload goes to the address handed out above and is accepted without a login.
    RouteOptions open;
    open.requiresAuth = false;
    backend.route(
        "PUT", QStringLiteral("/device-picture-uploads/:name"),
        [&backend](const BackendRequest &request) {
            // Keeps the name, type and size of the picture, not its bytes. The number of these
            // records also feeds the next file name above.
            backend.seed(QStringLiteral("device-picture-uploads"),
                         {{"id", toStd(request.params.value(QStringLiteral("name")))},
                          {"content_type", request.header("content-type").toStdString()},
                          {"size", request.body.size()}});
            return BackendResponse::empty(200);
        },
        open);
}

// The backend names the pictures a history entry brings along.
void numberHistoryImages(Json &job)
{
    // One counter for checklist entries, history entries and pictures, shared by all jobs and
    // backends of the process. A first job with one checklist entry and one history entry with two
    // pictures gets jc-1, jh-2, jhi-3 and jhi-4. It is not reset, so a test should not expect
    // exact numbers.
    static int next = 1;
    // Like the real backend, the checklist entries of a job get their ids when it is stored.
    if (job.contains("job_checklist") && job["job_checklist"].is_array()) {
        for (Json &entry : job["job_checklist"]) {
            if (!entry.contains("job_checklist_item_id"))
                entry["job_checklist_item_id"] = "jc-" + std::to_string(next++);
        }
    }
    // Stands after the checklist part because a job can have a checklist and no history.
    if (!job.contains("history") || !job["history"].is_array())
        return;
    for (Json &entry : job["history"]) {
        // Entries that already have an id keep it, so a history sent back in an edit is not
        // renumbered.
        if (!entry.contains("job_history_id"))
            entry["job_history_id"] = "jh-" + std::to_string(next++);
        if (!entry.contains("images") || !entry["images"].is_array())
            continue;
        for (Json &image : entry["images"]) {
            if (!image.contains("job_history_image_id"))
                image["job_history_image_id"] = "jhi-" + std::to_string(next++);
        }
    }
}

// Like the real backend, a stored job carries each extra-field value with the shop's field it belongs to.
void attachExtraFields(TestBackend &backend, Json &job)
{
    if (!job.contains("job_extra_fields") || !job["job_extra_fields"].is_array())
        return;
    // Values are changed in place. One whose id no shop defines stays in the list without a field,
    // and of several matching fields the last one is used.
    for (Json &value : job["job_extra_fields"]) {
        if (value.contains("extra_field"))
            continue;
        for (const Json &shop : backend.records(QStringLiteral("shops"))) {
            for (const Json &field : shop.value("extra_fields", Json::array())) {
                if (field.value("extra_field_id", Json()) == value.value("extra_field_id", Json()))
                    value["extra_field"] = field;
            }
        }
    }
}

// Like the real backend, the estimates a job is saved with are stored as estimates of their own (a new
// one gets its id) and come back with their whole status.
void storeJobEstimates(TestBackend &backend, Json &job)
{
    if (!job.contains("kvas") || !job["kvas"].is_array())
        return;
    for (Json &kva : job["kvas"]) {
        // The full status is looked up only when the estimate has an index and no status. A stored
        // status without an index counts as -1, and an unknown index leaves the estimate without a
        // status.
        if (!kva.contains("status") && kva.contains("status_index")) {
            for (const Json &status : backend.records(QStringLiteral("status"))) {
                if (status.value("status_index", -1) == kva["status_index"])
                    kva["status"] = status;
            }
        }
        // An id that is missing or not a string becomes empty, which leads to a new estimate
        // below.
        const QString id = kva.contains("kva_id") && kva["kva_id"].is_string()
                               ? QString::fromStdString(kva["kva_id"].get<std::string>())
                               : QString();
        // An empty id skips the update, and an id that is not stored makes the update fail; both
        // create a new estimate. Only then is the entry in the job replaced by the stored record,
        // which brings the new id with it.
        if (id.isEmpty() || !backend.updateRecord(QStringLiteral("kvas"), id, kva))
            kva = backend.createRecord(QStringLiteral("kvas"), kva);
    }
}

// Like the real backend, a job saved with the number of its down payment's receipt comes back with
// that receipt.
void attachDownPaymentReceipt(TestBackend &backend, Json &job)
{
    // An edit that does not mention the number leaves the receipt alone. A null or unknown number
    // sets the receipt to null, so sending null takes it off the job.
    if (!job.contains("down_payment_receipt_number"))
        return;
    const Json &number = job["down_payment_receipt_number"];
    std::optional<Json> receipt;
    if (number.is_string())
        receipt = backend.record(QStringLiteral("receipts"), QString::fromStdString(number.get<std::string>()));
    job["down_payment_receipt"] = receipt ? *receipt : Json(nullptr);
}

bool matchesAny(const BackendRequest &request, const char *key, const Json &value)
{
    // A filter that is not sent lets everything through, and a repeated one accepts any of its
    // values: status_index=2&status_index=5 finds jobs with either. Full decoding is needed for
    // e-mail addresses, where %40 has to equal the stored @.
    const QStringList wanted = request.query.allQueryItemValues(QString::fromLatin1(key), QUrl::FullyDecoded);
    return wanted.isEmpty() || wanted.contains(text(value));
}

void installJobRoutes(TestBackend &backend)
{
    CollectionConfig jobs = keyedBy("job_number");
    jobs.onCreate = [&backend](Json &job) {
        // Estimates are stored while the job is being completed, so the job holds their ids. The
        // edit route runs the same three steps on its changes and adds the receipt.
        numberHistoryImages(job);
        attachExtraFields(backend, job);
        storeJobEstimates(backend, job);
    };
    jobs.refuse = [&backend](const Json &job) {
        return foreignJobField(backend, job);
    };
    backend.configureCollection(QStringLiteral("jobs"), jobs);
    backend.configureCollection(QStringLiteral("order-items"), keyedBy("order_item_id"));
    backend.configureCollection(QStringLiteral("delivery-targets"), keyedBy("delivery_target_id"));

    // The job list with the filters the program sends; "sort" orders by the last change.
    backend.route("GET", QStringLiteral("/jobs"), [&backend](const BackendRequest &request) {
        const QString closed = request.queryValue(QStringLiteral("closed_at"));
        const QString search = request.queryValue(QStringLiteral("all"));
        // Lives as long as the program because objectAt hands out references to it; a local object
        // would be gone when they are read.
        static const Json noObject = Json::object();
        std::vector<const Json *> matching;
        for (const Json &job : backend.recordsInPlace(QStringLiteral("jobs"))) {
            const bool isClosed = job.contains("closed_at") && !job["closed_at"].is_null();
            // "null" keeps open jobs, "notnull" keeps closed ones, and any other value or none
            // keeps both.
            if ((closed == QStringLiteral("null") && isClosed) || (closed == QStringLiteral("notnull") && !isClosed))
                continue;
            // A job saved without a worker (or device ...) carries null there.
            const auto objectAt = [&job](const char *key) -> const Json & {
                // Reading a field of null with value() would throw, so anything that is no object
                // is replaced by the empty one, whose fields all fall back to their defaults.
                const auto found = job.find(key);
                return found != job.end() && found->is_object() ? *found : noObject;
            };
            const Json &status = objectAt("status");
            const Json &customer = objectAt("customer");
            const Json &device = objectAt("device");
            const Json &worker = objectAt("user");
            // With a parent customer, jobs of any customer under that parent match as well.
            const QString parent = request.queryValue(QStringLiteral("parent_customer_number"));
            const Json parents = customer.value("parents", Json::array());
            // This only widens the customer filter: customer_number=C1 with
            // parent_customer_number=C1 finds the jobs of C1 and of the customers under it. A
            // parent number without a customer number narrows nothing.
            const bool underParent = !parent.isEmpty() && parents.is_array() &&
                                     std::any_of(parents.begin(), parents.end(), [&](const Json &p) {
                                         return p.is_object() && text(p.value("customer_number", Json())) == parent;
                                     });
            // Different filters must all match, while the values of one filter are alternatives.
            if (!matchesAny(request, "return_card", job.value("return_card", Json())) ||
                (!underParent && !matchesAny(request, "customer_number", customer.value("customer_number", Json()))) ||
                !matchesAny(request, "status_index", status.value("status_index", Json())) ||
                !matchesAny(request, "device_group", device.value("group_name", Json())) ||
                !matchesAny(request, "user_email", worker.value("email", Json())) ||
                !matchesAny(request, "branch_number", job.value("branch_number", Json())) || !mentions(job, search))
                continue;
            matching.push_back(&job);
        }
        const QString sort = request.queryValue(QStringLiteral("sort"));
        if (sort.endsWith(QStringLiteral("updated_at"))) {
            const bool newestFirst = sort.startsWith(u'-');
            // The date of each job is read once, before sorting, instead of in each comparison. A
            // job without one has an empty key and comes first in ascending order, last with the
            // newest first.
            std::vector<std::pair<QString, const Json *>> keyed;
            keyed.reserve(matching.size());
            for (const Json *job : matching)
                keyed.emplace_back(text(job->value("updated_at", Json(""))), job);
            // Dates are compared as text, which gives their order in time as long as they share
            // one ISO format. Jobs with equal dates keep their stored order in both directions.
            std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
                return newestFirst ? a.first > b.first : a.first < b.first;
            });
            for (size_t i = 0; i < keyed.size(); ++i)
                matching[i] = keyed[i].second;
        }
        return page(matching, request);
    });

    // Open order items ("ordered_at=null"), each with its job.
    backend.route("GET", QStringLiteral("/order-items"), [&backend](const BackendRequest &request) {
        const bool onlyOpen = request.queryValue(QStringLiteral("ordered_at")) == QStringLiteral("null");
        std::vector<Json> items;
        // A copy of each item, because the job is attached to the answer only and must not end up
        // in the stored item. This is why the list holds records and not pointers.
        for (Json item : backend.records(QStringLiteral("order-items"))) {
            if (onlyOpen && item.contains("ordered_at") && !item["ordered_at"].is_null())
                continue;
            if (item.contains("job_number") && item["job_number"].is_string()) {
                // An item whose job is not stored is still listed, without a job.
                if (const auto job = backend.record(QStringLiteral("jobs"), text(item["job_number"])))
                    item["job"] = *job;
            }
            items.push_back(std::move(item));
        }
        return page(items, request);
    });

    backend.route("PUT", QStringLiteral("/jobs/:number"), [&backend](const BackendRequest &request) {
        Json changes = request.json();
        // Comes first because storeJobEstimates writes to the "kvas" collection; a later refusal
        // would leave estimates behind from an edit that was turned down.
        if (const std::optional<QString> refused = foreignJobField(backend, changes))
            return BackendResponse::error(400, *refused);
        numberHistoryImages(changes);
        attachExtraFields(backend, changes);
        storeJobEstimates(backend, changes);
        attachDownPaymentReceipt(backend, changes);
        const auto updated =
            backend.updateRecord(QStringLiteral("jobs"), request.params.value(QStringLiteral("number")), changes);
        return updated ? BackendResponse::json(*updated) : notFound();
    });

    backend.addPublicPath(QStringLiteral("/jobs/public/"));
    backend.route("POST", QStringLiteral("/jobs/public/kiosk/:shop"), [&backend](const BackendRequest &request) {
        // Checked here as well as in the refuse hook, so that the kiosk gets the same 400 and
        // message as an edit.
        if (const std::optional<QString> refused = foreignJobField(backend, request.json()))
            return BackendResponse::error(400, *refused);
        const Json job = backend.createRecord(QStringLiteral("jobs"), request.json());
        // The kiosk gets only the number of the new job, not the record with its customer data.
        return BackendResponse::json({{"job_number", job["job_number"]}});
    });

    // Shared by the three message routes, which all name the job ":number". Only the job is
    // checked, so an unknown history entry is still answered with success, and no mail is
    // recorded.
    auto jobMessage = [&backend](const BackendRequest &request) {
        if (!backend.record(QStringLiteral("jobs"), request.params.value(QStringLiteral("number"))))
            return notFound();
        return BackendResponse::json({{"message", "Benachrichtigung versendet"}});
    };
    backend.route("POST", QStringLiteral("/jobs/notification/:number"), jobMessage);
    backend.route("POST", QStringLiteral("/jobs/job-history-notification/:number/:history"), jobMessage);
    backend.route("POST", QStringLiteral("/jobs/code-request-notification/:number"), jobMessage);

    CollectionConfig requests = keyedBy("job_to_sign_id", "jobsToSign");
    backend.configureCollection(QStringLiteral("jobs-to-sign"), requests);
    // Open requests of a pad: those with neither a signature nor a code.
    backend.route("GET", QStringLiteral("/jobs-to-sign"), [&backend](const BackendRequest &request) {
        const QString pad = request.queryValue(QStringLiteral("signature_pad"));
        std::vector<Json> open;
        for (const Json &job : backend.records(QStringLiteral("jobs-to-sign"))) {
            // Either answer closes a request; null counts as not answered.
            const bool answered = (job.contains("signature") && !job["signature"].is_null()) ||
                                  (job.contains("entered_code") && !job["entered_code"].is_null());
            // A request stored without a pad belongs to pad 1.
            if (!answered && text(job.value("signature_pad", Json(1))) == pad)
                open.push_back(job);
        }
        return page(open, request);
    });
}

} // namespace

MORVANTIS_TEST_BACKEND_EXTENSION(invoices_jobs, [](TestBackend &backend) {
    // The handlers hold this backend by reference, so it must live as long as the routes
    // registered on it.
    installInvoiceRoutes(backend);
    installOfferAndBranchRoutes(backend);
    installBoughtDeviceRoutes(backend);
    installJobRoutes(backend);
})
