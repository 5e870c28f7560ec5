/*
 * Holds the built-in partner descriptions as function-local statics: each is built on the first
 * call, once even with several threads, and the returned references stay valid until the program
 * ends.
 */
#include "partner_repository/models/partner_configuration.h"

const PartnerConfiguration &lexwareOfficeConfiguration()
{
    // The MORVANTIS_ macros must expand to string literals, since QStringLiteral takes nothing
    // else, and the initialisers must follow the order of the struct's fields.
    static const PartnerConfiguration configuration{
        .name = QStringLiteral("Lexware Office"),
        .description = QStringLiteral(
            "Mit der Online-Unternehmenslösung Lexware Office erledigt sich Ihre Buchhaltung fast automatisch. Von "
            "der digitalen Belegerfassung über die Rechnungstellung bis hin zur Buchhaltung in Sekunden."),
        .logoAsset = QStringLiteral("assets/lexoffice_logo.png"),
        .imageAsset = QStringLiteral("assets/Lexoffice.png"),
        .websiteUrl = QStringLiteral(MORVANTIS_LEXWARE_WEBSITE_URL),
        .clientId = QStringLiteral(MORVANTIS_LEXWARE_CLIENT_ID),
        .appHost = QStringLiteral(MORVANTIS_LEXWARE_APP_HOST),
        .apiHost = QStringLiteral(MORVANTIS_LEXWARE_API_HOST),
        .id = QStringLiteral("lexware-office"),
        .useCase = QStringLiteral("lexware-office"),
    };
    return configuration;
}

const QList<PartnerConfiguration> &partnerConfigurations()
{
    static const QList<PartnerConfiguration> configurations{lexwareOfficeConfiguration()};
    return configurations;
}
