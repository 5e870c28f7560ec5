/*
 * Creates text fields from row descriptions and lays them out, and supplies small helpers for icon
 * buttons, click actions and suggestions from a fixed list. addFields runs each row through
 * makeField, so a row's `keep` pointer is filled before the layout is complete.
 */
#include "components/form_fields.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLayout>
#include <QToolButton>

CustomTextField *makeField(const FieldRow &row, QWidget *parent)
{
    auto *field = new CustomTextField(row, parent);
    if (row.keep)
        *row.keep = field;
    return field;
}

QList<CustomTextField *> addFields(QBoxLayout *layout, const QList<FieldRow> &rows)
{
    QList<CustomTextField *> fields;
    QHBoxLayout *line = nullptr;
    // For rows A, B (beside) and C, A opens a shared line because B follows beside it, B joins
    // that line, and C drops it and goes into `layout` alone.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        CustomTextField *field = makeField(rows.at(i));
        fields.append(field);
        const bool nextBeside = i + 1 < rows.size() && rows.at(i + 1).beside;
        // A first row marked `beside` has no line to join, so it is treated like any row that
        // starts one.
        if (!(rows.at(i).beside && line)) {
            line = nullptr;
            if (!nextBeside) {
                layout->addWidget(field);
                continue;
            }
            line = new QHBoxLayout();
            layout->addLayout(line);
        }
        // Side by side the fields keep their own heights, so a message under one moves no other.
        line->addWidget(field, 1, Qt::AlignTop);
    }
    return fields;
}

void bindText(CustomTextField *field, TextController *controller)
{
    field->bindController(controller);
}

QToolButton *iconToolButton(const QIcon &icon, const QString &name, const QString &tooltip, int iconSize,
                            QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    return button;
}

void setClickAction(QAbstractButton *button, std::function<void()> action)
{
    // Only connections with the button itself as receiver are removed, which is how the next line
    // registers its action. Clicks connected with another object as receiver stay.
    QObject::disconnect(button, &QAbstractButton::clicked, button, nullptr);
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
}

std::function<QCoro::Task<SuggestionResult>(QString)> choiceSuggestions(const QStringList &choices)
{
    // The list is captured by value, so the source stays usable after the caller's list is gone.
    // As nothing is awaited, the search finishes within the call.
    return [choices](QString text) -> QCoro::Task<SuggestionResult> {
        SuggestionResult result;
        for (const QString &choice : choices)
            if (choice.contains(text, Qt::CaseInsensitive))
                result.records.append(SuggestionItem{choice, choice});
        // The list is not paged, so the total equals the number of matches returned.
        result.totalCount = int(result.records.size());
        co_return result;
    };
}
