#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "job_repository/models/job_history.h"
#include "media_components/pager_buttons.h"
#include "media_components/pdf_page.h"

class QLabel;
class QStackedLayout;
class ZoomableImageView;

// The full-page viewer of one history entry's pictures: pages through them (PDFs as documents,
// pictures zoomable), shows the entry's date, author and message, and deletes pictures.
//
// It works on its own copy of the picture list and reports every change through `imagesChanged`; the
// job editor takes the new list into the entry. Deleting the last picture closes the page.
class HistoryImageViewer : public QWidget {
    Q_OBJECT

public:
    HistoryImageViewer(JobHistory entry, BinaryDownloader download, QWidget *parent = nullptr);

    const QList<JobHistoryImage> &images() const { return m_images; }
    int currentIndex() const { return m_index; }

    // The picture `by` places on (-1 the one before); nothing past either end.
    void showStep(int by);
    void deleteCurrent();

Q_SIGNALS:
    void imagesChanged(const QList<JobHistoryImage> &images);
    // Close was pressed, Escape typed or the last picture deleted; whoever showed the page removes it.
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showCurrent();
    void placeControls();
    void loadPicture(const JobHistoryImage &image);

    JobHistory m_entry;
    QList<JobHistoryImage> m_images;
    int m_index = 0;
    BinaryDownloader m_download;
    quint64 m_shownSerial = 0;

    QWidget *m_content = nullptr;
    ZoomableImageView *m_imageView = nullptr;
    QPointer<PdfPage> m_pdfPage;
    QWidget *m_info = nullptr;
    PagerButtons m_buttons;
};

// Shows the viewer over the whole window of `parent` and hands each changed picture list to
// `onImagesChanged`. The page deletes itself when it closes.
HistoryImageViewer *showHistoryImageViewer(QWidget *parent, const JobHistory &entry, BinaryDownloader download,
                                           std::function<void(const QList<JobHistoryImage> &)> onImagesChanged);
