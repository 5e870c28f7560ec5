// Sign-in accounts, workers, job statuses and the shop record as the account repositories use them.

#include <algorithm>

#include "support/route_helpers.h"
#include "support/test_backend.h"

namespace {

// A missing, unreadable or negative value gives the fallback, since toLongLong reports failure on
// an empty text. Zero is a valid number and is kept: "take=0" asks for an empty page, not for the
// default.
qint64 numberOr(const BackendRequest &request, const QString &key, qint64 fallback)
{
    bool ok = false;
    const qint64 value = request.queryValue(key).toLongLong(&ok);
    return ok && value >= 0 ? value : fallback;
}

// Cuts one page out of records that the caller has already filtered and sorted. Without "skip" and
// "take" everything is returned.
BackendResponse page(const std::vector<Json> &records, const BackendRequest &request)
{
    const qint64 total = qint64(records.size());
    // Both numbers are clamped so the loop below stays inside the vector. With 30 records, skip=25
    // and take=25 give the last 5; skip=40 becomes 30, which leaves take at 0 and the page empty.
    const qint64 skip = std::min(numberOr(request, QStringLiteral("skip"), 0), total);
    const qint64 take = std::min(numberOr(request, QStringLiteral("take"), total), total - skip);
    Json entities = Json::array();
    for (qint64 i = skip; i < skip + take; ++i)
        entities.push_back(records[size_t(i)]);
    // "count" is the number of records before the cut, so a client can tell how many pages there
    // are.
    return BackendResponse::json({{"entities", entities}, {"count", total}});
}

// Statuses are listed by ascending index unless "sort" names another order; "type" filters by role.
BackendResponse listStatuses(TestBackend &backend, const BackendRequest &request)
{
    std::vector<Json> statuses = backend.records(QStringLiteral("status"));
    const QString search = request.queryValue(QStringLiteral("all"));
    const QString type = request.queryValue(QStringLiteral("type"));
    std::erase_if(statuses, [&](const Json &status) {
        // Compared as text, so a stored 2 and a stored "2" both match "type=2". A status without a
        // type counts as type 0.
        if (!type.isEmpty() && text(status.value("type", Json(0))) != type)
            return true;
        return !search.isEmpty() && !text(status.value("name", Json(""))).contains(search, Qt::CaseInsensitive);
    });
    const bool descending = request.queryValue(QStringLiteral("sort")) == QStringLiteral("-status_index");
    // The stable sort keeps statuses of equal index in the order the backend returned them, in
    // both directions. A missing index sorts as 0.
    std::stable_sort(statuses.begin(), statuses.end(), [&](const Json &a, const Json &b) {
        const qint64 left = a.value("status_index", 0);
        const qint64 right = b.value("status_index", 0);
        return descending ? left > right : left < right;
    });
    // Paging comes after the filters, so "count" tells how many statuses matched, not how many are
    // stored.
    return page(statuses, request);
}

// A user record never keeps the password it was sent with; the password becomes the account's.
Json takePassword(TestBackend &backend, Json user)
{
    // Works on its own copy and returns it, so callers must store the returned value: the body
    // they passed in still holds the password.
    if (user.contains("password")) {
        if (user["password"].is_string() && user.contains("email") && user["email"].is_string())
            backend.addAccount(text(user["email"]), text(user["password"]));
        // Erased even when no account was added, for example when the password is null or the
        // email is missing.
        user.erase("password");
    }
    return user;
}

// A stored file's address, as the backend hands it out with the record.
std::string shopFileAddress(TestBackend &backend, const Json &name)
{
    return QString(backend.baseUrl() + QStringLiteral("/shop-file-uploads/") + text(name)).toStdString();
}

// What the backend fills in on a save: ids of new rates, notices and PDFs, the addresses of named files.
void completeSavedShop(TestBackend &backend, Json &body, qint64 shopNumber)
{
    // One counter serves every list, shop and backend in the process and is never reset: a new tax
    // rate may get "tax-1" and the notice after it "notice-2". A test should not expect a fixed
    // number.
    qint64 &counter = *[] {
        static qint64 next = 1;
        return &next;
    }();
    const auto giveId = [&](const char *list, const char *key, const char *prefix) {
        if (!body.contains(list) || !body[list].is_array())
            return;
        for (Json &entry : body[list]) {
            // Only a missing, null or empty id is filled in. An entry that already has one keeps
            // it, so saving the same shop again does not renumber its rates or notices.
            if (entry.is_object() && (!entry.contains(key) || entry[key].is_null() || entry[key] == ""))
                entry[key] = prefix + std::to_string(counter++);
        }
    };
    giveId("tax_rates", "tax_id", "tax-");
    giveId("shop_notices", "shop_notice_id", "notice-");
    giveId("shop_additional_pdfs", "shop_additional_pdf_id", "pdf-");
    giveId("shop_checklists", "checklist_item_id", "check-");
    giveId("extra_fields", "extra_field_id", "field-");
    giveId("public_calendar_time_slots", "public_calendar_time_slot_id", "slot-");
    // Entries are sent without their shop's number; the backend stores them with it.
    for (const char *list : {"shop_additional_pdfs", "shop_notices"}) {
        // A number sent with the entry is kept, even when it differs from the shop being saved.
        if (body.contains(list) && body[list].is_array())
            for (Json &entry : body[list])
                if (entry.is_object() && !entry.contains("shop_number"))
                    entry["shop_number"] = shopNumber;
    }
    if (body.contains("shop_additional_pdfs") && body["shop_additional_pdfs"].is_array()) {
        // The address is rebuilt from the file name on every save, replacing one sent along,
        // unlike the logo and PDF addresses below.
        for (Json &pdf : body["shop_additional_pdfs"])
            if (pdf.is_object() && pdf.contains("file_name") && pdf["file_name"].is_string())
                pdf["file_url"] = shopFileAddress(backend, pdf["file_name"]);
    }
    if (body.contains("shop_files") && body["shop_files"].is_object()) {
        Json &files = body["shop_files"];
        // A file without a name has its address set to null, so removing the logo also removes
        // "logo_url". For a named file an address sent along stays, and only a missing or null one
        // is built. A save without "shop_files" skips all this.
        for (const auto &[name, address] : {std::pair{"logo", "logo_url"}, std::pair{"pdf", "pdf_url"}}) {
            const bool named = files.contains(name) && files[name].is_string();
            if (!named)
                files[address] = nullptr;
            else if (!files.contains(address) || files[address].is_null())
                files[address] = shopFileAddress(backend, files[name]);
        }
    }
}

} // namespace

MORVANTIS_TEST_BACKEND_EXTENSION(account, [](TestBackend &backend) {
    backend.configureCollection(QStringLiteral("work-contracts"), {.idKey = QStringLiteral("work_contract_id")});

    backend.route("GET", QStringLiteral("/status"),
                  [&backend](const BackendRequest &request) { return listStatuses(backend, request); });

    backend.route("POST", QStringLiteral("/users"), [&backend](const BackendRequest &request) {
        const Json body = request.json();
        // The password is taken out before the record is created, so neither the stored user nor
        // the answer contains it.
        return BackendResponse::json(backend.createRecord(QStringLiteral("users"), takePassword(backend, body)), 201);
    });

    backend.route("PUT", QStringLiteral("/users/:email"), [&backend](const BackendRequest &request) {
        // The record is found by the email in the path, but takePassword reads the one in the
        // body: a new password reaches an account only when the body carries the email as well.
        const Json body = takePassword(backend, request.json());
        const std::optional<Json> updated =
            backend.updateRecord(QStringLiteral("users"), request.params.value(QStringLiteral("email")), body);
        return updated ? BackendResponse::json(*updated)
                       : BackendResponse::error(404, QStringLiteral("User not found"));
    });

    // The catalogue is whatever a test seeds into "user-permissions".
    backend.route("GET", QStringLiteral("/users/permissions"), [&backend](const BackendRequest &request) {
        return page(backend.records(QStringLiteral("user-permissions")), request);
    });

    // Contracts are stored and joined into their worker's record, as the backend answers the worker.
    const auto joinContracts = [&backend](const std::string &email) {
        // The list is rebuilt from all stored contracts rather than appended to, so a changed
        // contract replaces its old copy in the worker's record.
        Json contracts = Json::array();
        for (const Json &contract : backend.records(QStringLiteral("work-contracts"))) {
            if (contract.value("user_email", std::string()) == email)
                contracts.push_back(contract);
        }
        backend.updateRecord(QStringLiteral("users"), QString::fromStdString(email), {{"work_contracts", contracts}});
    };
    // The handler holds its own copy of joinContracts, because the local is gone by the time a
    // request arrives; the backend is held by reference.
    backend.route("POST", QStringLiteral("/work-contracts"), [&backend, joinContracts](const BackendRequest &request) {
        const Json stored = backend.createRecord(QStringLiteral("work-contracts"), request.json());
        joinContracts(stored.value("user_email", std::string()));
        return BackendResponse::json(stored, 201);
    });
    backend.route("PUT", QStringLiteral("/work-contracts/:id"),
                  [&backend, joinContracts](const BackendRequest &request) {
                      const std::optional<Json> stored = backend.updateRecord(
                          QStringLiteral("work-contracts"), request.params.value(QStringLiteral("id")), request.json());
                      if (!stored)
                          return BackendResponse::error(404, QStringLiteral("Contract not found"));
                      // The email is read from the stored contract, so a request that sends only
                      // the changed fields still finds its worker.
                      joinContracts(stored->value("user_email", std::string()));
                      return BackendResponse::json(*stored);
                  });

    backend.route("PUT", QStringLiteral("/users/:email/terminal-pin"), [&backend](const BackendRequest &request) {
        const Json body = request.json();
        // A missing, null, empty or non-text pin means the PIN is removed.
        const bool hasPin = body.contains("pin") && body["pin"].is_string() && !body["pin"].get<std::string>().empty();
        const std::optional<Json> updated = backend.updateRecord(
            QStringLiteral("users"), request.params.value(QStringLiteral("email")), {{"has_terminal_pin", hasPin}});
        if (!updated)
            return BackendResponse::error(404, QStringLiteral("User not found"));
        // Kept apart from the user record, which every client reads: the terminal routes check it.
        const QString email = request.params.value(QStringLiteral("email"));
        // Deleting first leaves one PIN at most for each email: a new one replaces the old, and a
        // cleared one leaves nothing behind. An unknown user was answered above, so no PIN is
        // stored for them.
        backend.deleteRecord(QStringLiteral("terminal-pins"), email);
        if (hasPin)
            backend.seed(QStringLiteral("terminal-pins"), Json{{"id", email.toStdString()}, {"pin", body["pin"]}});
        return BackendResponse::json({{"email", (*updated)["email"]}, {"has_terminal_pin", hasPin}});
    });

    // The signed-in user's shop: the one named in the user's record, else the only one there is.
    backend.route("GET", QStringLiteral("/shops/current"), [&backend](const BackendRequest &request) {
        const std::vector<Json> shops = backend.records(QStringLiteral("shops"));
        const std::optional<Json> user = backend.record(QStringLiteral("users"), request.userEmail);
        for (const Json &shop : shops) {
            // Without a user record or a shop number in it, the first shop is the answer. A user
            // whose number matches no shop gets the 404, not another shop.
            if (!user || !user->contains("shop_number") || (*user)["shop_number"] == shop["shop_number"])
                return BackendResponse::json(shop);
        }
        return BackendResponse::error(404, QStringLiteral("Shop not found"));
    });

    backend.addPublicPath(QStringLiteral("/shops/public/"));
    backend.route("GET", QStringLiteral("/shops/public/:number"),
                  [&backend](const BackendRequest &request) {
                      const std::optional<Json> shop =
                          backend.record(QStringLiteral("shops"), request.params.value(QStringLiteral("number")));
                      return shop ? BackendResponse::json(*shop)
                                  : BackendResponse::error(404, QStringLiteral("Shop not found"));
                  },
                  {.requiresAuth = false});

    // An ordinary save carries only {"shop_number": n} as number circles: the stored numbers stay.
    backend.route("PUT", QStringLiteral("/shops/:number"), [&backend](const BackendRequest &request) {
        Json body = request.json();
        if (body.contains("shop_number_circles")) {
            Json &circles = body["shop_number_circles"];
            // An object with one key or none is dropped before the update, so {"shop_number": 3}
            // cannot overwrite the stored circles. A fuller object is saved, with a job number
            // sent as text, such as "1042", turned into the number 1042.
            if (circles.is_object() && circles.size() <= 1)
                body.erase("shop_number_circles");
            else if (circles.is_object() && circles.contains("job_number") && circles["job_number"].is_string())
                circles["job_number"] = text(circles["job_number"]).toLongLong();
        }
        // Must run before the update, so that the new ids and addresses are both stored and
        // returned in the answer.
        completeSavedShop(backend, body, request.params.value(QStringLiteral("number")).toLongLong());
        const std::optional<Json> updated =
            backend.updateRecord(QStringLiteral("shops"), request.params.value(QStringLiteral("number")), body);
        return updated ? BackendResponse::json(*updated)
                       : BackendResponse::error(404, QStringLiteral("Shop not found"));
    });
})
