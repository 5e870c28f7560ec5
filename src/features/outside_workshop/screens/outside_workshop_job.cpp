#include "features/outside_workshop/screens/outside_workshop_job.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/discard_from_layout.h"
#include "components/editor_page.h"
#include "components/flush_bar.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_scroll_area.h"
#include "components/plain_label.h"
#include "components/style.h"
#include "components/theme.h"
#include "features/outside_workshop/blocs/outside_workshop_bloc.h"
#include "job_repository/external_job_repository.h"

namespace {

QLabel *outsideWorkshopText(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString outsideWorkshopDate(const QDateTime &date)
{
    return date.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace

namespace outside_workshop {

OutsideWorkshopJob::OutsideWorkshopJob(OutsideWorkshopBloc *bloc, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("thirdPartyJobPage"));
    m_bloc->setParent(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = framelessScrollArea(this, QString());
    outer->addWidget(scroll);
    auto *page = new QWidget();
    scroll->setWidget(page);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(20, 20, 20, 20);
    m_content = new QWidget(page);
    m_content->setMaximumWidth(800);
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    row->addStretch(1);
    row->addWidget(m_content, 100, Qt::AlignTop);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_heading = formHeading(
        QString(),
        {.style = TextStyle{28, 700}, .objectName = QStringLiteral("jobNumberLabel"), .format = Qt::PlainText},
        m_content);
    layout->addWidget(m_heading);
    layout->addSpacing(10);

    // A heading with the job's text below it and a gap after.
    const auto addText = [this, layout](const QString &heading, const QString &name, int gap) {
        layout->addWidget(formHeading(heading, 1.1, m_content));
        QLabel *text = outsideWorkshopText(name, m_content);
        layout->addWidget(text);
        layout->addSpacing(gap);
        return text;
    };
    m_device = addText(QStringLiteral("Gerät"), QStringLiteral("deviceLabel"), 6);
    m_faults = addText(QStringLiteral("Fehlerbeschreibung"), QStringLiteral("faultLabel"), 6);
    m_task = addText(QStringLiteral("Auftrag an Ihre Werkstatt"), QStringLiteral("taskLabel"), 12);

    layout->addWidget(formHeading(QStringLiteral("Status der Reparatur"), 1.1, m_content));
    m_status = new QComboBox(m_content);
    m_status->setObjectName(QStringLiteral("statusComboBox"));
    m_status->setMinimumHeight(36);
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const QList<Status> &statuses = m_bloc->state().statuses;
        if (index >= 0 && index < statuses.size())
            m_bloc->add(outside_workshop::ChangeStatus{statuses.at(index)});
    });
    layout->addWidget(m_status);
    layout->addSpacing(12);

    addHistorySection(layout);
    auto *save = new ContainerIconButton({.text = QStringLiteral("Änderungen"), .saveIcon = true, .saveSuffix = true},
                                         m_content);
    save->setObjectName(QStringLiteral("saveButton"));
    connect(save, &QAbstractButton::clicked, this, [this] { m_bloc->add(outside_workshop::SaveOutsideWorkshopJob{}); });
    layout->addWidget(save, 0, Qt::AlignLeft);
    layout->addStretch(1);

    m_overlay = new LoadingOverlay(this);
    m_overlay->setObjectName(QStringLiteral("loadingOverlay"));
    connect(m_bloc, &BlocBase::stateChanged, this, &OutsideWorkshopJob::onState);
    render();
}

void OutsideWorkshopJob::addHistorySection(QVBoxLayout *layout)
{
    layout->addWidget(formHeading(QStringLiteral("Historie Ihrer Werkstatt"), 1.1, m_content));
    QLabel *hint = greyNote(QStringLiteral("Die Einträge sieht nur der Sender, nicht dessen Kunde."), m_content);
    hint->setObjectName(QStringLiteral("historyHintLabel"));
    layout->addWidget(hint);
    m_fields->add(layout, {{.label = QStringLiteral("Name"),
                            .objectName = QStringLiteral("creatorField"),
                            .maxLength = 100,
                            .bind = m_entry.bind(&JobHistory::creator)},
                           {.label = QStringLiteral("Eintrag"),
                            .objectName = QStringLiteral("messageField"),
                            .keep = &m_message,
                            .keyboardType = CustomKeyboardType::multiline,
                            .maxLength = 1500,
                            .bind = m_entry.bind(&JobHistory::message)}});
    auto *entryButtons = new QHBoxLayout();
    m_addEntry = new ContainerIconButton(
        {.text = QStringLiteral("Eintrag hinzufügen"), .icon = IconKind::add, .small = true}, m_content);
    m_addEntry->setObjectName(QStringLiteral("addEntryButton"));
    connect(m_addEntry, &QAbstractButton::clicked, this, &OutsideWorkshopJob::submitEntry);
    m_cancelEdit = new ContainerIconButton({.text = QStringLiteral("Abbrechen"),
                                            .background = themeColors().disabled,
                                            .foreground = themeColors().onDisabled,
                                            .small = true},
                                           m_content);
    m_cancelEdit->setObjectName(QStringLiteral("cancelEditButton"));
    m_cancelEdit->hide();
    connect(m_cancelEdit, &QAbstractButton::clicked, this, [this] { startEditing(-1); });
    entryButtons->addWidget(m_addEntry);
    entryButtons->addWidget(m_cancelEdit);
    entryButtons->addStretch(1);
    layout->addLayout(entryButtons);
    m_noHistory = new QLabel(QStringLiteral("Noch keine Einträge"), m_content);
    m_noHistory->setObjectName(QStringLiteral("noHistoryLabel"));
    m_noHistory->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
    layout->addWidget(m_noHistory);
    m_historyRows = new QVBoxLayout();
    m_historyRows->setSpacing(8);
    layout->addLayout(m_historyRows);
    layout->addSpacing(20);
}

void OutsideWorkshopJob::render()
{
    const OutsideWorkshopState &state = m_bloc->state();
    const bool busy = state.status == OutsideWorkshopStatus::loading;
    m_overlay->setVisible(busy);
    if (busy)
        m_overlay->raise();
    // Nothing of a job shows before the backend accepted the PIN.
    m_content->setVisible(state.job.has_value());
    if (!state.job)
        return;
    const Job &job = *state.job;
    m_heading->setText(QStringLiteral("Auftrag ") + job.jobNumber);
    QStringList device;
    if (job.device)
        device << job.device->toString();
    if (!job.serialNumber.isEmpty())
        device << QStringLiteral("Seriennummer: ") + job.serialNumber;
    m_device->setText(device.isEmpty() ? QStringLiteral("Kein Gerät angegeben") : device.join(u'\n'));
    QStringList faults;
    for (const Error &error : job.errors)
        faults << error.name;
    if (job.errorNotes && !job.errorNotes->isEmpty())
        faults << *job.errorNotes;
    m_faults->setText(faults.isEmpty() ? QStringLiteral("Keine Fehlerbeschreibung") : faults.join(u'\n'));
    QStringList task;
    if (!job.deliveryNotes.isEmpty()) {
        const DeliveryNote &note = job.deliveryNotes.last();
        if (!note.goal.isEmpty())
            task << note.goal;
        if (!note.details.isEmpty())
            task << note.details;
    }
    m_task->setText(task.isEmpty() ? QStringLiteral("Keine Angaben") : task.join(u'\n'));

    {
        const QSignalBlocker blocker(m_status);
        m_status->clear();
        int current = -1;
        for (qsizetype i = 0; i < state.statuses.size(); ++i) {
            m_status->addItem(state.statuses.at(i).name);
            if (state.selectedStatus && state.statuses.at(i).statusIndex == state.selectedStatus->statusIndex)
                current = int(i);
        }
        if (current < 0 && state.selectedStatus) {
            // The job's status may be one the workshop cannot pick; it still shows.
            m_status->insertItem(0, state.selectedStatus->name);
            current = 0;
        }
        m_status->setCurrentIndex(current);
    }
    renderHistory();
}

void OutsideWorkshopJob::renderHistory()
{
    deleteLayoutItems(m_historyRows);
    const QList<JobHistory> history = m_bloc->state().jobHistory.value_or(QList<JobHistory>());
    m_noHistory->setVisible(history.isEmpty());
    const ThemeColors &colors = themeColors();
    for (qsizetype i = 0; i < history.size(); ++i) {
        const JobHistory &entry = history.at(i);
        auto *card = new QFrame(m_content);
        card->setObjectName(QStringLiteral("historyEntry"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#historyEntry{background:%1;border-radius:8px;}").arg(colors.panel.name()));
        auto *cardLayout = new QHBoxLayout(card);
        cardLayout->setContentsMargins(12, 8, 8, 8);
        auto *texts = new QVBoxLayout();
        auto *meta = outsideWorkshopText(QStringLiteral("historyMetaLabel"), card);
        meta->setText(entry.creator + QStringLiteral(" · ") + outsideWorkshopDate(entry.date));
        meta->setStyleSheet(QStringLiteral("color: %1;").arg(colors.muted.name()));
        auto *message = outsideWorkshopText(QStringLiteral("historyMessageLabel"), card);
        message->setText(entry.message);
        texts->addWidget(meta);
        texts->addWidget(message);
        cardLayout->addLayout(texts, 1);
        auto *edit = new QToolButton(card);
        edit->setObjectName(QStringLiteral("editEntryButton"));
        edit->setToolTip(QStringLiteral("Eintrag bearbeiten"));
        edit->setIcon(kitIcon(IconKind::edit, colors.primary));
        edit->setAutoRaise(true);
        connect(edit, &QToolButton::clicked, this, [this, i] { startEditing(int(i)); });
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("removeEntryButton"));
        remove->setToolTip(QStringLiteral("Eintrag löschen"));
        remove->setIcon(kitIcon(IconKind::deleteForever, colors.error));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, i] {
            if (m_editing == int(i))
                startEditing(-1);
            m_bloc->add(outside_workshop::RemoveHistoryEntry{int(i)});
        });
        cardLayout->addWidget(edit, 0, Qt::AlignTop);
        cardLayout->addWidget(remove, 0, Qt::AlignTop);
        m_historyRows->addWidget(card);
    }
}

void OutsideWorkshopJob::startEditing(int index)
{
    const QList<JobHistory> history = m_bloc->state().jobHistory.value_or(QList<JobHistory>());
    m_editing = index >= 0 && index < history.size() ? index : -1;
    if (m_editing >= 0) {
        m_entry.load(history.at(m_editing));
        m_message->focusInput();
    } else {
        // A new entry; the name typed stays for it.
        JobHistory next;
        next.creator = m_entry.typed().creator;
        m_entry.load(next);
    }
    m_addEntry->setLabel(m_editing >= 0 ? QStringLiteral("Eintrag ändern") : QStringLiteral("Eintrag hinzufügen"));
    m_cancelEdit->setVisible(m_editing >= 0);
}

void OutsideWorkshopJob::submitEntry()
{
    const JobHistory typed = m_entry.typed();
    const QString creator = typed.creator.trimmed();
    const QString message = typed.message.trimmed();
    if (message.isEmpty()) {
        m_message->focusInput();
        return;
    }
    if (m_editing >= 0)
        m_bloc->add(outside_workshop::EditHistoryEntry{m_editing, creator, message});
    else
        m_bloc->add(outside_workshop::AddHistoryEntry{creator, message});
    // The name stays for the next entry.
    startEditing(-1);
}

void OutsideWorkshopJob::onState()
{
    render();
    const OutsideWorkshopState &state = m_bloc->state();
    if (state.status == OutsideWorkshopStatus::error) {
        const QString message = state.message.value_or(QStringLiteral("Ein unbekannter Fehler ist aufgetreten"));
        if (state.backToSignIn) {
            Q_EMIT signInRequested(message);
            return;
        }
        generateCustomFlushBar(this, message, QStringLiteral("Fehler"), true)->show();
    } else if (state.status == OutsideWorkshopStatus::saved) {
        generateCustomFlushBar(this, QStringLiteral("Die Änderungen wurden erfolgreich gespeichert"),
                               QStringLiteral("Gespeichert"))
            ->show();
    }
}

QWidget *buildOutsideWorkshopJobPage(std::shared_ptr<ExpressApiRepository> api, const QString &store,
                                     const QString &jobNumber, const QString &pin)
{
    auto *bloc = new OutsideWorkshopBloc(store, std::make_shared<ApiExternalJobRepository>(std::move(api)));
    auto *page = new OutsideWorkshopJob(bloc);
    bloc->add(outside_workshop::LoadOutsideWorkshopJob{jobNumber, pin});
    return page;
}

} // namespace outside_workshop
