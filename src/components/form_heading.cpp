/*
 * Turns a HeadingLook into a label, and stacks such a label with an optional gap and explanation
 * to form a section. Fields left at their defaults leave the label's own settings alone, except
 * that the default look is still bold.
 */
#include "components/form_heading.h"

#include <QBoxLayout>
#include <QLabel>

#include "components/editor_page.h"

QLabel *formHeading(const QString &text, const HeadingLook &look, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = look.style ? look.style->font(label->font()) : scaledFont(label->font(), look.scale, QFont::Bold);
    // Applied last, so a point size replaces the size from `style` or `scale` while the weight
    // stays.
    if (look.pointSize > 0)
        font.setPointSize(look.pointSize);
    label->setFont(font);
    if (!look.objectName.isEmpty())
        label->setObjectName(look.objectName);
    if (look.alignment)
        label->setAlignment(look.alignment);
    if (look.wordWrap)
        label->setWordWrap(true);
    if (look.format != Qt::AutoText)
        label->setTextFormat(look.format);
    return label;
}

QLabel *addFormSection(QBoxLayout *layout, const QString &heading, const QString &explanation, const HeadingLook &look,
                       int gap)
{
    QLabel *title = formHeading(heading, look);
    // The gap goes in before the title, so it separates the section from what is above it.
    if (gap >= 0)
        layout->addSpacing(gap);
    layout->addWidget(title);
    if (!explanation.isEmpty())
        layout->addWidget(formExplanation(explanation));
    return title;
}
