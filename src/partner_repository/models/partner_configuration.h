#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// The fixed description of an outside partner service that the program carries with it.
struct PartnerConfiguration {
    QString name;        // shown to the user
    QString description; // text of the partner page
    QString logoAsset;
    QString imageAsset;
    QString websiteUrl; // the service's public website (https)
    QString clientId;   // the program's identifier at the service
    QString appHost;    // host of the service's web application, for links to its records
    QString apiHost;
    QString id;
    QString useCase; // the backend's name of the partner, in paths and on the wire

    bool operator==(const PartnerConfiguration &) const = default;
};

Q_DECLARE_METATYPE(PartnerConfiguration)

// The accounting service Lexware Office, the one partner the program knows.
const PartnerConfiguration &lexwareOfficeConfiguration();

// Every partner the program knows.
const QList<PartnerConfiguration> &partnerConfigurations();
