#include "features/jobs/screens/checklist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/icons.h"
#include "components/theme.h"

namespace jobs {

namespace jobchecklist {

constexpr int marksWidth = 500;

IconKind markIcon(int mark)
{
    switch (mark) {
    case 0:
        return IconKind::check;
    case 1:
        return IconKind::close;
    default:
        return IconKind::backspace;
    }
}

QColor markColour(int mark)
{
    switch (mark) {
    case 0:
        return QColor(0x43, 0xa0, 0x47);
    case 1:
        return QColor(0xe5, 0x39, 0x35);
    default:
        return QColor(0x1e, 0x88, 0xe5);
    }
}

} // namespace jobchecklist

Checklist::Checklist(QList<JobChecklist> items, QWidget *parent)
    : QWidget(parent)
    , m_items(std::move(items))
{
    setObjectName(QStringLiteral("checklistScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new CustomAppBar(QStringLiteral("Wareneingangs- / Warenausgangsprüfung"), this);
    bar->setObjectName(QStringLiteral("checklistAppBar"));
    connect(bar, &CustomAppBar::backRequested, this, [this] { Q_EMIT left(m_items); });
    layout->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(20, 15, 20, 20);
    auto *header = new QWidget(content);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    for (const QString &text : {QStringLiteral("Eingangstest"), QStringLiteral("Ausgangstest")}) {
        auto *label = new QLabel(QStringLiteral("<b>%1</b>").arg(text), header);
        label->setFixedWidth(3 * 30 + 2 * 4 + 30);
        headerLayout->addWidget(label);
    }
    headerLayout->addStretch();
    rows->addWidget(header);
    for (int i = 0; i < m_items.size(); ++i)
        rows->addWidget(checklistTile(i));
    rows->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
}

QWidget *Checklist::checklistTile(int index)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("checklistRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 5, 0, 5);
    auto *marks = new QWidget(row);
    marks->setFixedWidth(jobchecklist::marksWidth);
    auto *marksLayout = new QHBoxLayout(marks);
    marksLayout->setContentsMargins(0, 0, 0, 0);
    marksLayout->setSpacing(4);
    QList<QToolButton *> boxes;
    for (const bool intake : {true, false}) {
        for (int mark = 0; mark < 3; ++mark) {
            auto *box = new QToolButton(marks);
            box->setObjectName(intake ? QStringLiteral("intakeMarkButton") : QStringLiteral("exitMarkButton"));
            box->setFixedSize(30, 30);
            box->setAutoRaise(true);
            connect(box, &QToolButton::clicked, this, [this, index, intake, mark] { choose(index, intake, mark); });
            marksLayout->addWidget(box);
            boxes.append(box);
        }
        marksLayout->addSpacing(30);
    }
    auto *criteria = new QLabel(QStringLiteral("<b>%1</b>").arg(m_items.at(index).criteria.toHtmlEscaped()), marks);
    criteria->setObjectName(QStringLiteral("criteriaLabel"));
    marksLayout->addWidget(criteria, 1);
    layout->addWidget(marks);
    m_marks.append(boxes);

    auto *remark = new CustomTextField({.label = QStringLiteral("Bemerkungen"),
                                        .keyboardType = CustomKeyboardType::multiline,
                                        .labelAsHint = true,
                                        .maxLength = 700},
                                       row);
    remark->setObjectName(QStringLiteral("remarkField"));
    remark->setText(m_items.at(index).notes);
    connect(remark, &CustomTextField::changed, this, [this, index, remark] {
        m_items[index] = m_items.at(index).copyWith(std::nullopt, std::nullopt, remark->text());
    });
    layout->addWidget(remark, 1);
    paintMarks(index);
    return row;
}

void Checklist::choose(int index, bool intake, int mark)
{
    const JobChecklist &entry = m_items.at(index);
    if ((intake ? entry.before : entry.after) == mark)
        return;
    m_items[index] = intake ? entry.copyWith(std::nullopt, mark) : entry.copyWith(mark);
    paintMarks(index);
}

void Checklist::paintMarks(int index)
{
    const JobChecklist &entry = m_items.at(index);
    const ThemeColors &colors = themeColors();
    const QList<QToolButton *> &boxes = m_marks.at(index);
    for (int i = 0; i < boxes.size(); ++i) {
        const int mark = i % 3;
        const bool chosen = (i < 3 ? entry.before : entry.after) == mark;
        QToolButton *box = boxes.at(i);
        box->setChecked(chosen);
        box->setProperty("chosen", chosen);
        box->setIcon(kitIcon(jobchecklist::markIcon(mark), chosen ? QColor(Qt::white) : colors.muted));
        const QColor fill =
            chosen ? jobchecklist::markColour(mark) : (Theme::instance().isDark() ? colors.panel : colors.surface);
        box->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 4px; }").arg(fill.name()));
    }
}

} // namespace jobs
