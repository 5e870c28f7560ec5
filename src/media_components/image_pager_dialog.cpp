#include "media_components/image_pager_dialog.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "media_components/media_button.h"
#include "media_components/zoomable_image_view.h"

namespace {

constexpr int controlMargin = 20;

MediaButton *overlayButton(AnyIcon icon, const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new MediaButton(icon, {}, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFill(QColor(66, 66, 66, 200));
    button->setForeground(Qt::white);
    button->setRadius(24);
    button->setIconSize(26);
    button->setFixedButtonSize(48, 48);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ImagePagerDialog::ImagePagerDialog(QList<QByteArray> pictures, int start, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_pictures(std::move(pictures))
    , m_index(std::clamp(start, 0, std::max<int>(0, m_pictures.size() - 1)))
{
    setObjectName(QStringLiteral("imagePagerDialog"));
    setModal(true);
    QPalette dark = palette();
    dark.setColor(QPalette::WindowText, Qt::white);
    setPalette(dark);

    m_view = new ZoomableImageView(this);
    m_closeButton = overlayButton(IconKind::close, QStringLiteral("closeButton"), QStringLiteral("Schließen"), this);
    m_previousButton =
        overlayButton(IconKind::arrowBack, QStringLiteral("previousButton"), QStringLiteral("Vorheriges Bild"), this);
    m_nextButton =
        overlayButton(MediaIcon::arrowForward, QStringLiteral("nextButton"), QStringLiteral("Nächstes Bild"), this);
    connect(m_closeButton, &MediaButton::clicked, this, &QDialog::reject);
    connect(m_previousButton, &MediaButton::clicked, this, &ImagePagerDialog::showPrevious);
    connect(m_nextButton, &MediaButton::clicked, this, &ImagePagerDialog::showNext);

    if (const QScreen *screen = parent ? parent->screen() : nullptr)
        setGeometry(screen->geometry());
    else
        resize(1024, 768);
    showCurrent();
}

void ImagePagerDialog::showPrevious()
{
    if (m_index <= 0)
        return;
    --m_index;
    showCurrent();
}

void ImagePagerDialog::showNext()
{
    if (m_index + 1 >= m_pictures.size())
        return;
    ++m_index;
    showCurrent();
}

void ImagePagerDialog::showCurrent()
{
    if (m_pictures.isEmpty()) {
        m_view->setPixmap({});
    } else {
        QPixmap pixmap;
        if (pixmap.loadFromData(m_pictures.at(m_index)))
            m_view->setPixmap(pixmap);
        else
            m_view->setMessage(QStringLiteral("Das Bild kann nicht angezeigt werden"));
    }
    m_previousButton->setVisible(m_index > 0);
    m_nextButton->setVisible(m_index + 1 < m_pictures.size());
}

void ImagePagerDialog::placeControls()
{
    m_view->setGeometry(rect());
    m_closeButton->move(width() - controlMargin - m_closeButton->width(), controlMargin);
    m_previousButton->move(controlMargin, (height() - m_previousButton->height()) / 2);
    m_nextButton->move(width() - controlMargin - m_nextButton->width(), (height() - m_nextButton->height()) / 2);
}

void ImagePagerDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

void ImagePagerDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void ImagePagerDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        showPrevious();
        break;
    case Qt::Key_Right:
        showNext();
        break;
    default:
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}

ImagePagerDialog *showImagePager(QWidget *context, const QList<QByteArray> &pictures, int start)
{
    auto *pager = new ImagePagerDialog(pictures, start, context);
    pager->setAttribute(Qt::WA_DeleteOnClose);
    pager->open();
    return pager;
}
