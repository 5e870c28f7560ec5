// Catalogue and stock records: their keys, the routes beyond plain collections (free places and
// loaners, device groups, public catalogue reads, scans, goods-in) and what the backend derives.

#include <algorithm>

#include <QSet>

#include "support/route_helpers.h"
#include "support/test_backend.h"

namespace {

bool isFree(const Json &record)
{
    return !record.contains("jobIds") || record["jobIds"].is_null();
}

// One page of `records` as the list routes answer: "all" searches, "take" and "skip" page.
BackendResponse searchablePage(const std::vector<Json> &records, const BackendRequest &request)
{
    const QString search = request.queryValue(QStringLiteral("all"));
    std::vector<Json> matching;
    std::copy_if(records.cbegin(), records.cend(), std::back_inserter(matching),
                 [&](const Json &record) { return search.isEmpty() || mentions(record, search); });
    const qint64 total = qint64(matching.size());
    bool ok = false;
    const qint64 skip = std::min(request.queryValue(QStringLiteral("skip")).toLongLong(&ok), total);
    qint64 take = request.queryValue(QStringLiteral("take")).toLongLong(&ok);
    if (!ok)
        take = total;
    Json entities = Json::array();
    for (qint64 i = std::max<qint64>(skip, 0); i < std::min(total, skip + take); ++i)
        entities.push_back(matching[size_t(i)]);
    return BackendResponse::json({{"entities", entities}, {"count", total}});
}

Json groupNames(const std::vector<Json> &devices, const QString &query)
{
    Json names = Json::array();
    QSet<QString> seen;
    for (const Json &device : devices) {
        const QString group = text(device.value("group_name", Json("")));
        if (seen.contains(group) || !group.contains(query, Qt::CaseInsensitive))
            continue;
        seen.insert(group);
        names.push_back(group.toStdString());
    }
    return Json{{"names", names}};
}

std::optional<Json> findBy(const std::vector<Json> &records, const char *key, const QString &value)
{
    for (const Json &record : records) {
        if (record.contains(key) && text(record[key]) == value)
            return record;
    }
    return std::nullopt;
}

// The backend numbers the history entries a user adds to a loaner.
void numberHistory(Json &loaner)
{
    if (!loaner.contains("history") || !loaner["history"].is_array())
        return;
    static int next = 1;
    for (Json &entry : loaner["history"]) {
        if (!entry.contains("loaner_history_id"))
            entry["loaner_history_id"] = "lh-" + std::to_string(next++);
    }
}

} // namespace

MORVANTIS_TEST_BACKEND_EXTENSION(catalogue, [](TestBackend &backend) {
    backend.configureCollection(QStringLiteral("errors"), {.idKey = QStringLiteral("error_index"), .integerIds = true});
    backend.configureCollection(QStringLiteral("manufacturers"), {.idKey = QStringLiteral("manufacturer_id")});
    // Like the real backend, a device posted with a manufacturer it does not know creates that one.
    backend.configureCollection(QStringLiteral("devices"),
                                {.idKey = QStringLiteral("device_id"), .onCreate = [&backend](Json &device) {
                                     Json &manufacturer = device["manufacturer"];
                                     if (manufacturer.is_object() && !manufacturer.contains("manufacturer_id"))
                                         manufacturer =
                                             backend.createRecord(QStringLiteral("manufacturers"), manufacturer);
                                 }});
    backend.configureCollection(QStringLiteral("processes"),
                                {.idKey = QStringLiteral("process_index"), .integerIds = true});
    backend.configureCollection(QStringLiteral("conditions"),
                                {.idKey = QStringLiteral("condition_index"), .integerIds = true});
    backend.configureCollection(QStringLiteral("storages"),
                                {.idKey = QStringLiteral("storage_index"), .integerIds = true});
    backend.configureCollection(QStringLiteral("parts"), {.idKey = QStringLiteral("part_number")});
    backend.configureCollection(QStringLiteral("individual-parts"), {.idKey = QStringLiteral("individual_part_id")});
    backend.configureCollection(QStringLiteral("part-delivery-notes"),
                                {.idKey = QStringLiteral("part_delivery_note_number")});
    backend.configureCollection(QStringLiteral("loaners"),
                                {.idKey = QStringLiteral("loaner_id"), .onCreate = numberHistory});
    backend.route("PUT", QStringLiteral("/loaners/:id"), [&backend](const BackendRequest &request) {
        Json changes = request.json();
        numberHistory(changes);
        const auto updated =
            backend.updateRecord(QStringLiteral("loaners"), request.params.value(QStringLiteral("id")), changes);
        return updated ? BackendResponse::json(*updated)
                       : BackendResponse::error(404, QStringLiteral("Record not found"));
    });
    backend.configureCollection(QStringLiteral("maintenances"), {.idKey = QStringLiteral("maintenance_id")});

    backend.route("GET", QStringLiteral("/free-storages"), [&backend](const BackendRequest &request) {
        const QString group = request.queryValue(QStringLiteral("group"));
        std::vector<Json> free;
        for (const Json &place : backend.records(QStringLiteral("storages"))) {
            const Json allowed = place.value("allowed_categories", Json::array());
            const bool allows = group.isEmpty() || std::any_of(allowed.begin(), allowed.end(),
                                                               [&](const Json &item) { return text(item) == group; });
            if (isFree(place) && allows)
                free.push_back(place);
        }
        return searchablePage(free, request);
    });

    backend.route("GET", QStringLiteral("/free-loaners"), [&backend](const BackendRequest &request) {
        std::vector<Json> free;
        for (const Json &loaner : backend.records(QStringLiteral("loaners"))) {
            if (isFree(loaner))
                free.push_back(loaner);
        }
        return searchablePage(free, request);
    });

    backend.route("GET", QStringLiteral("/devices/groups"), [&backend](const BackendRequest &request) {
        return BackendResponse::json(
            groupNames(backend.records(QStringLiteral("devices")), request.queryValue(QStringLiteral("group_name"))));
    });

    backend.addPublicPath(QStringLiteral("/devices/groups/public/"));
    backend.addPublicPath(QStringLiteral("/devices/public/"));
    backend.addPublicPath(QStringLiteral("/errors/public/"));
    backend.route("GET", QStringLiteral("/devices/groups/public/:shop"),
                  [&backend](const BackendRequest &) {
                      return BackendResponse::json(groupNames(backend.records(QStringLiteral("devices")), QString()));
                  },
                  {.requiresAuth = false});
    backend.route("GET", QStringLiteral("/devices/public/:shop"),
                  [&backend](const BackendRequest &request) {
                      const QString group = request.queryValue(QStringLiteral("group"));
                      std::vector<Json> devices;
                      for (const Json &device : backend.records(QStringLiteral("devices"))) {
                          if (text(device.value("group_name", Json(""))) == group)
                              devices.push_back(device);
                      }
                      return BackendResponse::json({{"entities", devices}});
                  },
                  {.requiresAuth = false});
    backend.route("GET", QStringLiteral("/errors/public/:shop"),
                  [&backend](const BackendRequest &) {
                      return BackendResponse::json({{"entities", backend.records(QStringLiteral("errors"))}});
                  },
                  {.requiresAuth = false});

    backend.route("GET", QStringLiteral("/individual-parts/short/:short"), [&backend](const BackendRequest &request) {
        const auto piece = findBy(backend.records(QStringLiteral("individual-parts")), "short",
                                  request.params.value(QStringLiteral("short")));
        return piece ? BackendResponse::json(*piece)
                     : BackendResponse::error(404, QStringLiteral("Kein Einzelteil mit dieser ID"));
    });

    backend.route("GET", QStringLiteral("/parts/resolve/:code"), [&backend](const BackendRequest &request) {
        const QString code = request.params.value(QStringLiteral("code"));
        if (auto piece = findBy(backend.records(QStringLiteral("individual-parts")), "short", code)) {
            (*piece)["type"] = "individual_part";
            return BackendResponse::json(*piece);
        }
        if (auto part = findBy(backend.records(QStringLiteral("parts")), "part_number", code)) {
            (*part)["type"] = "part";
            return BackendResponse::json(*part);
        }
        return BackendResponse::error(404, QStringLiteral("Unbekannter Code"));
    });

    // Goods-in: stores the note, adds the parts with their stock and one piece per unit of a
    // serial-numbered part.
    backend.route("POST", QStringLiteral("/part-delivery-notes"), [&backend](const BackendRequest &request) {
        const Json body = request.json();
        Json note = body.value("deliveryNote", Json());
        if (note.is_object()) {
            // An uploaded scan is served where the upload put it, as the real backend's storage does.
            if (note.value("pdf_file", Json()).is_string())
                note["pdf_file_url"] =
                    backend.origin().toStdString() + "/uploads/" + note["pdf_file"].get<std::string>();
            note = backend.createRecord(QStringLiteral("part-delivery-notes"), note);
        }
        for (const Json &position : body.value("positions", Json::array())) {
            Json part = position["part"];
            const QString number = text(part["part_number"]);
            const qint64 quantity = position.value("quantity", 0);
            const auto stored = backend.record(QStringLiteral("parts"), number);
            part["available_count"] = (stored ? stored->value("available_count", 0) : 0) + quantity;
            part["part_status"] = 0;
            if (stored)
                backend.updateRecord(QStringLiteral("parts"), number, part);
            else
                part = backend.createRecord(QStringLiteral("parts"), part);
            if (!part.value("use_serial", false))
                continue;
            for (qint64 unit = 0; unit < quantity; ++unit) {
                const auto count = backend.records(QStringLiteral("individual-parts")).size();
                backend.createRecord(QStringLiteral("individual-parts"),
                                     {{"used", false},
                                      {"purchase_price", position.value("purchase_price", 0.0)},
                                      {"short", "S" + std::to_string(count + 1)},
                                      {"part", part},
                                      {"part_number", number.toStdString()},
                                      {"delivery_note", note},
                                      {"delivery_note_number",
                                       note.is_object() ? note.value("part_delivery_note_number", Json()) : Json()}});
            }
        }
        return BackendResponse::json(note.is_object() ? note : Json{{"part_delivery_note_number", nullptr}}, 201);
    });
})
