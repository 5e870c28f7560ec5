/*
 * Shows pictures one at a time in a frameless modal dialog that covers the parent's screen.
 * Buttons and keys both lead to showStep, which moves the index and, if it moved, lets showCurrent
 * decode that picture and update the arrows. Only the picture on view is decoded; the others stay
 * as bytes.
 */
#include "media_components/image_pager_dialog.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "media_components/media_button.h"
#include "media_components/zoomable_image_view.h"
#include "platform/picture_bytes.h"

// The start is clamped to the list: with 3 pictures, 5 becomes 2 and -1 becomes 0. For an empty
// list the inner max lifts the upper bound from -1 to 0, as std::clamp needs a range that is not
// reversed.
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
    m_buttons = PagerButtons::create(
        this, [this] { reject(); }, [this](int by) { showStep(by); });

    if (const QScreen *screen = parent ? parent->screen() : nullptr)
        setGeometry(screen->geometry());
    else
        resize(1024, 768);
    showCurrent();
}

void ImagePagerDialog::showStep(int by)
{
    if (stepPagerIndex(m_index, by, m_pictures.size()))
        showCurrent();
}

void ImagePagerDialog::showCurrent()
{
    // An empty list has no element to ask for, so the view is cleared before at() could be
    // reached.
    if (m_pictures.isEmpty()) {
        m_view->setPixmap({});
    } else {
        QPixmap pixmap;
        if (loadPicture(pixmap, m_pictures.at(m_index)))
            m_view->setPixmap(pixmap);
        else
            m_view->setMessage(QStringLiteral("Das Bild kann nicht angezeigt werden"));
    }
    // Each arrow shows only when there is a picture on its side; with one picture or none both are
    // hidden.
    m_buttons.previous->setVisible(m_index > 0);
    m_buttons.next->setVisible(m_index + 1 < m_pictures.size());
}

void ImagePagerDialog::placeControls()
{
    m_view->setGeometry(rect());
    m_buttons.place(size());
}

// The first placement comes from here too, as the constructor sets a size but doesn't place the
// controls.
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
    // A step of 0 means the key doesn't turn pages; it goes on to QDialog, which closes on Escape.
    if (const int by = pagerKeyStep(event->key())) {
        showStep(by);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

ImagePagerDialog *showImagePager(QWidget *context, const QList<QByteArray> &pictures, int start)
{
    auto *pager = new ImagePagerDialog(pictures, start, context);
    // The pager deletes itself on closing, so the returned pointer must not be used after that.
    pager->setAttribute(Qt::WA_DeleteOnClose);
    pager->open();
    return pager;
}
