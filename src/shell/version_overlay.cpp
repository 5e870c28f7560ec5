#include "shell/version_overlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/discard_from_layout.h"
#include "components/theme.h"
#include "shell/home_icons.h"

namespace home {

namespace {

constexpr int noteIconSize = 30;
const QColor reducedGrey(0x9e, 0x9e, 0x9e);
const QColor amber(0xff, 0xc1, 0x07);

// The note's icon, with an amber star badge for premium notes; the badge keeps its colour in the
// reduced-colour mode.
QPixmap noteIcon(const VersionInfo &info, bool reducedColor, qreal ratio)
{
    const int size = noteIconSize + 8;
    QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = reducedColor ? reducedGrey : QColor::fromRgba(info.icon.color);
    painter.drawPixmap(QRect(0, 4, noteIconSize, noteIconSize),
                       homeIconPixmap(noteGlyphIcon(info.icon.glyph), color, noteIconSize, ratio));
    if (info.premium) {
        const QRectF disc(size - 16, 0, 16, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(amber);
        painter.drawEllipse(disc);
        painter.drawPixmap(disc.adjusted(3, 3, -3, -3).toRect(), homeIconPixmap(HomeIcon::star, Qt::white, 10, ratio));
    }
    return pixmap;
}

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

VersionOverlay::VersionOverlay(bool reducedColor, QWidget *parent, Clock clock)
    : QWidget(parent)
    , m_clock(std::move(clock))
    , m_reducedColor(reducedColor)
    , m_browser(m_clock())
{
    setObjectName(QStringLiteral("versionOverlay"));
    setAttribute(Qt::WA_NoMousePropagation);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("versionPanel"));
    m_panel->installEventFilter(this);

    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(20, 20, 20, 20);
    m_scroll = new QScrollArea(m_panel);
    m_scroll->setObjectName(QStringLiteral("versionScrollArea"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    panelLayout->addWidget(m_scroll);

    auto *content = new QWidget(m_scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(16);

    column->addLayout(buildHeader(content));
    buildWarning(content);
    column->addWidget(m_warning);

    m_notes = new QWidget(content);
    m_notesLayout = new QVBoxLayout(m_notes);
    m_notesLayout->setContentsMargins(0, 0, 0, 0);
    m_notesLayout->setSpacing(16);
    column->addWidget(m_notes);
    column->addStretch(1);
    m_scroll->setWidget(content);

    m_close = new QToolButton(m_panel);
    m_close->setObjectName(QStringLiteral("versionCloseButton"));
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(22, 22));
    m_close->setFixedSize(36, 36);
    m_close->setToolTip(QStringLiteral("Schließen"));

    connect(m_backButton, &QToolButton::clicked, this, &VersionOverlay::back);
    connect(m_forwardButton, &QToolButton::clicked, this, &VersionOverlay::forward);
    connect(m_close, &QToolButton::clicked, this, &VersionOverlay::closeRequested);
    // Escape closes the overlay wherever the focus is in its window, as it would close a dialog.
    auto *escape =
        new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &VersionOverlay::closeRequested, Qt::WindowShortcut);
    escape->setObjectName(QStringLiteral("versionEscapeShortcut"));
    connect(&Theme::instance(), &Theme::changed, this, &VersionOverlay::rebuild);

    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    rebuild();
}

QHBoxLayout *VersionOverlay::buildHeader(QWidget *content)
{
    auto *header = new QHBoxLayout();
    header->setSpacing(10);
    m_backButton = new QToolButton(content);
    m_backButton->setObjectName(QStringLiteral("versionBackButton"));
    m_backButton->setAutoRaise(true);
    m_backButton->setIconSize(QSize(28, 28));
    header->addWidget(m_backButton);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    m_heading = new QLabel(content);
    m_heading->setObjectName(QStringLiteral("versionHeadingLabel"));
    m_heading->setAlignment(Qt::AlignHCenter);
    m_heading->setCursor(Qt::PointingHandCursor);
    m_heading->installEventFilter(this);
    QFont headingFont = m_heading->font();
    headingFont.setPixelSize(28);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    titles->addWidget(m_heading);
    m_question = new QLabel(content);
    m_question->setObjectName(QStringLiteral("versionQuestionLabel"));
    m_question->setAlignment(Qt::AlignHCenter);
    QFont questionFont = m_question->font();
    questionFont.setPixelSize(21);
    m_question->setFont(questionFont);
    titles->addWidget(m_question);
    header->addLayout(titles, 1);
    m_forwardButton = new QToolButton(content);
    m_forwardButton->setObjectName(QStringLiteral("versionForwardButton"));
    m_forwardButton->setAutoRaise(true);
    m_forwardButton->setIconSize(QSize(28, 28));
    header->addWidget(m_forwardButton);
    return header;
}

void VersionOverlay::buildWarning(QWidget *content)
{
    m_warning = new QWidget(content);
    m_warning->setObjectName(QStringLiteral("versionWarning"));
    auto *warningRow = new QHBoxLayout(m_warning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(12);
    auto *warningIcon = new QLabel(m_warning);
    warningIcon->setPixmap(homeIconPixmap(HomeIcon::warning, amber, noteIconSize, devicePixelRatioF()));
    warningIcon->setAlignment(Qt::AlignTop);
    warningRow->addWidget(warningIcon, 0, Qt::AlignTop);
    m_warningText = wrappedLabel(QString(), m_warning);
    m_warningText->setObjectName(QStringLiteral("versionWarningLabel"));
    warningRow->addWidget(m_warningText, 1);
}

void VersionOverlay::back()
{
    m_browser.back();
    rebuild();
}

void VersionOverlay::forward()
{
    m_browser.forward();
    rebuild();
}

void VersionOverlay::tapHeading()
{
    if (m_browser.tapHeading(m_clock()))
        Q_EMIT gameRequested();
}

int VersionOverlay::textColumnWidth() const
{
    return width() > 550 ? 390 : qMax(120, width() - 160);
}

QWidget *VersionOverlay::noteRow(const VersionInfo &info, QWidget *parent) const
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("versionNoteRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("versionNoteIconLabel"));
    icon->setPixmap(noteIcon(info, m_reducedColor, devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *title = wrappedLabel(info.title, row);
    title->setObjectName(QStringLiteral("versionNoteTitleLabel"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto *text = wrappedLabel(info.text, row);
    text->setObjectName(QStringLiteral("versionNoteTextLabel"));
    texts->addWidget(text);
    auto *textColumn = new QWidget(row);
    textColumn->setLayout(texts);
    textColumn->setFixedWidth(textColumnWidth());
    layout->addWidget(textColumn);
    layout->addStretch(1);
    return row;
}

void VersionOverlay::rebuild()
{
    const ThemeColors &colors = themeColors();
    const qreal ratio = devicePixelRatioF();
    QColor dimmed = reducedGrey;
    dimmed.setAlphaF(0.5);
    m_backButton->setIcon(
        QIcon(homeIconPixmap(HomeIcon::arrowBack, m_browser.isFirstEntry() ? dimmed : colors.onSurface, 28, ratio)));
    m_forwardButton->setIcon(
        QIcon(homeIconPixmap(HomeIcon::arrowForward, m_browser.isLastEntry() ? dimmed : colors.onSurface, 28, ratio)));
    m_close->setIcon(QIcon(homeIconPixmap(HomeIcon::close, colors.onSurface, 22, ratio)));
    m_heading->setText(m_browser.heading());
    m_question->setText(m_browser.question());

    const Version &shown = m_browser.shownEntry();
    m_warning->setVisible(shown.specialMessage.has_value());
    m_warningText->setText(shown.specialMessage.value_or(QString()));
    m_warningText->setFixedWidth(textColumnWidth());
    m_warningText->setStyleSheet(QStringLiteral("color: %1;").arg(reducedGrey.name()));

    deleteLayoutItems(m_notesLayout);
    for (const VersionInfo &info : shown.infos)
        m_notesLayout->addWidget(noteRow(info, m_notes));
    placePanel();
    update();
}

void VersionOverlay::placePanel()
{
    const int panelWidth = width() > 550 ? 500 : width() - 50;
    const int panelHeight = int(height() * 0.8);
    m_panel->setGeometry((width() - panelWidth) / 2, (height() - panelHeight) / 2, panelWidth, panelHeight);
    m_close->move(panelWidth - m_close->width() - 8, 8);
    m_close->raise();
}

void VersionOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

void VersionOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 77));
}

void VersionOverlay::mousePressEvent(QMouseEvent *event)
{
    // The veil catches clicks: the page below is not reachable while the notes are shown.
    event->accept();
}

bool VersionOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    } else if (watched == m_heading && event->type() == QEvent::MouseButtonPress) {
        tapHeading();
        return true;
    } else if (watched == m_panel && event->type() == QEvent::Paint) {
        QPainter painter(m_panel);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(m_panel->rect()), 16, 16);
        painter.fillPath(path, themeColors().surface);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace home
