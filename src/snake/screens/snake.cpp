#include "snake/screens/snake.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/cover_painting.h"
#include "components/full_page.h"
#include "snake/screens/snake_board.h"

namespace {

constexpr int maxColumnWidth = 500;
constexpr int boardToControls = 10;
constexpr int pageMargin = 16;
constexpr int roundButtonSize = 64;

enum class Glyph { play, pause, back };

QIcon glyphIcon(Glyph glyph, const QColor &colour, int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const double s = size;
    switch (glyph) {
    case Glyph::play: {
        QPainterPath path;
        path.moveTo(s * 0.3, s * 0.2);
        path.lineTo(s * 0.82, s * 0.5);
        path.lineTo(s * 0.3, s * 0.8);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    case Glyph::pause:
        painter.drawRoundedRect(QRectF(s * 0.24, s * 0.2, s * 0.17, s * 0.6), 2, 2);
        painter.drawRoundedRect(QRectF(s * 0.59, s * 0.2, s * 0.17, s * 0.6), 2, 2);
        break;
    case Glyph::back: {
        QPen pen(colour, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(s * 0.2, s * 0.5), QPointF(s * 0.8, s * 0.5));
        QPainterPath head;
        head.moveTo(s * 0.45, s * 0.25);
        head.lineTo(s * 0.2, s * 0.5);
        head.lineTo(s * 0.45, s * 0.75);
        painter.drawPath(head);
        break;
    }
    }
    painter.end();
    return QIcon(pixmap);
}

QPushButton *roundButton(const QString &objectName, const QColor &colour, Glyph glyph, const QString &toolTip)
{
    auto *button = new QPushButton;
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(roundButtonSize, roundButtonSize);
    button->setIcon(glyphIcon(glyph, Qt::white, 36));
    button->setIconSize(QSize(36, 36));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: %2px; }"
                                         "QPushButton:hover { background: %3; }"
                                         "QPushButton:pressed { background: %4; }")
                              .arg(colour.name())
                              .arg(roundButtonSize / 2)
                              .arg(colour.lighter(115).name(), colour.darker(115).name()));
    return button;
}

// The end veil: it lies over the whole page and takes every pointer event, so only its own button and
// the back arrow above it remain usable.
class GameOverOverlay : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 153));
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// A bold, centred label `times` the size of `base`, in `colour` (as a style sheet writes it).
QLabel *boldGameLabel(const QString &text, const QString &name, const QFont &base, qreal times, const QString &colour)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    QFont font = base;
    font.setBold(true);
    font.setPointSizeF(QFontInfo(base).pointSizeF() * times);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

Snake::Snake(QWidget *parent, SnakeGame::RandomSource random)
    : QWidget(parent)
    , m_game(std::move(random))
    , m_background(QStringLiteral(":/assets/background.jpg"))
{
    setObjectName(QStringLiteral("snakePage"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_timer.setObjectName(QStringLiteral("tickTimer"));
    m_timer.setInterval(tickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &Snake::onTick);

    m_board = new SnakeBoard(m_game, this);

    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("snakeControls"));
    auto *controlsLayout = new QHBoxLayout(m_controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->setSpacing(40);
    m_playButton =
        roundButton(QStringLiteral("playButton"), QColor(0x43, 0xa0, 0x47), Glyph::play, QStringLiteral("Start"));
    m_pauseButton =
        roundButton(QStringLiteral("pauseButton"), QColor(0xe5, 0x39, 0x35), Glyph::pause, QStringLiteral("Pause"));
    m_scoreLabel = boldGameLabel(QStringLiteral("0"), QStringLiteral("scoreLabel"), font(), 7,
                                 QStringLiteral("rgba(255, 255, 255, 128)"));
    controlsLayout->addWidget(m_playButton, 0, Qt::AlignVCenter);
    controlsLayout->addWidget(m_scoreLabel, 0, Qt::AlignVCenter);
    controlsLayout->addWidget(m_pauseButton, 0, Qt::AlignVCenter);
    connect(m_playButton, &QPushButton::clicked, this, &Snake::startTicking);
    connect(m_pauseButton, &QPushButton::clicked, this, &Snake::pause);

    m_gameOverOverlay = new GameOverOverlay(this);
    m_gameOverOverlay->setObjectName(QStringLiteral("gameOverOverlay"));
    auto *overlayLayout = new QVBoxLayout(m_gameOverOverlay);
    overlayLayout->setAlignment(Qt::AlignCenter);
    overlayLayout->setSpacing(8);
    QLabel *title = boldGameLabel(QStringLiteral("Game Over"), QStringLiteral("gameOverTitleLabel"), font(), 4,
                                  QStringLiteral("white"));
    m_gameOverTextLabel = new QLabel;
    m_gameOverTextLabel->setObjectName(QStringLiteral("gameOverTextLabel"));
    m_gameOverTextLabel->setStyleSheet(QStringLiteral("color: white;"));
    m_gameOverTextLabel->setAlignment(Qt::AlignCenter);
    auto *backToWork = new QPushButton(QStringLiteral("Zurück an die Arbeit"));
    backToWork->setObjectName(QStringLiteral("backToWorkButton"));
    backToWork->setCursor(Qt::PointingHandCursor);
    backToWork->setStyleSheet(QStringLiteral("QPushButton { background: #757575; color: white; border: none;"
                                             " border-radius: 8px; padding: 10px 22px; }"
                                             "QPushButton:hover { background: #8a8a8a; }"));
    connect(backToWork, &QPushButton::clicked, this, &Snake::leaveRequested);
    overlayLayout->addWidget(title);
    overlayLayout->addWidget(m_gameOverTextLabel);
    overlayLayout->addSpacing(20);
    overlayLayout->addWidget(backToWork, 0, Qt::AlignHCenter);
    m_gameOverOverlay->hide();

    // The arrow takes the theme's text colour; a disc of the window colour behind it keeps it readable
    // on the dark picture in either theme.
    m_backButton = new QToolButton(this);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setToolTip(QStringLiteral("Zurück"));
    m_backButton->setFocusPolicy(Qt::NoFocus);
    m_backButton->setCursor(Qt::PointingHandCursor);
    m_backButton->setFixedSize(44, 44);
    m_backButton->setIconSize(QSize(28, 28));
    m_backButton->setIcon(glyphIcon(Glyph::back, palette().color(QPalette::WindowText), 28));
    QColor disc = palette().color(QPalette::Window);
    disc.setAlpha(210);
    m_backButton->setStyleSheet(QStringLiteral("QToolButton { background: rgba(%1, %2, %3, %4); border: none;"
                                               " border-radius: 22px; }")
                                    .arg(disc.red())
                                    .arg(disc.green())
                                    .arg(disc.blue())
                                    .arg(disc.alpha()));
    connect(m_backButton, &QToolButton::clicked, this, &Snake::leaveRequested);

    render();
}

void Snake::startTicking()
{
    // A second press while the game runs keeps the one timer going rather than restarting its step.
    if (m_game.state().gameOver || m_timer.isActive())
        return;
    m_timer.start();
}

void Snake::pause()
{
    m_timer.stop();
}

void Snake::onTick()
{
    m_game.tick();
    if (m_game.state().gameOver)
        m_timer.stop();
    render();
}

void Snake::render()
{
    const SnakeState &state = m_game.state();
    const QString score = QString::number(state.score);
    if (m_scoreLabel->text() != score) {
        m_scoreLabel->setText(score);
        layoutChildren();
    }
    m_gameOverTextLabel->setText(state.gameOverText);
    if (m_gameOverOverlay->isHidden() == state.gameOver) {
        m_gameOverOverlay->setVisible(state.gameOver);
        m_backButton->raise();
    }
    m_board->update();
}

void Snake::layoutChildren()
{
    m_gameOverOverlay->setGeometry(rect());
    m_backButton->move(pageMargin / 2, pageMargin / 2);

    const QSize controls = m_controls->sizeHint();
    const int widthLimit = std::min(maxColumnWidth, width() - 2 * pageMargin);
    const int heightLimit = height() - 2 * pageMargin - boardToControls - controls.height();
    int side = std::min(widthLimit, heightLimit);
    side = std::max(side - side % SnakeGame::boardSize, SnakeGame::boardSize * 10);

    const int top = std::max(pageMargin, (height() - side - boardToControls - controls.height()) / 2);
    m_board->setGeometry((width() - side) / 2, top, side, side);
    m_controls->setGeometry((width() - controls.width()) / 2, top + side + boardToControls, controls.width(),
                            controls.height());
}

void Snake::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), Qt::black);
    drawCovering(painter, rect(), m_background);
    painter.fillRect(rect(), QColor(0, 0, 0, 26));
}

void Snake::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void Snake::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutChildren();
    setFocus(Qt::OtherFocusReason);
}

void Snake::keyPressEvent(QKeyEvent *event)
{
    // Repeats of a held key are not presses.
    if (!event->isAutoRepeat())
        m_game.keyPressed(event->key());
    event->accept();
}

void Snake::keyReleaseEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat())
        m_game.keyReleased(event->key());
    event->accept();
}

Snake *showSnakeGame(QWidget *parent)
{
    QWidget *window = parent ? parent->window() : nullptr;
    auto *page = new Snake(window);
    QObject::connect(page, &Snake::leaveRequested, page, &QObject::deleteLater);
    if (!window)
        page->setWindowTitle(QStringLiteral("Morvantis"));
    showAsFullPage(page, parent, QSize(800, 800));
    page->setFocus(Qt::OtherFocusReason);
    return page;
}
