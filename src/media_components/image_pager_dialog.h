#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>

#include "media_components/pager_buttons.h"

class ZoomableImageView;

// Pages through pictures over the whole screen, each zoomable; paging stops at both ends.
class ImagePagerDialog : public QDialog {
    Q_OBJECT

public:
    ImagePagerDialog(QList<QByteArray> pictures, int start, QWidget *parent = nullptr);

    int currentIndex() const { return m_index; }
    // The picture `by` places on (-1 the one before); nothing past either end.
    void showStep(int by);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showCurrent();
    void placeControls();

    QList<QByteArray> m_pictures;
    int m_index = 0;
    ZoomableImageView *m_view = nullptr;
    PagerButtons m_buttons;
};

// Opens the pager over `context`'s screen; it deletes itself when closed.
ImagePagerDialog *showImagePager(QWidget *context, const QList<QByteArray> &pictures, int start);
