// The exit PIN of the stamping terminals: the backend keeps only whether one is set, never shows it.

#include "support/test_backend.h"

MORVANTIS_TEST_BACKEND_EXTENSION(terminal_exit_pin, [](TestBackend &backend) {
    backend.route("PUT", QStringLiteral("/time-terminal/exit-pin"), [&backend](const BackendRequest &request) {
        const Json body = request.json();
        const auto pin = body.find("pin");
        const bool valid = pin != body.end() && pin->is_string() && pin->get<std::string>().size() >= 4 &&
                           pin->get<std::string>().size() <= 8 &&
                           pin->get<std::string>().find_first_not_of("0123456789") == std::string::npos;
        if (!valid)
            return BackendResponse::error(400, QStringLiteral("Der PIN muss aus 4 bis 8 Ziffern bestehen"));
        const QString settings = QStringLiteral("time-tracking-settings");
        const Json flag = {{"id", "shop"}, {"has_terminal_exit_pin", true}};
        if (!backend.updateRecord(settings, QStringLiteral("shop"), flag))
            backend.seed(settings, flag);
        return BackendResponse::json({{"has_terminal_exit_pin", true}});
    });
})
