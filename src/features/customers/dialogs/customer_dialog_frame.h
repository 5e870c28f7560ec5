#pragma once

#include <QString>

#include "components/form_dialog_column.h"

class QWidget;

namespace customers {

// The frame shared by the customer editor's dialogs; their close icon is the "cancelIconButton".
inline FormDialog customerFormDialog(QWidget *context, const QString &objectName, const QString &heading,
                                     const QString &explanation)
{
    return makeFormDialog(context, objectName, heading, explanation, QStringLiteral("cancelIconButton"));
}

} // namespace customers
