#include "features/jobs/dialogs/signature_ui_dialog.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/style.h"
#include "components/theme.h"

SignatureArea::SignatureArea(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("signatureArea"));
    setMinimumSize(500, 220);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SignatureArea::clear()
{
    m_strokes.clear();
    update();
}

void SignatureArea::paintStrokes(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF &stroke : m_strokes) {
        if (stroke.size() == 1)
            painter.drawPoint(stroke.first());
        else
            painter.drawPolyline(stroke);
    }
}

QByteArray SignatureArea::toPng() const
{
    QImage image(size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintStrokes(painter);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void SignatureArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(QColor(0xbd, 0xbd, 0xbd), 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const int baseline = height() - 40;
    painter.drawLine(30, baseline, width() - 30, baseline);
    paintStrokes(painter);
}

void SignatureArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_drawing = true;
    m_strokes.append(QPolygonF{event->position()});
    update();
}

void SignatureArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drawing || m_strokes.isEmpty())
        return;
    m_strokes.last().append(event->position());
    update();
}

void SignatureArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_drawing = false;
}

SignatureUiDialog::SignatureUiDialog(const JobToSign &, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("signatureUiDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);
    auto *heading = new QLabel(QStringLiteral("Unterschrift"), this);
    heading->setFont(scaledFont(heading->font(), 1.4, QFont::Bold));
    layout->addWidget(heading);
    m_area = new SignatureArea(this);
    layout->addWidget(m_area, 1);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(20);
    const ThemeColors &colors = themeColors();
    auto *cancel = new ContainerIconButton({.text = QStringLiteral("Abbrechen"),
                                            .icon = IconKind::cancel,
                                            .background = colors.error,
                                            .foreground = colors.onError},
                                           this);
    cancel->setObjectName(QStringLiteral("signatureCancelButton"));
    auto *clear = new ContainerIconButton({.text = QStringLiteral("Feld leeren"),
                                           .icon = IconKind::deleteForever,
                                           .background = colors.panel,
                                           .foreground = colors.onSurface},
                                          this);
    clear->setObjectName(QStringLiteral("signatureClearButton"));
    auto *confirm = new ContainerIconButton({.text = QStringLiteral("Bestätigen"), .icon = IconKind::check}, this);
    confirm->setObjectName(QStringLiteral("signatureConfirmButton"));
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);

    connect(cancel, &QAbstractButton::clicked, this, &SignatureUiDialog::cancelled);
    connect(clear, &QAbstractButton::clicked, m_area, &SignatureArea::clear);
    connect(confirm, &QAbstractButton::clicked, this, [this] {
        // An empty field is no signature: confirming it would store a blank picture as one.
        if (m_area->isEmpty())
            return;
        Q_EMIT confirmed(m_area->toPng());
    });
}

QCoro::Task<std::optional<QByteArray>> showSignatureUiDialog(QWidget *context, JobToSign request)
{
    auto *body = new SignatureUiDialog(request);
    auto *dialog = new CustomDialog(body, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("signatureDialog"));
    auto signature = std::make_shared<std::optional<QByteArray>>();
    QObject::connect(body, &SignatureUiDialog::confirmed, dialog, [dialog, signature](const QByteArray &png) {
        *signature = png;
        dialog->accept();
    });
    QObject::connect(body, &SignatureUiDialog::cancelled, dialog, &QDialog::reject);
    dialog->open();
    co_await dialogFinished(dialog);
    co_return *signature;
}
