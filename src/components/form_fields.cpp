#include "components/form_fields.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLayout>
#include <QToolButton>

CustomTextField *makeField(const FieldRow &row, QWidget *parent)
{
    CustomTextField::Options options;
    options.label = row.label;
    options.keyboardType = row.keyboard;
    options.required = row.required;
    options.hintText = row.hint;
    options.description = row.description;
    options.validator = row.validator;
    options.suggestions = row.suggestions;
    options.maxLength = row.maxLength;
    options.allowNone = row.allowNone;
    options.enabled = row.enabled;
    options.obscureText = row.secret;
    options.revealToggle = row.secret;
    auto *field = new CustomTextField(options, parent);
    field->setObjectName(row.objectName);
    if (row.binding)
        bindText(field, row.binding);
    return field;
}

QList<CustomTextField *> addFields(QBoxLayout *layout, const QList<FieldRow> &rows)
{
    QList<CustomTextField *> fields;
    for (const FieldRow &row : rows) {
        CustomTextField *field = makeField(row);
        layout->addWidget(field);
        fields.append(field);
        if (row.keep)
            *row.keep = field;
    }
    return fields;
}

void bindText(CustomTextField *field, TextController *controller)
{
    field->setText(controller->text());
    QObject::connect(controller, &TextController::textChanged, field, [field](const QString &text) {
        if (field->text() != text)
            field->setText(text);
    });
    QObject::connect(field, &CustomTextField::changed, controller,
                     [field, controller] { controller->setText(field->text()); });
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
    QObject::disconnect(button, &QAbstractButton::clicked, button, nullptr);
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
}

std::function<QCoro::Task<SuggestionResult>(QString)> choiceSuggestions(const QStringList &choices)
{
    return [choices](QString text) -> QCoro::Task<SuggestionResult> {
        SuggestionResult result;
        for (const QString &choice : choices)
            if (choice.contains(text, Qt::CaseInsensitive))
                result.records.append(SuggestionItem{choice, choice});
        result.totalCount = int(result.records.size());
        co_return result;
    };
}
