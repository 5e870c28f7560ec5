#include "features/settings/general_settings/screens/color_choice_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "components/dialog_service.h"
#include "components/icons.h"
#include "components/theme.h"

namespace settings {

namespace {

const char *const colorLensDrawing =
    R"(<path d="M12 3.5a8.5 8.5 0 1 0 0 17c1.3 0 1.8-1 1.3-2-.6-1.2.2-2.5 1.6-2.5H17a3.5 3.5 0 0 0 3.5-3.5c0-5-3.8-9-8.5-9z"/><circle cx="7.5" cy="12" r="1.2" fill="C"/><circle cx="10" cy="7.5" r="1.2" fill="C"/><circle cx="15" cy="7.8" r="1.2" fill="C"/>)";

} // namespace

ColorChoiceRow::ColorChoiceRow(Options options, std::shared_ptr<DialogService> dialogs, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_dialogs(std::move(dialogs))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(50, 0, 0, 0); // the circle is painted in the margin
    row->setSpacing(10);
    auto *lens = new QToolButton();
    lens->setObjectName(m_options.namePrefix + QStringLiteral("PickButton"));
    lens->setIcon(lineDrawingIcon(colorLensDrawing, themeColors().primary));
    lens->setIconSize(QSize(24, 24));
    lens->setAutoRaise(true);
    lens->setToolTip(m_options.tooltip);
    connect(lens, &QToolButton::clicked, this, &ColorChoiceRow::pick);
    row->addWidget(lens);
    auto *reset = new QPushButton(QStringLiteral("Zurücksetzen"));
    reset->setObjectName(m_options.namePrefix + QStringLiteral("ResetButton"));
    reset->setFlat(true);
    reset->setCursor(Qt::PointingHandCursor);
    connect(reset, &QPushButton::clicked, this, [this] { Q_EMIT colorChosen(m_options.resetColor); });
    row->addWidget(reset);
    row->addStretch();
    setMinimumHeight(44);
}

void ColorChoiceRow::setColor(quint32 argb)
{
    if (argb == m_color)
        return;
    m_color = argb;
    update();
}

void ColorChoiceRow::pick()
{
    [](QPointer<ColorChoiceRow> self) -> QCoro::Task<void> {
        const std::optional<QColor> chosen = co_await self->m_dialogs->showColorPickerDialog(
            self, self->m_options.pickerTitle, QColor::fromRgba(self->m_color));
        if (self && chosen)
            Q_EMIT self->colorChosen(chosen->rgba());
    }(this);
}

void ColorChoiceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(themeColors().outline, 1));
    painter.setBrush(QColor::fromRgba(m_color));
    painter.drawEllipse(QPointF(20, height() / 2.0), 20, 20);
}

} // namespace settings
