/*
 * Builds a page with either an app bar that takes the page off its stack or a heading with room
 * for content below it.
 */
#include "components/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "components/custom_app_bar.h"
#include "components/page_stack.h"
#include "components/style.h"

PlaceholderPage::PlaceholderPage(const QString &title, Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setObjectName(QStringLiteral("placeholderPage"));
    auto *layout = new QVBoxLayout(this);
    if (kind == Kind::pushedPage) {
        layout->setContentsMargins(0, 0, 0, 0);
        auto *bar = new CustomAppBar(title, this);
        bar->setObjectName(QStringLiteral("placeholderAppBar"));
        // The stack is looked up on each click, because the page is constructed before it is
        // pushed; outside a stack the click does nothing.
        connect(bar, &CustomAppBar::backRequested, this, [this] {
            if (PageStack *stack = PageStack::of(this))
                stack->pop(this);
        });
        layout->addWidget(bar);
        layout->addStretch(1);
        return;
    }
    layout->setContentsMargins(20, 20, 20, 20);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("placeholderTitleLabel"));
    heading->setFont(headingStyle.font(heading->font()));
    layout->addWidget(heading);
    layout->addStretch(1);
}

void PlaceholderPage::addContent(QWidget *content)
{
    // The constructor installs a QVBoxLayout, so the cast holds. With heading and stretch the
    // count is 2 and the content goes to index 1; further content follows in call order.
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Before the stretch that keeps everything at the top.
    column->insertWidget(column->count() - 1, content);
}
