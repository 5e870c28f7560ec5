#include "components/cell_link_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

CellLinkButton::CellLinkButton(const QString &text, Look look, QWidget *parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setProperty("cellLink", look == Look::mobile ? QStringLiteral("mobile") : QStringLiteral("plain"));
}

QString CellLinkButton::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void CellLinkButton::setLinkText(const QString &text)
{
    setText(text);
    updateLinkToolTip();
}

void CellLinkButton::updateLinkToolTip()
{
    setToolTip(shownText() != text() ? text() : QString());
}

void CellLinkButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}

void CellLinkButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    updateLinkToolTip();
}
