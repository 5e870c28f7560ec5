#include "app/centred_page.h"

#include <QFontInfo>
#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout *centredPageColumn(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    layout->addStretch(1);
    return layout;
}

QLabel *centredPageHeadline(const QString &text, const QString &name, int times, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(qMax(14, QFontInfo(font).pixelSize()) * times);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}
