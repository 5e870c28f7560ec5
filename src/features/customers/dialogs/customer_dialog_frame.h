#pragma once

#include <QString>

#include "components/form_dialog_column.h"

class QDialog;
class QVBoxLayout;
class QWidget;

namespace customers {

// The body shared by the customer editor's dialogs; their close icon is the "cancelIconButton".
inline QVBoxLayout *customerDialogColumn(QWidget *body, QDialog *dialog, const QString &heading,
                                         const QString &explanation)
{
    return formDialogColumn(body, dialog, heading, explanation, QStringLiteral("cancelIconButton"));
}

} // namespace customers
