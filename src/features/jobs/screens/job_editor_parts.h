#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "components/icons.h"
#include "components/suggestion.h"

class CustomTextField;
class QLabel;
class QToolButton;
class QWidget;

namespace jobs::jobscreen {

// The suggestions a record search answered with (its total count and one page).
template <typename Record> SuggestionResult suggestionsOf(const std::pair<qint64, QList<Record>> &page)
{
    SuggestionResult result;
    result.totalCount = static_cast<int>(page.first);
    for (const Record &record : page.second)
        result.records.append(SuggestionItem{record.toString(), QVariant::fromValue(record)});
    return result;
}

// The job editor's small parts, shared by the page and its sections.
QWidget *hBox(QWidget *parent, std::initializer_list<QWidget *> widgets, int spacing = 20);
// The heading of the editor's cards.
QLabel *heading(const QString &text, QWidget *parent);
QToolButton *iconButton(IconKind icon, const QString &tooltip, const QString &name, QWidget *parent, QColor color = {});
// The mark at the end of a picker that shows a record is chosen.
QLabel *badge(IconKind icon, const QString &tooltip, QWidget *parent, QColor color = {});
// The record a picker reported it took on leaving, shown in `field` and handed to `choose`; false when
// it took none (the field shows its text as unchosen).
bool takeHighlighted(CustomTextField *field, const std::optional<SuggestionResult> &result, int highlighted,
                     const std::function<void(const SuggestionItem &)> &choose);
// Shows or hides the mark `badge` put on `field`.
void showSelectionBadge(CustomTextField *field, bool shown);
// The round badge with the number of a customer's parent customers.
QLabel *parentCountBadge(int count, QWidget *parent);
// "12,50": the amount as the release and money inputs show it after editing.
QString amountText(double amount);
// Fires a screen coroutine that nobody awaits; its failures are logged by the logger of the caller.
void launch(QCoro::Task<void> task);

} // namespace jobs::jobscreen
