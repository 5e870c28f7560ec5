// The Lexware Office sign-in's return and the accounting service's contacts as the first
// synchronisation reads them: what the partner and synchronisation pages send beyond the shop state.

#include "support/test_backend.h"

MORVANTIS_TEST_BACKEND_EXTENSION(partner_sync, [](TestBackend &backend) {
    // The browser's return hands over the code; the backend checks the state it issued with the
    // sign-in address ("s3cr3t", see the login route) and then stores and announces the connection.
    backend.route("POST", QStringLiteral("/partner-connections/lexware-office/token"),
                  [&backend](const BackendRequest &request) {
                      const Json body = Json::parse(request.body.toStdString(), nullptr, false);
                      if (!body.is_object() || body.value("state", std::string()) != "s3cr3t" ||
                          body.value("code", std::string()).empty())
                          return BackendResponse::error(400, QStringLiteral("invalid state"));
                      backend.createRecord(QStringLiteral("partner-connections"),
                                           {{"use_case", "lexware-office"},
                                            {"user_id", "lex-user-1"},
                                            {"access_expires", "2027-01-01T00:00:00.000Z"},
                                            {"refresh_expires", "2027-06-01T00:00:00.000Z"},
                                            {"connection_id", "lex-connection-1"}});
                      return BackendResponse::empty(204);
                  },
                  {.requiresAuth = false});

    backend.route("GET", QStringLiteral("/customers/lexware-office"), [&backend](const BackendRequest &) {
        const std::vector<Json> contacts = backend.records(QStringLiteral("lexware-office-contacts"));
        Json entities = Json::array();
        for (const Json &contact : contacts)
            entities.push_back(contact);
        return BackendResponse::json({{"entities", entities}, {"count", entities.size()}});
    });
})
