// The job editor's demo records: handling processes with a main one, storage places for phones and
// tablets, device conditions, the shop's checklist criteria and extra fields for jobs, and cost
// estimates for the job waiting for its estimate's answer.

#include <QDate>
#include <QDateTime>

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

Json jobEditorDemoStatusOf(TestBackend &backend, int index)
{
    for (const Json &status : backend.records(QStringLiteral("status"))) {
        if (status.value("status_index", -1) == index)
            return status;
    }
    return Json();
}

Json jobEditorDemoOption(const char *idKey, const char *id, const char *description, double price)
{
    return {{idKey, id},
            {"index", 0},
            {"option_description", description},
            {"option_price", price},
            {"regular_price", nullptr},
            {"selected", false}};
}

} // namespace

MORVANTIS_DEMO_SEEDER(job_editor, [](TestBackend &backend, const DemoSignIn &signIn) {
    backend.seedMany(
        QStringLiteral("processes"),
        {Json{{"process_index", 1}, {"name", "Werkstatt"}, {"main", true}, {"important", false}},
         Json{{"process_index", 2}, {"name", "Express-Reparatur"}, {"main", false}, {"important", true}},
         Json{{"process_index", 3}, {"name", "Einsendung Hersteller"}, {"main", false}, {"important", false}}});
    backend.seedMany(QStringLiteral("storages"),
                     {Json{{"storage_index", 1}, {"name", "A1"}, {"allowed_categories", {"Smartphone"}}},
                      Json{{"storage_index", 2}, {"name", "A2"}, {"allowed_categories", {"Smartphone"}}},
                      Json{{"storage_index", 3}, {"name", "B1"}, {"allowed_categories", {"Tablet"}}}});
    backend.seedMany(QStringLiteral("conditions"), {Json{{"condition_index", 1}, {"name", "Neuwertig"}},
                                                    Json{{"condition_index", 2}, {"name", "Gebrauchsspuren"}},
                                                    Json{{"condition_index", 3}, {"name", "Stark beschädigt"}}});

    const QString shopId = QString::number(signIn.shopNumber);
    const int shop = signIn.shopNumber;
    backend.updateRecord(
        QStringLiteral("shops"), shopId,
        {{"shop_checklists",
          Json::array({{{"checklist_item_id", "c1"}, {"shop_number", shop}, {"criteria", "Display ohne Kratzer"}},
                       {{"checklist_item_id", "c2"}, {"shop_number", shop}, {"criteria", "Tasten funktionieren"}},
                       {{"checklist_item_id", "c3"}, {"shop_number", shop}, {"criteria", "Kamera funktioniert"}},
                       {{"checklist_item_id", "c4"}, {"shop_number", shop}, {"criteria", "Laden möglich"}}})},
         {"extra_fields", Json::array({{{"extra_field_id", "x1"},
                                        {"shop_number", shop},
                                        {"domain", "job"},
                                        {"field_name", "Datensicherung"},
                                        {"description", "Wurde vor der Reparatur eine Sicherung gemacht?"},
                                        {"category", 3},
                                        {"print_field", true}},
                                       {{"extra_field_id", "x2"},
                                        {"shop_number", shop},
                                        {"domain", "job"},
                                        {"field_name", "Anzahlung Teile"},
                                        {"category", 4},
                                        {"print_field", true}},
                                       {{"extra_field_id", "x3"},
                                        {"shop_number", shop},
                                        {"domain", "job"},
                                        {"field_name", "Rückgabe"},
                                        {"category", 2},
                                        {"options", Json::array({"Abholung", "Versand"})},
                                        {"print_field", false}}})}});

    // The job in "KVA angefragt" is a battery repair in the main handling, so that it can be saved as it
    // stands; it has an answered first estimate and an open second one.
    Json battery;
    for (const Json &error : backend.records(QStringLiteral("errors"))) {
        if (error.value("error_index", -1) == 2)
            battery = error;
    }
    Json mainProcess;
    for (const Json &process : backend.records(QStringLiteral("processes"))) {
        if (process.value("main", false))
            mainProcess = process;
    }
    // The customer wants a call first, and brings the device in two days for the repair.
    const auto local = [](int days, int hour, int minute) {
        return QDateTime(QDate::currentDate().addDays(days), QTime(hour, minute)).toString(Qt::ISODate).toStdString();
    };
    Json customer = backend.record(QStringLiteral("jobs"), QStringLiteral("120002")).value_or(Json())["customer"];
    if (customer.is_object())
        customer["notice"] = "Bitte vor der Reparatur anrufen";
    backend.updateRecord(QStringLiteral("jobs"), QStringLiteral("120002"),
                         {{"errors", battery.is_null() ? Json::array() : Json::array({battery})},
                          {"process", mainProcess},
                          {"customer", customer},
                          {"calendar_events", Json::array({{{"calendar_event_id", "job-120002-1"},
                                                            {"title", "Akkutausch Galaxy S21"},
                                                            {"description", "Auftrag 120002"},
                                                            {"email", ""},
                                                            {"category", "JOB"},
                                                            {"confirmed", true},
                                                            {"start_time", local(2, 9, 30)},
                                                            {"end_time", local(2, 10, 15)},
                                                            {"branch_number", 1}}})}});

    const Json asked = jobEditorDemoStatusOf(backend, 1);
    const Json accepted = jobEditorDemoStatusOf(backend, 2);
    backend.seedMany(QStringLiteral("kvas"),
                     {Json{{"kva_id", "kva-120002-2"},
                           // On the wire the groups are flat; the positions' index names their group.
                           {"required_positions",
                            Json::array({jobEditorDemoOption("required_position_id", "p1", "Akku Original", 89.0),
                                         jobEditorDemoOption("required_position_id", "p2", "Akku Nachbau", 49.0)})},
                           {"optional_positions",
                            Json::array({jobEditorDemoOption("optional_position_id", "p3", "Panzerglas", 14.9)})},
                           {"job_number", "120002"},
                           {"kva_price", 0},
                           {"kva_description", "Akkutausch, wahlweise Original oder Nachbau"},
                           {"kva_net", false},
                           {"status", asked},
                           {"only_parent_customer", false},
                           {"version", 1},
                           {"created_at", "2026-12-13T10:00:00.000Z"}},
                      Json{{"kva_id", "kva-120002-1"},
                           {"required_positions", Json::array()},
                           {"optional_positions", Json::array()},
                           {"job_number", "120002"},
                           {"kva_price", 59.0},
                           {"kva_description", "Diagnose und Reinigung der Ladebuchse"},
                           {"kva_net", false},
                           {"status", accepted},
                           {"only_parent_customer", false},
                           {"version", 0},
                           {"created_at", "2026-12-10T10:00:00.000Z"}}});
})
