#include "history_components/history_image_viewer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "components/full_page.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "history_components/history_picture.h"
#include "media_components/deliver.h"
#include "media_components/media_button.h"
#include "media_components/picture_cache.h"
#include "media_components/zoomable_image_view.h"
#include "platform/picture_bytes.h"

namespace {

QCoro::Task<QByteArray> downloadWith(BinaryDownloader download, QString url)
{
    co_return co_await download(url);
}

// The entry's date, author and message over a gradient that darkens the bottom of the page.
class EntryInfo : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, height(), 0, 0);
        gradient.setColorAt(0, QColor(0, 0, 0, Theme::instance().isDark() ? 204 : 77));
        gradient.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(rect(), gradient);
    }
};

} // namespace

HistoryImageViewer::HistoryImageViewer(JobHistory entry, BinaryDownloader download, QWidget *parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_images(m_entry.images)
    , m_download(std::move(download))
{
    setObjectName(QStringLiteral("historieImageViewer"));
    // The keys work once the page was clicked; it does not take the focus by itself.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_imageView = new ZoomableImageView(m_content);
    contentLayout->addWidget(m_imageView);

    m_info = new EntryInfo(this);
    m_info->setObjectName(QStringLiteral("entryInfo"));
    auto *infoLayout = new QVBoxLayout(m_info);
    infoLayout->setContentsMargins(20, 40, 20, 40);
    infoLayout->setSpacing(0);
    auto *heading = new QLabel(QStringLiteral("Historieneintrag:"), m_info);
    heading->setObjectName(QStringLiteral("entryHeadingLabel"));
    makeBold(heading);
    auto *dateLine =
        new QLabel(historyDateText(m_entry.date, m_entry.external) + QStringLiteral(" - ") + m_entry.creator, m_info);
    dateLine->setObjectName(QStringLiteral("entryDateLabel"));
    auto *message = new QLabel(m_entry.message, m_info);
    message->setObjectName(QStringLiteral("entryMessageLabel"));
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    for (QLabel *label : {heading, dateLine, message})
        label->setStyleSheet(QStringLiteral("color: white;"));
    infoLayout->addWidget(heading);
    infoLayout->addWidget(dateLine);
    infoLayout->addSpacing(10);
    infoLayout->addWidget(message);
    infoLayout->addSpacing(15);
    auto *deleteButton = new MediaButton(IconKind::deleteForever, QStringLiteral("Bild löschen"), m_info);
    deleteButton->setObjectName(QStringLiteral("deleteImageButton"));
    deleteButton->setFill(QColor(0xd3, 0x2f, 0x2f));
    deleteButton->setForeground(Qt::white);
    deleteButton->setRadius(8);
    deleteButton->setIconSize(18);
    deleteButton->setFixedButtonSize(deleteButton->sizeHint().width() - 20, 30);
    infoLayout->addWidget(deleteButton, 0, Qt::AlignLeft);
    connect(deleteButton, &MediaButton::clicked, this, &HistoryImageViewer::deleteCurrent);

    m_buttons = PagerButtons::create(
        this, [this] { Q_EMIT closeRequested(); }, [this](int by) { showStep(by); });

    showCurrent();
}

void HistoryImageViewer::showStep(int by)
{
    if (stepPagerIndex(m_index, by, m_images.size()))
        showCurrent();
}

void HistoryImageViewer::deleteCurrent()
{
    if (m_images.isEmpty())
        return;
    m_images.removeAt(m_index);
    Q_EMIT imagesChanged(m_images);
    if (m_images.isEmpty()) {
        Q_EMIT closeRequested();
        return;
    }
    // After the last of several the one before it shows: the index never points past the end.
    m_index = std::min<int>(m_index, m_images.size() - 1);
    showCurrent();
}

void HistoryImageViewer::showCurrent()
{
    ++m_shownSerial;
    // Every PDF gets a page of its own, so that paging to another one loads it afresh.
    if (m_pdfPage)
        delete m_pdfPage.data();
    m_imageView->setPixmap({});
    m_imageView->show();

    m_buttons.previous->setEnabled(m_index > 0);
    m_buttons.next->setEnabled(m_index + 1 < m_images.size());
    if (m_images.isEmpty())
        return;

    const JobHistoryImage &image = m_images.at(m_index);
    if (isShownAsPdf(image)) {
        m_imageView->hide();
        m_pdfPage = new PdfPage(image.imageBytes, image.imageUrl, m_download, m_content);
        m_content->layout()->addWidget(m_pdfPage);
        m_pdfPage->show();
        return;
    }
    loadPicture(image);
}

void HistoryImageViewer::loadPicture(const JobHistoryImage &image)
{
    QPixmap pixmap;
    if (image.imageBytes) {
        if (::loadPicture(pixmap, *image.imageBytes))
            m_imageView->setPixmap(pixmap);
        else
            m_imageView->setMessage(QStringLiteral("Das Bild kann nicht angezeigt werden"));
        return;
    }
    if (const std::optional<QByteArray> cached = cachedPicture(image.imageUrl)) {
        ::loadPicture(pixmap, *cached);
        m_imageView->setPixmap(pixmap);
        return;
    }
    if (!m_download) {
        m_imageView->setMessage(QStringLiteral("Das Bild konnte nicht geladen werden"));
        return;
    }
    m_imageView->setMessage(QStringLiteral("Das Bild wird geladen..."));
    const quint64 serial = m_shownSerial;
    const QString url = image.imageUrl;
    deliver(
        this, downloadWith(m_download, url),
        [this, serial, url](QByteArray bytes) {
            QPixmap loaded;
            const bool readable = ::loadPicture(loaded, bytes);
            if (readable)
                rememberPicture(url, bytes);
            // An answer for a picture paged away from is kept for later but not shown.
            if (serial != m_shownSerial)
                return;
            if (readable)
                m_imageView->setPixmap(loaded);
            else
                m_imageView->setMessage(QStringLiteral("Das Bild kann nicht angezeigt werden"));
        },
        [this, serial](const std::exception &) {
            if (serial == m_shownSerial)
                m_imageView->setMessage(QStringLiteral("Das Bild konnte nicht geladen werden"));
        });
}

void HistoryImageViewer::placeControls()
{
    m_content->setGeometry(rect());
    const int infoHeight = m_info->sizeHint().height();
    m_info->setGeometry(0, height() - infoHeight, width(), infoHeight);
    m_buttons.place(size());
    m_info->raise();
    m_buttons.raise();
}

void HistoryImageViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void HistoryImageViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeColors().background);
}

void HistoryImageViewer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
    } else if (const int by = pagerKeyStep(event->key())) {
        showStep(by);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

HistoryImageViewer *showHistoryImageViewer(QWidget *parent, const JobHistory &entry, BinaryDownloader download,
                                           std::function<void(const QList<JobHistoryImage> &)> onImagesChanged)
{
    auto *viewer = new HistoryImageViewer(entry, std::move(download));
    QObject::connect(viewer, &HistoryImageViewer::closeRequested, viewer, &QObject::deleteLater);
    if (onImagesChanged)
        QObject::connect(viewer, &HistoryImageViewer::imagesChanged, viewer, std::move(onImagesChanged));
    // The keys answer only after the page was clicked: the viewer does not take the focus itself.
    showAsFullPage(viewer, parent);
    return viewer;
}
