#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "components/custom_text_field.h"
#include "core/bloc/text_controller.h"

class QAbstractButton;
class QBoxLayout;
class QIcon;
class QToolButton;

// Builds one row's field and keeps it where the row says.
CustomTextField *makeField(const FieldRow &row, QWidget *parent = nullptr);
// Builds the rows in order, appends them to `layout` (a row `beside` the one before on its line) and
// returns them in the same order. A form whose fields carry a record uses a FieldTable instead.
QList<CustomTextField *> addFields(QBoxLayout *layout, const QList<FieldRow> &rows);

// Binds `field` to `controller` both ways, as a row's `controller` does.
void bindText(CustomTextField *field, TextController *controller);

// The borderless icon button of app bars, rows and cards.
QToolButton *iconToolButton(const QIcon &icon, const QString &name, const QString &tooltip = {}, int iconSize = 24,
                            QWidget *parent = nullptr);

// Makes `action` what a click on `button` does, in place of what the button was given to do before
// (a list's cell button taken over for another record).
void setClickAction(QAbstractButton *button, std::function<void()> action);

// A field's suggestion source over a record search that answers with the total count and one page of
// records (`QCoro::Task<std::pair<qint64, QList<Record>>>(QString)`); each record is shown by its
// `toString()` and carried as its value.
template <typename Record, typename Query>
std::function<QCoro::Task<SuggestionResult>(QString)> recordSuggestions(Query query)
{
    return [query = std::move(query)](QString text) -> QCoro::Task<SuggestionResult> {
        // Copied before the first suspension: the field may replace its source while this one waits.
        const Query search = query;
        const auto answer = co_await search(text);
        SuggestionResult result;
        result.totalCount = int(answer.first);
        for (const Record &record : answer.second)
            result.records.append(SuggestionItem{record.toString(), QVariant::fromValue(record)});
        co_return result;
    };
}

// Offers the choices that contain the typed text, ignoring case; all of them for an empty text.
std::function<QCoro::Task<SuggestionResult>(QString)> choiceSuggestions(const QStringList &choices);

// The suggestion item a record is shown as in a field that offers records of its kind.
template <typename Record> SuggestionItem recordItem(const Record &record)
{
    return SuggestionItem{record.toString(), QVariant::fromValue(record)};
}

template <typename Record> std::optional<SuggestionItem> recordItem(const std::optional<Record> &record)
{
    if (!record)
        return std::nullopt;
    return recordItem(*record);
}

// Ends a field's offer to create a record: waits for `editor`, the record editor opened for a new one.
// While `owner` still exists (and `usable`, when given, holds) a saved record goes to `take`, and then
// `field` has the focus again.
template <typename Record>
QCoro::Task<void> takeCreatedRecord(QWidget *owner, CustomTextField *field, QCoro::Task<std::optional<Record>> editor,
                                    std::function<void(const Record &)> take, std::function<bool()> usable = {})
{
    const QPointer<QWidget> alive(owner);
    const std::optional<Record> created = co_await std::move(editor);
    if (!alive || (usable && !usable()))
        co_return;
    if (created)
        take(*created);
    field->focusInput();
}
