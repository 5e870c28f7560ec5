#pragma once

#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QWidget>

#include "signature_repository/models/job_to_sign.h"

// The white field the customer signs in with the mouse or a pen; each stroke is kept so that "Feld
// leeren" can start over.
class SignatureArea : public QWidget {
    Q_OBJECT

public:
    explicit SignatureArea(QWidget *parent = nullptr);

    bool isEmpty() const { return m_strokes.isEmpty(); }
    void clear();
    // The signature as a PNG picture of the field, black on white.
    QByteArray toPng() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintStrokes(QPainter &painter) const;

    QList<QPolygonF> m_strokes;
    bool m_drawing = false;
};

// The signature on this workstation: a drawing area with "Abbrechen", "Feld leeren" and "Bestätigen".
class SignatureUiDialog : public QWidget {
    Q_OBJECT

public:
    explicit SignatureUiDialog(const JobToSign &request, QWidget *parent = nullptr);

    SignatureArea *area() const { return m_area; }

Q_SIGNALS:
    void confirmed(const QByteArray &png);
    void cancelled();

private:
    SignatureArea *m_area = nullptr;
};

// Lets the customer sign on this workstation; the drawn signature as PNG bytes, none when the dialog
// was cancelled or closed, or confirmed without a stroke.
QCoro::Task<std::optional<QByteArray>> showSignatureUiDialog(QWidget *context, JobToSign request);
