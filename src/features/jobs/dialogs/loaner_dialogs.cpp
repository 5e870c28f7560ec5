#include "features/jobs/dialogs/loaner_dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/theme.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "loaner_repository/loaner_repository.h"

namespace jobs {

namespace {

SuggestionItem loanerDialogItem(const Loaner &loaner)
{
    return SuggestionItem{loaner.toString(), QVariant::fromValue(loaner)};
}

// Two buttons 20 pixels apart in a row that scrolls sideways.
QWidget *loanerDialogButtonRow(const QList<QWidget *> &buttons, QWidget *parent)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setSpacing(20);
    for (QWidget *button : buttons) {
        button->setParent(row);
        layout->addWidget(button);
    }
    layout->addStretch();
    row->setAutoFillBackground(false);
    auto *scroller = new QScrollArea(parent);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(row);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroller->setMinimumHeight(row->sizeHint().height());
    return scroller;
}

} // namespace

LoanerDialog::LoanerDialog(AddJobBloc *editor, QWidget *parent)
    : JobDialogBody(
          QStringLiteral("Leihgerät"),
          QStringLiteral("Ordnen Sie dem Auftrag ein Leihgerät zu und verfolgen Sie so,\nan welchen Kunden Sie "
                         "Ihre Leihgeräte wann ausgegeben haben"),
          500, parent)
    , m_editor(editor)
    , m_selected(editor->state().loaner)
{
    setObjectName(QStringLiteral("loanerDialog"));
    std::shared_ptr<LoanerRepository> loaners = editor->repositories().loaner;
    QPointer<LoanerDialog> self(this);
    CustomTextField::Options options;
    options.label = QStringLiteral("Leihgerät");
    options.topSpacing = 0;
    options.allowFreeText = true;
    options.suggestions = [loaners, self](QString text) -> QCoro::Task<SuggestionResult> {
        const auto [count, found] = co_await loaners->queryLoaners(text, 0, true);
        SuggestionResult result{int(count), {}};
        // The selected loaner, even one lent to this job, is offered first.
        if (self && self->m_selected)
            result.records << loanerDialogItem(*self->m_selected);
        for (const Loaner &loaner : found) {
            if (!self || !self->m_selected || loaner.loanerId != self->m_selected->loanerId)
                result.records << loanerDialogItem(loaner);
        }
        co_return result;
    };
    options.objectName = QStringLiteral("loanerField");
    m_field = makeField(options, this);
    m_mark = new QLabel(this);
    m_mark->setObjectName(QStringLiteral("loanerChosenMark"));
    m_mark->setPixmap(kitPixmap(IconKind::devices, themeColors().primary, 20, devicePixelRatioF()));
    m_mark->setToolTip(QStringLiteral("Es ist ein\nLeihgerät ausgewählt"));
    m_field->setSuffix(m_mark);
    connect(m_field, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        select(item ? std::optional(item->value.value<Loaner>()) : std::nullopt);
    });
    // Only typing emits: choosing writes the field silently.
    connect(m_field, &CustomTextField::changed, this, [this] {
        m_selected.reset();
        m_field->setSelectedValue(std::nullopt);
        m_mark->setVisible(false);
    });
    content()->addWidget(m_field);

    auto *save = new ContainerIconButton({.text = QStringLiteral("Speichern"), .small = true, .horizontalPadding = 20});
    save->setObjectName(QStringLiteral("saveLoanerButton"));
    save->setToolTip(
        QStringLiteral("Das Leihgerät wird dem\nAuftrag zugeordnet\n(Der Auftrag muss gespeichert werden)"));
    connect(save, &ContainerIconButton::clicked, this, [this] {
        m_editor->add(
            ChangeData{.loaner = m_selected ? OptionalChange<Loaner>(*m_selected) : OptionalChange<Loaner>(cleared)});
        Q_EMIT done();
    });
    QList<QWidget *> buttons{save};
    const std::optional<Job> &saved = editor->state().job;
    if (saved && saved->loaner && !saved->loaner->loanerId.isEmpty()) {
        auto *giveBack = jobDialogRedButton(QStringLiteral("Zurückgeben"));
        giveBack->setObjectName(QStringLiteral("returnLoanerButton"));
        giveBack->setToolTip(QStringLiteral("Das Leihgerät wird (nach dem Speichern)\nwieder frei gegeben"));
        connect(giveBack, &ContainerIconButton::clicked, this, [this] {
            m_editor->add(ChangeData{.loaner = OptionalChange<Loaner>(cleared)});
            Q_EMIT done();
        });
        buttons << giveBack;
    }
    content()->addWidget(loanerDialogButtonRow(buttons, this));
    select(m_selected);
}

void LoanerDialog::select(const std::optional<Loaner> &loaner)
{
    m_selected = loaner;
    m_field->setText(loaner ? loaner->toString() : QString());
    m_field->setSelectedValue(loaner ? std::optional(loanerDialogItem(*loaner)) : std::nullopt);
    m_mark->setVisible(loaner.has_value());
}

LoanerReturnedDialog::LoanerReturnedDialog(const QString &loanerName, QWidget *parent)
    : JobDialogBody(QStringLiteral("Leihgerät zurückgegeben?"),
                    QStringLiteral("Dem Kunde wurde ein Leihgerät ausgegeben (") + loanerName +
                        QStringLiteral(").\nWurde dieses Gerät zurückgegeben?"),
                    500, parent)
{
    setObjectName(QStringLiteral("loanerReturnedDialog"));
    auto *returned =
        new ContainerIconButton({.text = QStringLiteral("Zurückgegeben"), .small = true, .horizontalPadding = 20});
    returned->setObjectName(QStringLiteral("loanerReturnedButton"));
    auto *notReturned = jobDialogRedButton(QStringLiteral("Nicht Zurückgegeben"));
    notReturned->setObjectName(QStringLiteral("loanerNotReturnedButton"));
    connect(returned, &ContainerIconButton::clicked, this, [this] { Q_EMIT answered(true); });
    connect(notReturned, &ContainerIconButton::clicked, this, [this] { Q_EMIT answered(false); });
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setSpacing(20);
    returned->setParent(row);
    notReturned->setParent(row);
    layout->addWidget(returned);
    layout->addWidget(notReturned);
    layout->addStretch();
    content()->addWidget(row);
}

QCoro::Task<bool> showLoanerDialog(QWidget *from, AddJobBloc *editor)
{
    auto *body = new LoanerDialog(editor);
    return showJobDialogUntil(from, body, &LoanerDialog::done);
}

QCoro::Task<bool> showLoanerNotReturnedDialog(QWidget *from, QString loanerName)
{
    auto *body = new LoanerReturnedDialog(loanerName);
    return showJobDialogForAnswer(from, body, &LoanerReturnedDialog::answered);
}

} // namespace jobs
