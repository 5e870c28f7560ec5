/*
 * Lets the user choose a colour with alpha by dragging or typing. The area and the two sliders
 * only report: a mouse position goes through onPicked or onMoved to the dialog, which builds the
 * new colour, stores it in m_current with pickColor() and hands it back to the controls through
 * showColor(). Typed digits go the same way, except that the line itself is not rewritten. The
 * last hue is also kept as a property of the hue slider, since a grey has none. At the end
 * m_outcome decides whether result() gives m_current or nothing.
 */
#include "components/color_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/form_heading.h"
#include "components/style.h"
#include "components/theme.h"

namespace {

// Draws cells of 6 pixels as the ground that shows through a translucent colour; the dialog's
// alpha track, 234 by 12, takes 39 by 2 of them. Cells that stick out of the rectangle are
// clipped, and restoring the painter gives the caller its own clip back, which the slider still
// needs for the gradient it fills next.
void paintChecker(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setClipRect(rect);
    const int cell = 6;
    for (int y = 0; y * cell < rect.height(); ++y) {
        for (int x = 0; x * cell < rect.width(); ++x) {
            painter.fillRect(QRectF(rect.left() + x * cell, rect.top() + y * cell, cell, cell),
                             (x + y) % 2 ? QColor(0xcc, 0xcc, 0xcc) : QColor(Qt::white));
        }
    }
    painter.restore();
}

QString hexText(const QColor &color)
{
    return QStringLiteral("#") + color.name(QColor::HexArgb).mid(1).toUpper();
}

// Six digits are an opaque RRGGBB, eight are AARRGGBB, each with or without the #; another length
// gives nothing. Typing 80FF0000 therefore passes through 80FF00, an opaque green, and reaches the
// half transparent red at the eighth digit.
std::optional<QColor> parseHex(QString text)
{
    text = text.trimmed();
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    static const QRegularExpression hex(QStringLiteral("^([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    const QColor color(QStringLiteral("#") + text);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

} // namespace

// The square of saturation (left to right) and value (top to bottom) for the current hue.
class SaturationValueArea : public QWidget {
public:
    explicit SaturationValueArea(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("colorArea"));
        setFixedSize(300, 240);
        setCursor(Qt::CrossCursor);
    }

    void setHsv(qreal hue, qreal saturation, qreal value)
    {
        m_hue = hue;
        m_saturation = saturation;
        m_value = value;
        update();
    }

    std::function<void(qreal, qreal)> onPicked;

protected:
    // Three layers make the square: the pure hue, white fading out to the right and black growing
    // downwards. The top left is thus white, the top right the hue itself and the whole lower edge
    // black.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF area = rect();
        painter.fillRect(area, QColor::fromHsvF(qMax<qreal>(0, m_hue), 1, 1));
        QLinearGradient white(area.topLeft(), area.topRight());
        white.setColorAt(0, Qt::white);
        white.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(area, white);
        QLinearGradient black(area.topLeft(), area.bottomLeft());
        black.setColorAt(0, QColor(0, 0, 0, 0));
        black.setColorAt(1, Qt::black);
        painter.fillRect(area, black);
        painter.setRenderHint(QPainter::Antialiasing);
        // Reverses the sum in pick(), so the two must change together: saturation 0.5 and value
        // 0.75 put the marker at (150, 60) of the 300 by 240 area.
        const QPointF marker(m_saturation * width(), (1 - m_value) * height());
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(marker, 7, 7);
        painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
        painter.drawEllipse(marker, 8.5, 8.5);
    }
    void mousePressEvent(QMouseEvent *event) override { pick(event->position()); }
    void mouseMoveEvent(QMouseEvent *event) override { pick(event->position()); }

private:
    // A drag goes on sending positions after the mouse has left the area, hence the bounds: x =
    // 320 counts as saturation 1. The marker moves when the dialog answers with setHsv(), not
    // here.
    void pick(const QPointF &position)
    {
        const qreal saturation = qBound(0.0, position.x() / width(), 1.0);
        const qreal value = qBound(0.0, 1.0 - position.y() / height(), 1.0);
        if (onPicked)
            onPicked(saturation, value);
    }

    qreal m_hue = 0;
    qreal m_saturation = 0;
    qreal m_value = 0;
};

// A horizontal track with a round thumb: the hue rainbow, or the current colour's alpha.
class ColorSlider : public QWidget {
public:
    enum class Kind { hue, alpha };

    ColorSlider(Kind kind, QWidget *parent)
        : QWidget(parent)
        , m_kind(kind)
    {
        setObjectName(kind == Kind::hue ? QStringLiteral("hueSlider") : QStringLiteral("alphaSlider"));
        setFixedSize(300, 22);
        setCursor(Qt::PointingHandCursor);
    }

    void setPosition(qreal position, const QColor &color)
    {
        m_position = position;
        m_color = color;
        update();
    }

    std::function<void(qreal)> onMoved;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(8, 5, -8, -5);
        QPainterPath path;
        path.addRoundedRect(track, 6, 6);
        painter.save();
        painter.setClipPath(path);
        QLinearGradient gradient(track.topLeft(), track.topRight());
        if (m_kind == Kind::hue) {
            // Seven stops, a sixth apart; the last takes hue 0 again, so the track begins and ends
            // in red.
            for (int i = 0; i <= 6; ++i)
                gradient.setColorAt(i / 6.0, QColor::fromHsvF(i / 6.0 >= 1 ? 0 : i / 6.0, 1, 1));
        } else {
            paintChecker(painter, track);
            QColor transparent = m_color;
            transparent.setAlpha(0);
            QColor opaque = m_color;
            opaque.setAlpha(255);
            gradient.setColorAt(0, transparent);
            gradient.setColorAt(1, opaque);
        }
        painter.fillRect(track, gradient);
        painter.restore();
        const QPointF thumb(track.left() + m_position * track.width(), height() / 2.0);
        painter.setPen(QPen(QColor(0, 0, 0, 70), 1));
        painter.setBrush(Qt::white);
        painter.drawEllipse(thumb, 9, 9);
    }
    void mousePressEvent(QMouseEvent *event) override { move(event->position()); }
    void mouseMoveEvent(QMouseEvent *event) override { move(event->position()); }

private:
    // The 8 and 16 are the side margins of the track in paintEvent() and must follow them. At the
    // dialog's width of 250 the track is 234 wide: x = 125 gives 117 / 234 = 0.5, and the thumb is
    // drawn at 8 + 117 again.
    void move(const QPointF &position)
    {
        const qreal value = qBound(0.0, (position.x() - 8) / (width() - 16), 1.0);
        if (onMoved)
            onMoved(value);
    }

    Kind m_kind;
    qreal m_position = 0;
    QColor m_color;
};

ColorPickerDialog::ColorPickerDialog(const QString &title, std::optional<QColor> initial, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_current(initial)
{
    setObjectName(QStringLiteral("colorPickerDialog"));
    prepareDialogFrame(this);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // 20 on the sides, 16 above and 10 below the content, outside the room for the frame's shadow.
    const int frame = dialogFrameMargin();
    layout->setContentsMargins(frame + 20, frame + 16, frame + 20, frame + 10);
    layout->setSpacing(14);
    // The dialog takes the size its content asks for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QLabel *titleLabel = formHeading(title, {.scale = 1.45, .objectName = QStringLiteral("titleLabel")}, this);
    layout->addWidget(titleLabel);

    m_area = new SaturationValueArea(this);
    layout->addWidget(m_area);
    auto *sliders = new QHBoxLayout;
    auto *sliderColumn = new QVBoxLayout;
    m_hue = new ColorSlider(ColorSlider::Kind::hue, this);
    m_alpha = new ColorSlider(ColorSlider::Kind::alpha, this);
    // Narrower than the slider's own 300, to leave room for the preview beside it under the 300
    // wide area.
    m_hue->setFixedWidth(250);
    m_alpha->setFixedWidth(250);
    sliderColumn->addWidget(m_hue);
    sliderColumn->addWidget(m_alpha);
    sliders->setContentsMargins(0, 0, 0, 0);
    sliders->addLayout(sliderColumn);
    sliders->addStretch();
    m_preview = new QWidget(this);
    m_preview->setObjectName(QStringLiteral("colorPreview"));
    m_preview->setFixedSize(40, 40);
    sliders->addWidget(m_preview);
    layout->addLayout(sliders);

    m_hex = new QLineEdit(this);
    m_hex->setObjectName(QStringLiteral("hexEdit"));
    m_hex->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("#?[0-9a-fA-F]{0,8}")), m_hex));
    m_hex->setPlaceholderText(QStringLiteral("#AARRGGBB"));
    layout->addWidget(m_hex);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Created without a parent: the dialog becomes the owner of both buttons once their row is
    // added to its layout.
    auto *cancel = new ContainerIconButton(
        {.text = QStringLiteral("Abbrechen"), .background = panelColor(), .foreground = themeColors().onSurface});
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *save = new ContainerIconButton({.text = QStringLiteral("Speichern")});
    save->setObjectName(QStringLiteral("saveButton"));
    buttons->addWidget(cancel);
    buttons->addSpacing(10);
    buttons->addWidget(save);
    layout->addLayout(buttons);

    m_area->onPicked = [this](qreal saturation, qreal value) {
        const QColor base = m_current.value_or(QColor(0, 0, 0, 0));
        // The hue is read from the slider because m_current may be a grey, which has no hue to
        // give.
        qreal hue = m_hue->property("hue").toReal();
        QColor next = QColor::fromHsvF(hue, saturation, value);
        // A colour picked from a fully transparent start would stay invisible; make it opaque.
        next.setAlphaF(base.alpha() == 0 && !m_current ? 1.0 : base.alphaF());
        pickColor(next);
    };
    m_hue->onMoved = [this](qreal hue) {
        const QColor base = m_current.value_or(QColor::fromHsvF(0, 1, 1));
        // Hue 1 is the same red as hue 0; the cap keeps the two ends of the track apart.
        QColor next = QColor::fromHsvF(qMin(hue, 0.9999), qMax<qreal>(0, base.hsvSaturationF()), base.valueF());
        next.setAlphaF(m_current ? base.alphaF() : 1.0);
        // A grey looks the same at every hue, so the slider would seem dead on it. Such a colour,
        // or none at all, jumps to full saturation and value instead: #80808080 moved to hue 0.5
        // becomes cyan and keeps its alpha.
        if (!m_current || base.hsvSaturationF() <= 0) {
            next = QColor::fromHsvF(qMin(hue, 0.9999), 1, 1);
            next.setAlphaF(m_current ? base.alphaF() : 1.0);
        }
        m_hue->setProperty("hue", qMin(hue, 0.9999));
        pickColor(next);
    };
    m_alpha->onMoved = [this](qreal alpha) {
        // With no colour chosen yet, moving the alpha slider starts from black.
        QColor next = m_current.value_or(QColor(0, 0, 0));
        next.setAlphaF(alpha);
        pickColor(next);
    };
    // textEdited is sent for the user's own changes, not for setText(), so showColor() does not
    // lead back here. Passing false keeps the line as typed; rewriting it at six digits would put
    // an alpha in front while the user is still typing. Text that does not parse leaves the last
    // colour in place.
    connect(m_hex, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const auto parsed = parseHex(text)) {
            m_current = *parsed;
            showColor(*parsed, false);
        }
    });
    connect(save, &ContainerIconButton::clicked, this, [this] {
        m_outcome = Outcome::saved;
        accept();
    });
    // Calls the base class directly, since the dialog's own reject() stands for leaving without a
    // decision.
    connect(cancel, &ContainerIconButton::clicked, this, [this] {
        m_outcome = Outcome::cancelled;
        QDialog::reject();
    });

    // With no initial colour the controls show a transparent black, but m_current stays empty, so
    // saving at once gives none.
    showColor(initial.value_or(QColor(0, 0, 0, 0)), true);
}

std::optional<QColor> ColorPickerDialog::result() const
{
    return m_outcome == Outcome::cancelled ? std::nullopt : m_current;
}

void ColorPickerDialog::reject()
{
    // Escape or closing the window: the dialog is left, not cancelled, and hands back the colour.
    if (m_outcome != Outcome::cancelled)
        m_outcome = Outcome::dismissed;
    QDialog::reject();
}

void ColorPickerDialog::pickColor(const QColor &color)
{
    m_current = color;
    showColor(color, true);
}

// Brings the controls in line with the colour without storing it; callers set m_current first. A
// grey such as #FF808080 reports hue -1, and the last hue then stays, so that the area and the hue
// thumb do not jump to red.
void ColorPickerDialog::showColor(const QColor &color, bool updateHex)
{
    const qreal hue = color.hsvHueF() >= 0 ? color.hsvHueF() : m_hue->property("hue").toReal();
    m_hue->setProperty("hue", hue);
    m_area->setHsv(hue, qMax<qreal>(0, color.hsvSaturationF()), color.valueF());
    m_hue->setPosition(hue, color);
    m_alpha->setPosition(color.alphaF(), color);
    if (updateHex)
        m_hex->setText(hexText(color));
    m_preview->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; border: 1px solid %2;")
                                 .arg(color.name(QColor::HexArgb), themeColors().outline.name()));
}

void ColorPickerDialog::paintEvent(QPaintEvent *)
{
    paintDialogFrame(this);
}
