#include "components/custom_app_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"

CustomAppBar::CustomAppBar(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(56);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 0, 16, 0);
    m_layout->setSpacing(0);

    m_backButton = new QToolButton(this);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setAutoRaise(true);
    m_backButton->setCursor(Qt::PointingHandCursor);
    m_backButton->setIconSize(QSize(24, 24));
    m_backButton->setFixedSize(40, 40);
    m_backButton->setToolTip(QStringLiteral("Zurück"));
    connect(m_backButton, &QToolButton::clicked, this, &CustomAppBar::backRequested);
    m_layout->addWidget(m_backButton);
    m_layout->addSpacing(12);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setFont(scaledFont(font(), 1.45, QFont::DemiBold));
    m_layout->addWidget(m_title);
    m_layout->addStretch();

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(6);
    m_layout->addLayout(m_actions);
    restyle();
}

void CustomAppBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString CustomAppBar::title() const
{
    return m_title->text();
}

void CustomAppBar::setButton(ContainerIconButton *button)
{
    if (m_button)
        m_button->deleteLater();
    m_button = button;
    if (!button)
        return;
    button->setParent(this);
    const int titleIndex = m_layout->indexOf(m_title);
    m_layout->insertSpacing(titleIndex + 1, 30);
    m_layout->insertWidget(titleIndex + 2, button);
}

void CustomAppBar::addAction(QWidget *action)
{
    action->setParent(this);
    m_actions->addWidget(action);
}

void CustomAppBar::setBackVisible(bool visible)
{
    m_backButton->setVisible(visible);
}

void CustomAppBar::restyle()
{
    const ThemeColors &c = themeColors();
    m_backButton->setIcon(kitIcon(IconKind::arrowBack, c.onPrimary));
    setTextColor(m_title, c.onPrimary);
    // The bar's icon buttons (the back arrow and the pages' actions) are drawn in the colour on primary.
    // Left to the style, a hovered one got the light button colour of the surfaces, which swallowed its
    // light drawing into a plain square; here the hover is a veil of the icons' own colour.
    QColor hover = c.onPrimary;
    hover.setAlphaF(0.16);
    QColor pressed = c.onPrimary;
    pressed.setAlphaF(0.28);
    const QString sheet = QStringLiteral("QToolButton { border: none; border-radius: 8px; background: transparent; }"
                                         "QToolButton:hover { background: %1; }"
                                         "QToolButton:pressed { background: %2; }"
                                         "QToolButton#backButton { border-radius: 20px; }")
                              .arg(hover.name(QColor::HexArgb), pressed.name(QColor::HexArgb));
    // Setting a style sheet changes the palette, which lands here again.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

void CustomAppBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void CustomAppBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeColors().primary);
}
