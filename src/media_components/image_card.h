#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QWidget>

class MediaButton;

// One collected picture or PDF as a 120 x 90 tile with a dotted border: the picture cropped to fill,
// a red PDF symbol, or a camera symbol for an empty entry. A non-empty entry can be deleted.
class ImageCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardWidth = 120;
    static constexpr int cardHeight = 90;

    explicit ImageCard(const QByteArray &bytes, QWidget *parent = nullptr);

    bool isPdf() const { return m_pdf; }
    bool isEmptyEntry() const { return m_bytes.isEmpty(); }

Q_SIGNALS:
    void deleteRequested();
    // A picture (neither PDF nor empty) was tapped.
    void opened();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QByteArray m_bytes;
    bool m_pdf = false;
    QPixmap m_picture;
    MediaButton *m_deleteButton = nullptr;
};
