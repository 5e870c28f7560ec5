/*
 * Small factories for labels that differ in weight, colour and text format, sharing `makeBold` for
 * the weight.
 */
#include "components/plain_label.h"

#include <QLabel>

#include "components/form_heading.h"
#include "components/theme.h"

QLabel *plainLabel(const QString &text, QWidget *parent, bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (bold)
        makeBold(label);
    return label;
}

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    makeBold(label);
    return label;
}

QLabel *greyNote(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // The colour is written into the style sheet as text when the note is made, so a later theme
    // change does not reach an existing note.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
    return label;
}

QLabel *pageTitleLabel(const QString &text, QWidget *parent)
{
    return formHeading(text, {.style = TextStyle{25, QFont::Bold}}, parent);
}

void makeBold(QWidget *widget)
{
    // Works on a copy, since a widget's font changes only through `setFont`.
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}
