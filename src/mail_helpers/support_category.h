#pragma once

#include <QMetaType>
#include <QString>

// The kind of a support request, in the order the support page lists them.
enum class SupportCategory {
    generalRequest,
    errorRequest,
    aboRequest,
    featureRequest,
    other,
};

// What the support page shows for the category.
QString supportCategoryLabel(SupportCategory category);
// What goes to the backend as "ticketType"; differs from the label for aboRequest.
QString supportTicketType(SupportCategory category);

Q_DECLARE_METATYPE(SupportCategory)
