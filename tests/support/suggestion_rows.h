#pragma once

#include <QLabel>
#include <QStringList>

#include "components/custom_text_field.h"

// The rows of `field`'s open suggestion list as the user reads them, in order: records, the create row
// and the none row. Empty while the list is closed.
inline QStringList openSuggestionRows(const CustomTextField *field)
{
    QStringList texts;
    const auto *list = field->findChild<QWidget *>(QStringLiteral("suggestionList"));
    if (!list || !list->isVisible())
        return texts;
    for (const QWidget *row : list->findChildren<QWidget *>(QStringLiteral("suggestionRow"))) {
        if (!row->isVisible() || row->property("deleted").toBool())
            continue;
        if (const auto *text = row->findChild<QLabel *>(QStringLiteral("suggestionText")))
            texts.append(text->toolTip().isEmpty() ? text->text() : text->toolTip());
    }
    return texts;
}
