#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include "components/custom_text_field.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_date.h"

namespace scheduled_work {

namespace {

class ScheduledWorkAvatar : public QWidget {
public:
    ScheduledWorkAvatar(QString letter, int radius, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_letter(std::move(letter))
    {
        setFixedSize(radius * 2, radius * 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeColors().primary.lighter(140));
        painter.drawEllipse(rect());
        QFont font = painter.font();
        font.setPixelSize(qMax(8, height() / 2));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(themeColors().onPrimary);
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
};

QString scheduledWorkAvatarLetter(const std::optional<User> &user)
{
    if (!user || user->firstName.isEmpty())
        return QStringLiteral("?");
    return user->firstName.left(1).toUpper();
}

} // namespace

namespace ScheduledWorkParts {

QWidget *pickerField(IconKind icon, const QString &tooltip, const QString &caption, const QString &name, QLabel **value,
                     QToolButton **button, QLabel **note)
{
    auto *box = new QWidget();
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 4, 12, 4);
    auto *iconButton = new QToolButton();
    iconButton->setObjectName(name + QStringLiteral("Button"));
    iconButton->setIcon(kitIcon(icon, themeColors().onPrimary));
    iconButton->setIconSize(QSize(22, 22));
    iconButton->setFixedSize(40, 40);
    iconButton->setToolTip(tooltip);
    iconButton->setCursor(Qt::PointingHandCursor);
    iconButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 8px; }"
                                             "QToolButton:disabled { background: %2; }")
                                  .arg(themeColors().primary.name(), themeColors().disabled.name()));
    row->addWidget(iconButton, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto *captionLabel = new QLabel(caption);
    makeBold(captionLabel);
    auto *valueLabel = new QLabel();
    valueLabel->setObjectName(name + QStringLiteral("Label"));
    texts->addWidget(captionLabel);
    texts->addWidget(valueLabel);
    if (note) {
        auto *noteLabel = new QLabel();
        noteLabel->setObjectName(name + QStringLiteral("NoteLabel"));
        setTextColor(noteLabel, QColor(0xFF9800));
        QFont small = noteLabel->font();
        small = scaledFont(small, 0.85, small.weight());
        noteLabel->setFont(small);
        noteLabel->hide();
        texts->addWidget(noteLabel);
        *note = noteLabel;
    }
    row->addLayout(texts);
    *value = valueLabel;
    *button = iconButton;
    return box;
}

TimeRangePickers timeRangePickers(bool withDate)
{
    TimeRangePickers pickers;
    pickers.row = new QWidget();
    auto *flow = new FlowLayout(pickers.row);
    if (withDate)
        flow->addWidget(pickerField(IconKind::calendar, QStringLiteral("Datum wählen"), QStringLiteral("Datum"),
                                    QStringLiteral("date"), &pickers.date.value, &pickers.date.button));
    flow->addWidget(pickerField(IconKind::update, QStringLiteral("Beginn wählen"), QStringLiteral("Beginn"),
                                QStringLiteral("start"), &pickers.start.value, &pickers.start.button));
    flow->addWidget(pickerField(IconKind::update, QStringLiteral("Ende wählen"), QStringLiteral("Ende"),
                                QStringLiteral("end"), &pickers.end.value, &pickers.end.button, &pickers.endNote));
    pickers.endNote->setText(QStringLiteral("endet am Folgetag"));
    return pickers;
}

std::function<void(std::optional<QString>)> closingReply(QWidget *editor, std::function<void()> stopWaiting,
                                                         std::function<void()> close)
{
    const QPointer<QWidget> self(editor);
    return [self, stopWaiting = std::move(stopWaiting), close = std::move(close)](std::optional<QString> failure) {
        if (!self)
            return;
        stopWaiting();
        if (!failure) {
            close();
            return;
        }
        generateCustomFlushBar(self->window(), *failure, QStringLiteral("Fehler"), true)->show();
    };
}

QWidget *workerAvatar(const std::optional<User> &user, int radius)
{
    return new ScheduledWorkAvatar(scheduledWorkAvatarLetter(user), radius);
}

} // namespace ScheduledWorkParts

WorkerPickerField::WorkerPickerField(std::function<QList<User>()> workers, std::function<QString(const User &)> name,
                                     std::optional<User> initial, QWidget *parent)
    : QWidget(parent)
    , m_workers(std::move(workers))
    , m_name(std::move(name))
    , m_worker(std::move(initial))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CustomTextField::Options options;
    options.label = QStringLiteral("Mitarbeiter");
    options.required = true;
    options.allowNone = true;
    auto workersOf = m_workers;
    auto nameOf = m_name;
    options.suggestions = [workersOf, nameOf](QString typed) -> QCoro::Task<SuggestionResult> {
        SuggestionResult result;
        for (const User &user : workersOf()) {
            if (nameOf(user).toLower().contains(typed.toLower()))
                result.records.append(SuggestionItem{nameOf(user), QVariant::fromValue(user.email)});
        }
        result.totalCount = int(result.records.size());
        co_return result;
    };
    // Each suggestion: the worker's avatar and name.
    options.suggestionBuilder = [workersOf](const SuggestionItem &item) -> QWidget * {
        std::optional<User> user;
        for (const User &candidate : workersOf()) {
            if (candidate.email == item.value.toString())
                user = candidate;
        }
        auto *row = new QWidget();
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 2, 4, 2);
        line->addWidget(ScheduledWorkParts::workerAvatar(user, 12));
        auto *name = new QLabel(item.text);
        name->setObjectName(QStringLiteral("suggestionText"));
        line->addWidget(name, 1);
        return row;
    };
    options.onFocusLost = [this](std::optional<SuggestionResult> last, int highlighted) {
        if (!last || m_worker)
            return;
        if (highlighted >= 0 && highlighted < last->records.size()) {
            const QString email = last->records[highlighted].value.toString();
            for (const User &user : m_workers()) {
                if (user.email == email) {
                    choose(user);
                    return;
                }
            }
        }
        choose(std::nullopt);
        m_field->setText(QString());
    };
    options.objectName = QStringLiteral("workerField");
    m_field = makeField(options);
    layout->addWidget(m_field);
    m_selectedIcon = new QLabel();
    m_selectedIcon->setObjectName(QStringLiteral("workerSelectedIcon"));
    static_cast<QLabel *>(m_selectedIcon)->setPixmap(kitPixmap(IconKind::people, themeColors().primary, 20));
    m_selectedIcon->setToolTip(QStringLiteral("Es ist ein\nMitarbeiter ausgewählt"));
    m_selectedIcon->setFocusPolicy(Qt::NoFocus);
    m_field->setSuffix(m_selectedIcon);
    connect(m_field, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (!item)
            return;
        for (const User &user : m_workers()) {
            if (user.email == item->value.toString()) {
                choose(user);
                return;
            }
        }
    });
    connect(m_field, &CustomTextField::changed, this, [this] {
        if (m_worker) {
            m_worker.reset();
            showSelection();
            Q_EMIT workerChanged();
        }
    });
    if (m_worker)
        m_field->setText(m_name(*m_worker));
    showSelection();
}

void WorkerPickerField::choose(const std::optional<User> &worker)
{
    m_worker = worker;
    if (worker)
        m_field->setText(m_name(*worker));
    showSelection();
    Q_EMIT workerChanged();
}

bool WorkerPickerField::validate()
{
    showSelection();
    return !m_field->validate().has_value();
}

void WorkerPickerField::showSelection()
{
    m_selectedIcon->setVisible(m_worker.has_value());
    m_field->setSelectedValue(m_worker ? std::optional<SuggestionItem>(
                                             SuggestionItem{m_name(*m_worker), QVariant::fromValue(m_worker->email)})
                                       : std::nullopt);
}

} // namespace scheduled_work
