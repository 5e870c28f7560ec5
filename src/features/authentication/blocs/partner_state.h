#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "partner_repository/models/partner_configuration.h"
#include "partner_repository/models/partner_connection.h"

namespace authentication {

enum class PartnerStatus {
    loading, // the initial status
    success,
    failure,
};

// The shop's connections to partner services and the partners the program knows.
struct PartnerState {
    PartnerStatus status = PartnerStatus::loading;
    QList<PartnerConnection> previousPartnerConnections; // the connections of the state this one was made from
    QList<PartnerConnection> partnerConnections;
    QList<PartnerConfiguration> partnerConfigurations = ::partnerConfigurations();
    std::optional<QString> message; // the text of the last failure
    // The sign-in page that was started but that the browser could not open: the user opens it by hand.
    std::optional<QString> unopenedSignInAddress;

    // `previousPartnerConnections` always becomes the old `partnerConnections`; a message or list that
    // is not given keeps its value; the unopened sign-in address is dropped.
    PartnerState copyWith(PartnerStatus nextStatus, std::optional<QString> nextMessage = std::nullopt,
                          std::optional<QList<PartnerConnection>> nextConnections = std::nullopt) const;

    // Whether one of the connections is to `partner`.
    bool isConnected(const PartnerConfiguration &partner) const;
    bool isLexwareOfficeConnected() const { return isConnected(lexwareOfficeConfiguration()); }
    // The host of Lexware Office's app while the shop is connected to it, for the repositories that
    // link records there; none otherwise.
    std::optional<QString> lexwareOfficeHost() const
    {
        if (!isLexwareOfficeConnected())
            return std::nullopt;
        return lexwareOfficeConfiguration().appHost;
    }

    bool operator==(const PartnerState &) const = default;
};

} // namespace authentication
