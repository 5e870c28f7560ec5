#include "features/settings/general_settings/screens/general_settings_calendar_screen.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "features/settings/general_settings/blocs/calendar_settings_bloc.h"
#include "features/settings/general_settings/screens/settings_switch_row.h"

namespace settings {

namespace {

// What decides the page's layout: branches, and per row its branch and stored id. Text edits in a
// row do not rebuild it, so its fields keep the focus.
QStringList calendarScreenKey(const CalendarSettingsState &state)
{
    QStringList key;
    for (const Branch &branch : state.branches)
        key << QString::number(branch.branchNumber) + u'=' + branch.name;
    key << QStringLiteral("|");
    for (const PublicCalendarTimeSlotWrapper &row : state.availableTimeslots)
        key << row.branch + u'#' + (row.stored ? row.stored->publicCalendarTimeSlotId : QString());
    return key;
}

CustomTextField *calendarScreenField(const QString &label, CustomKeyboardType kind,
                                     std::function<std::optional<QString>()> validator = {},
                                     const QStringList &choices = {})
{
    CustomTextField::Options options;
    if (!choices.isEmpty()) {
        options.suggestions = choiceSuggestions(choices);
        // The exact-name check below decides; a typed name need not be picked from the list.
        options.allowFreeText = true;
    }
    options.label = label;
    options.keyboardType = kind;
    options.required = true;
    options.topSpacing = 5;
    options.validator = std::move(validator);
    return new CustomTextField(options);
}

} // namespace

GeneralSettingsCalendarScreen::GeneralSettingsCalendarScreen(CalendarSettingsBloc &bloc, QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Kalender-Einstellungen"), parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("generalSettingsCalendarScreen"));
    m_enabled = addSettingsSwitchRow(
        form(), {.title = QStringLiteral("Externen Kalender aktivieren"),
                 .heading = QStringLiteral("Externer Kalender"),
                 .description = QStringLiteral("Ermöglichen Sie es Ihren Kunden über diesen Link direkt online Termine "
                                               "in konfigurierbaren Zeiträumen zu buchen."),
                 .objectName = QStringLiteral("publicCalendarSwitch"),
                 .icon = IconKind::calendar});
    m_enabled->setChecked(m_bloc.state().enablePublicCalendar);
    connect(m_enabled, &QCheckBox::toggled, this,
            [this](bool on) { m_bloc.add(CalendarSettingsEvent::ChangeExternalCalendar{on}); });
    m_content = new QWidget();
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    form()->addWidget(m_content);
    auto *add =
        new ContainerIconButton({.text = QStringLiteral("+"), .tooltip = QStringLiteral("Neuen Zeitraum\nhinzufügen")});
    add->setObjectName(QStringLiteral("addTimeslotButton"));
    connect(add, &QAbstractButton::clicked, this, [this] {
        for (int i = 0; i < m_rowFields.size(); ++i)
            takeRow(i);
        m_bloc.add(CalendarSettingsEvent::AddTimeslot{});
    });
    form()->addSpacing(10);
    form()->addWidget(add, 0, Qt::AlignLeft);
    finishForm();

    followHolder(this, m_bloc, &GeneralSettingsCalendarScreen::onState, &GeneralSettingsCalendarScreen::save);
    rebuild();
    setBusy(true);
}

QWidget *GeneralSettingsCalendarScreen::rowCard(int index)
{
    const PublicCalendarTimeSlotWrapper &row = m_bloc.state().availableTimeslots.at(index);
    auto *card = new QWidget();
    card->setObjectName(QStringLiteral("timeslotCard%1").arg(index));
    auto *grid = new QGridLayout(card);
    grid->setContentsMargins(0, 5, 0, 5);
    RowFields fields;
    QStringList branchNames;
    for (const Branch &branch : m_bloc.state().branches)
        branchNames << branch.name;
    fields.branch = calendarScreenField(
        QStringLiteral("Filiale"), CustomKeyboardType::text,
        [this, index, branchNames] {
            if (branchNames.contains(m_rowFields.value(index).branch->text()))
                return std::optional<QString>();
            return std::optional<QString>(QStringLiteral("Ungültiger Filialname"));
        },
        branchNames);
    fields.weekday = calendarScreenField(
        QStringLiteral("Wochentag"), CustomKeyboardType::text,
        [this, index] {
            if (calendarWeekdayNames().contains(m_rowFields.value(index).weekday->text()))
                return std::optional<QString>();
            return std::optional<QString>(QStringLiteral("Ungültiger Wochentag"));
        },
        calendarWeekdayNames());
    const auto timeCheck = [this, index](bool start) {
        return [this, index, start] {
            const RowFields &own = m_rowFields.value(index);
            if (parseCalendarTime((start ? own.start : own.end)->text()))
                return std::optional<QString>();
            return std::optional<QString>(QStringLiteral("Bitte eine gültige Uhrzeit eingeben (HH:MM)"));
        };
    };
    fields.start = calendarScreenField(QStringLiteral("Start"), CustomKeyboardType::time, timeCheck(true));
    fields.end = calendarScreenField(QStringLiteral("Ende"), CustomKeyboardType::time, timeCheck(false));
    fields.duration = calendarScreenField(QStringLiteral("Länge (Min)"), CustomKeyboardType::integer);
    fields.branch->setObjectName(QStringLiteral("branchField%1").arg(index));
    fields.weekday->setObjectName(QStringLiteral("weekdayField%1").arg(index));
    fields.start->setObjectName(QStringLiteral("startTimeField%1").arg(index));
    fields.end->setObjectName(QStringLiteral("endTimeField%1").arg(index));
    fields.duration->setObjectName(QStringLiteral("durationField%1").arg(index));
    fields.branch->setText(row.branch);
    fields.weekday->setText(row.weekday);
    fields.start->setText(row.startTime);
    fields.end->setText(row.endTime);
    fields.duration->setText(row.durationMinutes);
    grid->addWidget(fields.branch, 0, 0, 1, 4);
    grid->addWidget(fields.weekday, 1, 0);
    grid->addWidget(fields.start, 1, 1);
    grid->addWidget(fields.end, 1, 2);
    grid->addWidget(fields.duration, 1, 3);
    QToolButton *remove =
        removeRowButton({.objectName = QStringLiteral("removeTimeslotButton%1").arg(index)}, this, [this, index] {
            for (int i = 0; i < m_rowFields.size(); ++i)
                if (i != index)
                    takeRow(i);
            m_bloc.add(CalendarSettingsEvent::RemoveTimeslot{index});
        });
    grid->addWidget(remove, 0, 4, 2, 1);
    // Taken after the field's own signal has returned: a changed branch rebuilds the rows, and with
    // them the field that is still emitting.
    const auto takeLater = [this, index] {
        QTimer::singleShot(0, this, [this, index] { takeRow(index); });
    };
    for (CustomTextField *field : {fields.branch, fields.weekday, fields.start, fields.end, fields.duration})
        connect(field, &CustomTextField::finished, this, takeLater);
    // A picked branch or weekday is taken at once, so the row moves to its branch's group.
    for (CustomTextField *field : {fields.branch, fields.weekday})
        connect(field, &CustomTextField::selected, this, takeLater);
    while (m_rowFields.size() <= index)
        m_rowFields << RowFields{};
    m_rowFields[index] = fields;
    return card;
}

void GeneralSettingsCalendarScreen::rebuild()
{
    QLayout *layout = m_content->layout();
    deleteLayoutItems(layout);
    m_rowFields.clear();
    const CalendarSettingsState &state = m_bloc.state();
    m_shownKey = calendarScreenKey(state);
    auto *box = static_cast<QVBoxLayout *>(layout);
    for (const Branch &branch : state.branches) {
        auto *link = new ContainerIconButton(
            {.text = QStringLiteral("Link kopieren (Filiale: ") + branch.name + u')',
             .tooltip = QStringLiteral("Über diesen Link können\nextern neue Termine\nerstellt werden"),
             .icon = IconKind::network});
        link->setObjectName(QStringLiteral("copyCalendarLinkButton%1").arg(branch.branchNumber));
        const int number = branch.branchNumber;
        connect(link, &QAbstractButton::clicked, this, [this, number] { copyLink(number); });
        box->addWidget(link, 0, Qt::AlignLeft);
    }
    m_rowFields.resize(state.availableTimeslots.size());
    QList<bool> placed(state.availableTimeslots.size(), false);
    for (const Branch &branch : state.branches) {
        box->addSpacing(15);
        box->addWidget(formHeading(branch.name, 1.1));
        box->addWidget(formExplanation(
            QStringLiteral("Zeiträume, die für die Filiale ") + branch.name +
            QStringLiteral(" online gebucht werden können.\n(Neu angelegte Zeiträume werden unter Umständen erst nach "
                           "dem Speichern bei der richtigen Filiale angezeigt)")));
        for (int i = 0; i < state.availableTimeslots.size(); ++i) {
            if (!placed[i] && state.availableTimeslots[i].branch == branch.name) {
                box->addWidget(rowCard(i));
                placed[i] = true;
            }
        }
    }
    // A row naming no branch (its name being typed over) stays reachable, so it can be corrected or
    // removed instead of failing every save unseen.
    if (placed.contains(false)) {
        box->addSpacing(15);
        box->addWidget(formHeading(QStringLiteral("Ohne gültige Filiale"), 1.1));
        for (int i = 0; i < state.availableTimeslots.size(); ++i)
            if (!placed[i])
                box->addWidget(rowCard(i));
    }
}

void GeneralSettingsCalendarScreen::takeRow(int index)
{
    const RowFields fields = m_rowFields.value(index);
    if (!fields.branch)
        return;
    PublicCalendarTimeSlotWrapper row = m_bloc.state().availableTimeslots.value(index);
    row.branch = fields.branch->text();
    row.weekday = fields.weekday->text();
    row.startTime = fields.start->text();
    row.endTime = fields.end->text();
    row.durationMinutes = fields.duration->text();
    m_bloc.add(CalendarSettingsEvent::ChangeTimeslot{index, row});
}

void GeneralSettingsCalendarScreen::onState()
{
    const CalendarSettingsState &state = m_bloc.state();
    showSwitches({{m_enabled, state.enablePublicCalendar}});
    if (calendarScreenKey(state) != m_shownKey)
        rebuild();
    showSaving(state, QStringLiteral("Kalender-Einstellungen"), QStringLiteral("der"),
               QStringLiteral("die Kalender-Einstellungen wurden erfolgreich gespeichert"));
}

void GeneralSettingsCalendarScreen::copyLink(int branchNumber)
{
    QGuiApplication::clipboard()->setText(calendarPublicLink(m_bloc.state().shop.shopNumber, branchNumber));
    generateCustomFlushBar(this, QStringLiteral("Der Link wurde kopiert."), QStringLiteral("Kopiert"))->show();
}

void GeneralSettingsCalendarScreen::save()
{
    for (int i = 0; i < m_rowFields.size(); ++i)
        takeRow(i);
    if (!validateForm(formWidget()))
        return;
    m_bloc.add(CalendarSettingsEvent::SaveChanges{});
}

} // namespace settings
