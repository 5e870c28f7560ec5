// The backend's MCP server as the AI assistants page sees it: its address and scopes, and the
// connected assistants (collection "mcp-connections", keyed by "connection_id").

#include "support/test_backend.h"

MORVANTIS_TEST_BACKEND_EXTENSION(ai_assistants, [](TestBackend &backend) {
    backend.configureCollection(QStringLiteral("mcp-connections"), {.idKey = QStringLiteral("connection_id")});
    backend.route("GET", QStringLiteral("/mcp-connections/info"), [&backend](const BackendRequest &) {
        return BackendResponse::json(
            {{"mcp_url", QString(backend.origin() + QStringLiteral("/mcp")).toStdString()},
             {"scopes",
              Json::array(
                  {{{"scope", "read"}, {"label", "Daten lesen"}, {"description", nullptr}, {"admin_only", false}},
                   {{"scope", "write"}, {"label", nullptr}, {"admin_only", false}},
                   {{"scope", "billing"}, {"label", "Rechnungen und Zahlungen"}, {"admin_only", false}},
                   {{"scope", "admin"}, {"label", "  "}, {"admin_only", true}}})}});
    });
})
