#pragma once

#include <array>
#include <optional>
#include <utility>

#include <QString>

// What a receipt line refers to.
enum class ReferenceDomain { part, job, device, invoice, receipt, downPayment, other };

// The wire text carried in "reference_domain" ("PART", "DOWN_PAYMENT" ...).
inline QString referenceDomainWireText(ReferenceDomain domain)
{
    switch (domain) {
    case ReferenceDomain::part:
        return QStringLiteral("PART");
    case ReferenceDomain::job:
        return QStringLiteral("JOB");
    case ReferenceDomain::device:
        return QStringLiteral("DEVICE");
    case ReferenceDomain::invoice:
        return QStringLiteral("INVOICE");
    case ReferenceDomain::receipt:
        return QStringLiteral("RECEIPT");
    case ReferenceDomain::downPayment:
        return QStringLiteral("DOWN_PAYMENT");
    case ReferenceDomain::other:
        return QStringLiteral("OTHER");
    }
    return {};
}

// Exact, case-sensitive match; none for an unknown text.
inline std::optional<ReferenceDomain> referenceDomainFromWireText(const QString &text)
{
    static constexpr std::array domains{
        ReferenceDomain::part,    ReferenceDomain::job,         ReferenceDomain::device, ReferenceDomain::invoice,
        ReferenceDomain::receipt, ReferenceDomain::downPayment, ReferenceDomain::other};
    for (const ReferenceDomain domain : domains) {
        if (referenceDomainWireText(domain) == text)
            return domain;
    }
    return std::nullopt;
}
