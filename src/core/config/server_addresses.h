#pragma once

#include <QString>
#include <QStringList>

// Where the program finds its backend and the public web front end. Each address is read once, in this
// order: the program option (`--api-base-url`, `--web-frontend-url`), the environment variable
// (`MORVANTIS_API_BASE_URL`, `MORVANTIS_WEB_FRONTEND_URL`), the build's default. The build's defaults
// live in one generated source file, so changing them recompiles that file only.
namespace serveraddresses {

// The backend's address, ending in "/api/v1".
QString apiBaseUrl();
// The public web front end's address that copied kiosk and calendar links start with.
QString webFrontendUrl();

// Takes the address options out of the program's arguments and keeps their values; the rest (the start
// location among them) is returned in order. "--api-base-url URL" and "--api-base-url=URL" both work.
QStringList takeOptions(const QStringList &arguments);

// The build's defaults, without options or environment.
QString compiledApiBaseUrl();
QString compiledWebFrontendUrl();

} // namespace serveraddresses
