// Demo AI assistants: two connected ones of the administrator, one of them never used yet.

#include "support/demo_data.h"
#include "support/test_backend.h"

MORVANTIS_DEMO_SEEDER(ai_assistants, [](TestBackend &backend, const DemoSignIn &signIn) {
    backend.seedMany(QStringLiteral("mcp-connections"), {
                                                            {{"connection_id", "mcp-7f3a"},
                                                             {"client_name", "Claude"},
                                                             {"user_email", signIn.email.toStdString()},
                                                             {"user_name", "Anna Berg"},
                                                             {"scopes", Json::array({"read", "write", "billing"})},
                                                             {"created_at", "2026-11-02T08:15:00.000Z"},
                                                             {"last_used_at", "2026-12-14T16:42:00.000Z"},
                                                             {"expires_at", "2027-02-02T08:15:00.000Z"}},
                                                            {{"connection_id", "mcp-91c0"},
                                                             {"client_name", "ChatGPT"},
                                                             {"user_email", signIn.email.toStdString()},
                                                             {"user_name", nullptr},
                                                             {"scopes", Json::array({"read"})},
                                                             {"created_at", "2026-12-10T10:05:00.000Z"},
                                                             {"last_used_at", nullptr}},
                                                        });
})
