// The job tools' demo records: free loaners for phones and a tablet, and the outside workshops
// that earlier delivery notes went to.

#include "support/demo_data.h"
#include "support/test_backend.h"

MORVANTIS_DEMO_SEEDER(job_tools, [](TestBackend &backend, const DemoSignIn &) {
    const std::vector<Json> devices = backend.records(QStringLiteral("devices"));
    const Json phone = devices.empty() ? Json::object() : devices.front();
    const Json tablet = devices.size() > 1 ? devices.at(1) : phone;
    backend.seedMany(QStringLiteral("loaners"), {Json{{"loaner_id", "leih-1"},
                                                      {"name", "Leihhandy 1"},
                                                      {"imei", "358240051111110"},
                                                      {"device", phone},
                                                      {"history", Json::array()}},
                                                 Json{{"loaner_id", "leih-2"},
                                                      {"name", "Leihhandy 2"},
                                                      {"imei", "358240052222220"},
                                                      {"device", phone},
                                                      {"history", Json::array()}},
                                                 Json{{"loaner_id", "leih-3"},
                                                      {"name", "Leihtablet"},
                                                      {"imei", "R52T30XYZ"},
                                                      {"device", tablet},
                                                      {"history", Json::array()}}});
    backend.seedMany(QStringLiteral("delivery-targets"), {Json{{"delivery_target_id", "werkstatt-1"},
                                                               {"company", "Platinen Profis GmbH"},
                                                               {"contact_person", "Jana Lötfeld"},
                                                               {"street", "Industriestraße 12"},
                                                               {"plz_city", "20095 Hamburg"}},
                                                          Json{{"delivery_target_id", "werkstatt-2"},
                                                               {"company", "Mikrolöt Service"},
                                                               {"contact_person", nullptr},
                                                               {"street", "Am Bahnhof 3"},
                                                               {"plz_city", "50667 Köln"}}});
})
