/*
 * Builds the small widgets that the job editor's sections reuse and carries a picker's reported
 * suggestion into its field and the caller's callback. The selection mark is tied together by its
 * object name: badge sets it and showSelectionBadge searches for it, so both strings must stay
 * equal.
 */
#include "features/jobs/screens/job_editor_parts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "components/custom_text_field.h"
#include "components/editor_page.h"
#include "components/form_fields.h"
#include "components/theme.h"
#include "core/utils/german_number.h"

namespace jobs::jobscreen {

QWidget *hBox(QWidget *parent, std::initializer_list<QWidget *> widgets, int spacing)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // The same stretch for each widget shares the row's width evenly, as far as their size limits
    // allow.
    for (QWidget *widget : widgets)
        layout->addWidget(widget, 1);
    return row;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    return formHeading(text, 1.3, parent);
}

QToolButton *iconButton(IconKind icon, const QString &tooltip, const QString &name, QWidget *parent, QColor color)
{
    // A default QColor is invalid, which here selects the theme's primary colour.
    return iconToolButton(kitIcon(icon, color.isValid() ? color : themeColors().primary), name, tooltip, 24, parent);
}

QLabel *badge(IconKind icon, const QString &tooltip, QWidget *parent, QColor color)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("selectionBadge"));
    label->setPixmap(kitPixmap(icon, color.isValid() ? color : themeColors().primary, 20));
    label->setToolTip(tooltip);
    return label;
}

bool takeHighlighted(CustomTextField *field, const std::optional<SuggestionResult> &result, int highlighted,
                     const std::function<void(const SuggestionItem &)> &choose)
{
    // Guards the at() below: with 3 records the indexes 0 to 2 pass, while -1 and 3 count as
    // nothing taken.
    if (!result || highlighted < 0 || highlighted >= result->records.size())
        return false;
    const SuggestionItem item = result->records.at(highlighted);
    // The text is set before choose runs, so whatever choose sets off already finds the record's
    // text in the field.
    field->setText(item.text);
    choose(item);
    return true;
}

void showSelectionBadge(CustomTextField *field, bool shown)
{
    // findChildren searches all levels, so the mark is found however deep the field nests its
    // suffix.
    for (QLabel *mark : field->findChildren<QLabel *>(QStringLiteral("selectionBadge")))
        mark->setVisible(shown);
}

QLabel *parentCountBadge(int count, QWidget *parent)
{
    auto *label = new QLabel(QString::number(count), parent);
    label->setObjectName(QStringLiteral("parentCountBadge"));
    label->setAlignment(Qt::AlignCenter);
    // A side of 20 with the border radius of 10 below makes a circle.
    label->setFixedSize(20, 20);
    label->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; font-size: 11px;")
                             .arg(themeColors().primary.name(), themeColors().onPrimary.name()));
    label->setToolTip(QString::number(count) + QStringLiteral(" Übergeordnete\nKunden"));
    return label;
}

QString amountText(double amount)
{
    return formatDecimal(amount);
}

void launch(QCoro::Task<void> task)
{
    // The application object is the context because it outlives the screens; the callback is empty
    // as there is no result to pass on.
    QCoro::connect(std::move(task), qApp, [] {});
}

} // namespace jobs::jobscreen
