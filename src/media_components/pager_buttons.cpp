/*
 * Builds the overlay buttons of a picture pager, positions them, and holds the paging arithmetic
 * that buttons and keys can share. The pager supplies the callbacks to create, then calls place
 * with its current size, since nothing here follows a resize. The index stays with the caller;
 * stepPagerIndex changes it only when the step is possible.
 */
#include "media_components/pager_buttons.h"

#include <QSize>

#include "media_components/media_button.h"

namespace {

constexpr int pagerButtonMargin = 20;

MediaButton *roundPagerButton(AnyIcon icon, const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new MediaButton(icon, {}, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFill(QColor(66, 66, 66, 200));
    button->setForeground(Qt::white);
    // Half of the 48 pixel side set below, which rounds the square into a circle.
    button->setRadius(24);
    button->setIconSize(26);
    button->setFixedButtonSize(48, 48);
    // Without this a click would move the focus to the button, and the pager would stop being the
    // first to receive the arrow keys.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

PagerButtons PagerButtons::create(QWidget *pager, const std::function<void()> &onClose,
                                  const std::function<void(int)> &onStep)
{
    PagerButtons buttons;
    buttons.close =
        roundPagerButton(IconKind::close, QStringLiteral("closeButton"), QStringLiteral("Schließen"), pager);
    buttons.previous = roundPagerButton(IconKind::arrowBack, QStringLiteral("previousButton"),
                                        QStringLiteral("Vorheriges Bild"), pager);
    buttons.next =
        roundPagerButton(MediaIcon::arrowForward, QStringLiteral("nextButton"), QStringLiteral("Nächstes Bild"), pager);
    // `pager` is the context object of the three connections, so they end when it is destroyed and
    // no callback runs on a dead pager.
    QObject::connect(buttons.close, &MediaButton::clicked, pager, onClose);
    // The lambda copies `onStep`, as the reference is only good until create returns.
    QObject::connect(buttons.previous, &MediaButton::clicked, pager, [onStep] { onStep(-1); });
    QObject::connect(buttons.next, &MediaButton::clicked, pager, [onStep] { onStep(1); });
    return buttons;
}

void PagerButtons::place(const QSize &size) const
{
    // The move sets the top left corner, so the button's own width is taken off too; it includes
    // the margin added by setFixedButtonSize.
    close->move(size.width() - pagerButtonMargin - close->width(), pagerButtonMargin);
    previous->move(pagerButtonMargin, (size.height() - previous->height()) / 2);
    next->move(size.width() - pagerButtonMargin - next->width(), (size.height() - next->height()) / 2);
}

void PagerButtons::raise() const
{
    close->raise();
    previous->raise();
    next->raise();
}

bool stepPagerIndex(int &index, int step, qsizetype count)
{
    // Checked before `index` is written: with 3 pictures, index 2 and step 1 give 3, which is
    // refused. A count of 0 refuses every step.
    const int next = index + step;
    if (next < 0 || next >= count)
        return false;
    index = next;
    return true;
}

int pagerKeyStep(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return -1;
    case Qt::Key_Right:
        return 1;
    default:
        return 0;
    }
}
