#pragma once

#include <array>
#include <optional>
#include <utility>

#include <QString>

#include "core/utils/enum_texts.h"

// What a receipt line refers to.
enum class ReferenceDomain { part, job, device, invoice, receipt, downPayment, other };

inline constexpr std::array referenceDomainWireTexts{"PART",    "JOB",          "DEVICE", "INVOICE",
                                                     "RECEIPT", "DOWN_PAYMENT", "OTHER"};
static_assert(referenceDomainWireTexts.size() == std::size_t(ReferenceDomain::other) + 1);

// The wire text carried in "reference_domain" ("PART", "DOWN_PAYMENT" ...).
inline QString referenceDomainWireText(ReferenceDomain domain)
{
    return enumText(domain, referenceDomainWireTexts);
}

// Exact, case-sensitive match; none for an unknown text.
inline std::optional<ReferenceDomain> referenceDomainFromWireText(const QString &text)
{
    return enumFromText<ReferenceDomain>(text, referenceDomainWireTexts);
}
