#include "features/jobs/screens/job_device_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "components/form_fields.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "condition_repository/condition_repository.h"
#include "core/bloc/text_controller.h"
#include "device_repository/device_repository.h"
#include "error_repository/error_repository.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/screens/job_editor_context.h"
#include "features/jobs/screens/job_editor_parts.h"
#include "features/jobs/screens/job_record_picker.h"
#include "navigation/entry_points.h"

namespace jobs {

using jobscreen::suggestionsOf;

JobDeviceSection::JobDeviceSection(std::shared_ptr<JobEditorContext> context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_bloc(m_context->bloc())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_quickHeading = new QWidget(this);
    auto *headingLayout = new QVBoxLayout(m_quickHeading);
    headingLayout->setContentsMargins(0, 25, 0, 0);
    headingLayout->addWidget(jobscreen::heading(QStringLiteral("Gerätedaten"), m_quickHeading));
    headingLayout->addWidget(
        greyNote(QStringLiteral("Vermerken Sie schnell die wichtigsten Daten zu einem Gerät"), m_quickHeading));
    layout->addWidget(m_quickHeading);
    RecordDraft<JobDraft> &draft = m_context->draft();
    buildDeviceField();
    layout->addWidget(m_device);
    m_context->addFields(layout, {{.label = QStringLiteral("Farbe"),
                                   .objectName = QStringLiteral("colorField"),
                                   .keep = &m_color,
                                   .bind = draft.bindAlways(&JobData::color)}});
    buildSerialField();
    layout->addWidget(m_serial);
    m_context->addFields(layout, {{.label = QStringLiteral("Zubehör"),
                                   .objectName = QStringLiteral("additionsField"),
                                   .keep = &m_additions,
                                   .bind = draft.bindAlways(&JobData::additions)}});
    buildConditionField();
    layout->addWidget(m_condition);
    m_context->addFields(layout, {{.label = QStringLiteral("Zustand Ergänzung"),
                                   .objectName = QStringLiteral("conditionNotesField"),
                                   .keep = &m_conditionNotes,
                                   .keyboardType = CustomKeyboardType::multiline,
                                   .maxLength = 500,
                                   .bind = draft.bindAlways(&JobData::conditionNotes)},
                                  {.label = QStringLiteral("Sperrcode"),
                                   .objectName = QStringLiteral("codeField"),
                                   .keep = &m_code,
                                   .obscureText = true,
                                   .bind = draft.bindAlways(&JobData::code)}});
    decorateCodeField();
    m_notInQuickMode = {m_color, m_additions, m_condition, m_conditionNotes};
    m_context->renderStates(this, [this](const AddJobState &state) { applyState(state); });
}

void JobDeviceSection::buildDeviceField()
{
    const jobscreen::JobRecordPicker<Device> picker(m_bloc, &ChangeData::device, &AddJobState::device);
    m_device = new CustomTextField(
        {.label = QStringLiteral("Gerät"),
         .required = true,
         .allowNone = true,
         .holds = SuggestionInteraction::Holds::record,
         .suggestions = [devices = m_bloc->repositories().device](QString text) -> QCoro::Task<SuggestionResult> {
             co_return suggestionsOf(co_await devices->queryDevices(text));
         },
         .onCreate = [this] { jobscreen::launch(createDevice()); },
         .onFocusLost = picker.focusLost(&m_device)},
        this);
    m_device->setObjectName(QStringLiteral("deviceField"));
    m_device->setSuffix(jobscreen::badge(IconKind::build, QStringLiteral("Es ist ein\nGerät ausgewählt"), m_device));
    picker.clearWhenTyped(m_device, this);
    connect(m_device, &CustomTextField::selected, this, [this, picker](std::optional<SuggestionItem> item) {
        picker.choose(item);
        (m_bloc->state().quickMode ? m_serial : m_color)->focusInput();
    });
}

void JobDeviceSection::buildSerialField()
{
    m_serial = new CustomTextField({.label = m_context->shop().showImeiLabel ? QStringLiteral("IMEI / Seriennummer")
                                                                             : QStringLiteral("Seriennummer"),
                                    .required = !m_bloc->state().quickMode},
                                   this);
    m_serial->setObjectName(QStringLiteral("serialField"));
    TextController *serial = m_bloc->state().serialNumberController;
    m_serial->setText(serial->text());
    connect(m_serial, &CustomTextField::changed, this, [this, serial] { serial->setText(m_serial->text()); });
    connect(serial, &TextController::textChanged, this, [this](const QString &text) {
        if (m_serial->text() != text)
            m_serial->setText(text);
    });
}

void JobDeviceSection::buildConditionField()
{
    const jobscreen::JobRecordPicker<Condition> picker(m_bloc, &ChangeData::condition, &AddJobState::condition);
    m_condition = new CustomTextField(
        {.label = QStringLiteral("Zustand"),
         .allowNone = true,
         .holds = SuggestionInteraction::Holds::record,
         .suggestions = [conditions = m_bloc->repositories().condition](QString text) -> QCoro::Task<SuggestionResult> {
             co_return suggestionsOf(co_await conditions->queryConditions(text));
         },
         .onFocusLost = picker.focusLost(&m_condition)},
        this);
    m_condition->setObjectName(QStringLiteral("conditionField"));
    m_condition->setSuffix(
        jobscreen::badge(IconKind::warning, QStringLiteral("Es ist ein\nZustand ausgewählt"), m_condition));
    picker.clearWhenTyped(m_condition, this);
    connect(m_condition, &CustomTextField::selected, this, [this, picker](std::optional<SuggestionItem> item) {
        picker.choose(item);
        m_conditionNotes->focusInput();
    });
}

void JobDeviceSection::decorateCodeField()
{
    m_codeEye = jobscreen::iconButton(IconKind::visibilityOff, QString(), QStringLiteral("codeVisibilityButton"),
                                      m_code, themeColors().muted);
    m_codeEye->setFocusPolicy(Qt::NoFocus);
    connect(m_codeEye, &QToolButton::clicked, this, &JobDeviceSection::toggleCodeVisibility);
    m_code->setSuffix(m_codeEye);
    auto *codeButtons = new QWidget(m_code);
    auto *codeButtonsLayout = new QHBoxLayout(codeButtons);
    codeButtonsLayout->setContentsMargins(0, 0, 0, 0);
    QToolButton *padCode = jobscreen::iconButton(
        IconKind::settings, QStringLiteral("Lassen Sie den Kunden\nsein Passwort auf dem\nUnterschriftenpad eingeben"),
        QStringLiteral("requestCodeButton"), codeButtons);
    connect(padCode, &QToolButton::clicked, this, [this] {
        m_bloc->signatures().add(RequestCode{m_context->shop(), m_context->userLastName()});
    });
    m_codeOnlineButton =
        jobscreen::iconButton(IconKind::upload, QStringLiteral("Lassen Sie den Kunden\nsein Passwort online eingeben"),
                              QStringLiteral("sendCodeRequestButton"), codeButtons);
    connect(m_codeOnlineButton, &QToolButton::clicked, this, [this] { m_bloc->add(SendCodeRequest{}); });
    codeButtonsLayout->addWidget(padCode);
    codeButtonsLayout->addWidget(m_codeOnlineButton);
    m_code->setLeading(codeButtons);
}

void JobDeviceSection::toggleCodeVisibility()
{
    m_codeHidden = !m_codeHidden;
    m_code->setObscureText(m_codeHidden);
    m_codeEye->setIcon(kitIcon(m_codeHidden ? IconKind::visibilityOff : IconKind::visibility,
                               m_codeHidden ? themeColors().muted : themeColors().primary));
}

void JobDeviceSection::applyState(const AddJobState &state)
{
    const auto set = [](CustomTextField *field, const QString &text) {
        if (field->text() != text)
            field->setText(text);
    };
    if (state.device)
        set(m_device, state.device->toString());
    if (state.condition)
        set(m_condition, state.condition->name);
    m_quickHeading->setVisible(state.quickMode);
    for (QWidget *widget : std::as_const(m_notInQuickMode))
        widget->setVisible(!state.quickMode);
    m_device->setSelectedValue(recordItem(state.device));
    m_condition->setSelectedValue(recordItem(state.condition));
    jobscreen::showSelectionBadge(m_device, state.device.has_value());
    jobscreen::showSelectionBadge(m_condition, state.condition.has_value());
    m_codeOnlineButton->setVisible(state.job.has_value());
}

QCoro::Task<void> JobDeviceSection::createDevice()
{
    DeviceRouteRequest request;
    request.devices = m_bloc->repositories().device;
    request.errors = m_bloc->repositories().error;
    request.closeOnSave = true;
    return takeCreatedRecord<Device>(
        this, m_device, navigation::createDeviceThroughEditor(this, std::move(request)),
        [this](const Device &created) { m_bloc->add(ChangeData{.device = created}); },
        [this] { return !m_bloc.isNull(); });
}

} // namespace jobs
