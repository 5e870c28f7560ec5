/*
 * Computes the lowest and highest total of an estimate, applies the customer's choice to a copy
 * and builds the display text, which quotes the lowest total.
 */
#include "kva_repository/models/kva.h"

#include <algorithm>

#include "core/bloc/replace_if_given.h"
#include "core/utils/german_number.h"
#include "kva_repository/entities/kva_entity.h"

double Kva::minSum() const
{
    if (requiredPositions.isEmpty())
        return kvaPrice;
    double sum = 0;
    for (const QList<KvaPosition> &group : requiredPositions) {
        // An empty group, which a gap in the wire indices leaves behind, adds nothing; min_element
        // would return end() for it, which must not be dereferenced.
        if (group.isEmpty())
            continue;
        sum += std::min_element(group.begin(), group.end(), [](const KvaPosition &a, const KvaPosition &b) {
                   return a.optionPrice < b.optionPrice;
               })->optionPrice;
    }
    return sum;
}

double Kva::topSum() const
{
    // With required groups {10, 20} and {5} and an optional group {8}, this gives 20 + 5 + 8 = 33,
    // while minSum gives 10 + 5 = 15.
    double sum = requiredPositions.isEmpty() ? kvaPrice : 0;
    auto addDearest = [&sum](const KvaGroups &groups) {
        for (const QList<KvaPosition> &group : groups) {
            double dearest = 0;
            for (const KvaPosition &position : group)
                dearest = std::max(dearest, position.optionPrice);
            sum += dearest;
        }
    };
    addDearest(requiredPositions);
    addDearest(optionalPositions);
    return sum;
}

Kva Kva::copyWith(KvaGroups required, KvaGroups optional, std::optional<Status> newStatus) const
{
    Kva copy = *this;
    // Both group lists are replaced outright, so passing an empty list clears that kind.
    copy.requiredPositions = std::move(required);
    copy.optionalPositions = std::move(optional);
    replaceIfGiven(copy.status, std::move(newStatus));
    return copy;
}

QString Kva::toString() const
{
    return QStringLiteral("Kostenvoranschlag zu Auftrag ") + jobNumber + QStringLiteral(" über ") +
           formatAmount(minSum());
}
