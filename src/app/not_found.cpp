#include "app/not_found.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/centred_page.h"
#include "assets/assets.h"
#include "components/theme.h"

NotFound::NotFound(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("notFound"));
    QVBoxLayout *layout = centredPageColumn(this);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("appIconLabel"));
    icon->setFixedSize(150, 150);
    icon->setScaledContents(true);
    icon->setPixmap(assetPixmap(QStringLiteral("assets/app_icon.png")));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(40);

    layout->addWidget(centredPageHeadline(QStringLiteral("404"), QStringLiteral("notFoundCodeLabel"), 4, this));
    layout->addSpacing(20);

    auto *text = new QLabel(QStringLiteral("Die von Ihnen aufgerufene Seite scheint nicht verfügbar zu sein.\n"
                                           "Überprüfen Sie die eingegebene URL auf Korrektheit."),
                            this);
    text->setObjectName(QStringLiteral("notFoundTextLabel"));
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #9e9e9e;"));
    layout->addWidget(text);
    layout->addStretch(1);
}

void NotFound::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeColors().surface);
}
