#include "features/loaners/screens/add_loaner_screen.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/text_helpers.h"
#include "device_repository/device_repository.h"
#include "features/loaners/blocs/add_loaner_bloc.h"
#include "history_components/history_editors.h"
#include "history_components/history_row.h"
#include "navigation/entry_points.h"

namespace loaners {

namespace {

// The rows' edits go to the holder as its events; the rows are rebuilt from the next state.
class LoanerEditorHistory : public LoanerHistoryEditor {
public:
    explicit LoanerEditorHistory(AddLoanerBloc *bloc)
        : m_bloc(bloc)
    {
    }
    void editHistoryLoaner(const LoanerHistory &entry, int index) override
    {
        if (m_bloc)
            m_bloc->add(EditHistoryLoaner{entry, index});
    }
    void removeHistoryLoaner(int index) override
    {
        if (m_bloc)
            m_bloc->add(RemoveHistoryLoaner{index});
    }

private:
    QPointer<AddLoanerBloc> m_bloc;
};

} // namespace

AddLoanerScreen::AddLoanerScreen(AddLoanerBloc &bloc, std::shared_ptr<DialogService> dialogs, bool showImeiLabel,
                                 bool mobileMode, QWidget *parent)
    : EditorPage(EditorPageOptions{.title = QStringLiteral("Leihgerät anlegen"),
                                   .appBarName = QStringLiteral("loanerAppBar"),
                                   .saveText = QStringLiteral("Leihgerät")},
                 parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
    , m_mobileMode(mobileMode)
    , m_historyEditor(std::make_shared<LoanerEditorHistory>(&bloc))
{
    setObjectName(QStringLiteral("addLoanerScreen"));
    m_deleteButton = appBarAction(IconKind::deleteForever, QStringLiteral("Leihgerät löschen"),
                                  QStringLiteral("deleteButton"), themeColors().error);
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { confirmDelete(); });
    appBar()->addAction(m_deleteButton);

    m_name = makeField({.label = QStringLiteral("Name"), .objectName = QStringLiteral("nameField"), .required = true});
    form()->addWidget(m_name);
    buildDeviceField();
    m_imei = makeField({.label = showImeiLabel ? QStringLiteral("IMEI / Seriennummer") : QStringLiteral("Seriennummer"),
                        .objectName = QStringLiteral("imeiField"),
                        .required = true});
    form()->addWidget(m_imei);
    form()->addSpacing(10);
    form()->addWidget(saveButton(), 0, Qt::AlignLeft);
    connect(this, &EditorPage::saveRequested, this, &AddLoanerScreen::save);
    buildHistory();
    form()->addStretch();

    connect(&m_bloc, &BlocBase::stateChanged, this, &AddLoanerScreen::onState);
    connect(&m_bloc, &AddLoanerBloc::deleted, this, &AddLoanerScreen::leaveRequested);
    render();
}

void AddLoanerScreen::buildDeviceField()
{
    CustomTextField::Options deviceOptions;
    deviceOptions.label = QStringLiteral("Gerät");
    deviceOptions.required = true;
    deviceOptions.suggestions = recordSuggestions<Device>(
        [repository = m_bloc.deviceRepository()](const QString &text) { return repository->queryDevices(text); });
    deviceOptions.onCreate = [this] {
        createDevice();
    };
    deviceOptions.onFocusLost = [this](std::optional<SuggestionResult> result, int highlighted) {
        if (!result || highlighted < 0 || highlighted >= result->records.size())
            return;
        const QVariant value = result->records.at(highlighted).value;
        if (!value.canConvert<Device>())
            return;
        const Device device = value.value<Device>();
        m_bloc.add(loaner_editor::ChangeDevice{device});
        m_device->setText(device.toString());
    };
    m_device = new CustomTextField(deviceOptions);
    m_device->setObjectName(QStringLiteral("deviceField"));
    auto *chosen = new QLabel();
    chosen->setObjectName(QStringLiteral("deviceChosenSign"));
    chosen->setPixmap(kitPixmap(IconKind::check, themeColors().primary, 20));
    chosen->setToolTip(QStringLiteral("Es ist ein\nGerät ausgewählt"));
    m_device->setSuffix(chosen);
    // Every edit drops the choice; the holder keeps a device until another one is chosen, so the field
    // itself tells whether its text is a choice.
    connect(m_device, &CustomTextField::changed, this, [this] {
        m_device->setSelectedValue(std::nullopt);
        m_bloc.add(loaner_editor::ChangeDevice{});
        render();
    });
    connect(m_device, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (!item || !item->value.canConvert<Device>())
            return;
        m_bloc.add(loaner_editor::ChangeDevice{item->value.value<Device>()});
        m_device->setSelectedValue(item);
        m_imei->focusInput();
        render();
    });
    form()->addWidget(m_device);
}

void AddLoanerScreen::buildHistory()
{
    QVBoxLayout *layout = form();
    auto *heading = new QLabel(QStringLiteral("Historie:"));
    heading->setFont(scaledFont(heading->font(), 1.3, QFont::Bold));
    layout->addSpacing(20);
    layout->addWidget(heading);
    auto *add = new QToolButton();
    add->setObjectName(QStringLiteral("addHistoryButton"));
    add->setIcon(kitIcon(IconKind::add, themeColors().onPrimary));
    add->setIconSize(QSize(24, 24));
    add->setToolTip(QStringLiteral("Eintrag hinzufügen"));
    add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 8px; padding: 6px; }")
                           .arg(themeColors().primary.name()));
    connect(add, &QToolButton::clicked, this, &AddLoanerScreen::addHistoryEntry);
    layout->addWidget(add, 0, Qt::AlignLeft);
    m_historyRows = new QVBoxLayout();
    m_historyRows->setSpacing(10);
    layout->addLayout(m_historyRows);
}

void AddLoanerScreen::render()
{
    const AddLoanerState &state = m_bloc.state();
    appBar()->setTitle(QStringLiteral("Leihgerät ") +
                       (state.loaner ? QStringLiteral("bearbeiten") : QStringLiteral("anlegen")));
    m_deleteButton->setVisible(state.loaner.has_value());

    const int status = int(state.status);
    if (status != m_renderedStatus) {
        // The inputs follow the record when it arrives, never while the user types.
        if (state.status == AddLoanerStatus::initial) {
            if (state.loaner) {
                m_name->setText(state.loaner->name);
                m_imei->setText(state.loaner->imei);
            }
            m_device->setText(state.device ? state.device->toString() : QString());
            m_device->setSelectedValue(state.device ? std::optional(recordItem(*state.device)) : std::nullopt);
        } else if (state.status == AddLoanerStatus::loaded && state.device && m_device->selectedValue()) {
            m_device->setText(state.device->toString());
        }
        m_renderedStatus = status;
    }
    if (auto *sign = findChild<QLabel *>(QStringLiteral("deviceChosenSign")))
        sign->setVisible(m_device->selectedValue().has_value());

    clearLayout(m_historyRows);
    for (int i = 0; i < state.loanerHistory.size(); ++i)
        m_historyRows->addWidget(new LoanerHistoryRow(state.loanerHistory.at(i), i, m_historyEditor, m_mobileMode));

    setBusy(state.status == AddLoanerStatus::loading);
}

void AddLoanerScreen::onState()
{
    // Rows are rebuilt from the state; an edit reported by a row finishes before its row goes.
    QTimer::singleShot(0, this, &AddLoanerScreen::render);
    const AddLoanerState &state = m_bloc.state();
    if (state.status == AddLoanerStatus::error) {
        showErrorNotice(generateErrorMessage(QStringLiteral("Leihgeräts"), state.message, state.messageOverride));
    } else if (state.status == AddLoanerStatus::saved) {
        showSavedNotice(QStringLiteral("das Leihgerät wurde erfolgreich gespeichert"));
    }
}

void AddLoanerScreen::addHistoryEntry()
{
    LoanerHistory entry;
    entry.date = QDateTime::currentDateTime();
    m_bloc.add(AddHistoryLoaner{entry});
}

void AddLoanerScreen::save()
{
    CustomTextField *firstFailing = nullptr;
    for (CustomTextField *field : {m_name, m_device, m_imei}) {
        if (field->validate() && !firstFailing)
            firstFailing = field;
    }
    if (firstFailing || !m_device->selectedValue() || !m_bloc.state().device) {
        if (firstFailing)
            firstFailing->focusInput();
        return;
    }
    const AddLoanerState &state = m_bloc.state();
    Loaner loaner;
    loaner.loanerId = state.loaner ? state.loaner->loanerId : QString();
    loaner.name = m_name->text();
    loaner.imei = m_imei->text();
    loaner.device = *state.device;
    loaner.history = state.loanerHistory;
    if (state.loaner)
        m_bloc.add(EditLoaner{loaner});
    else
        m_bloc.add(AddLoaner{loaner});
}

QCoro::Task<void> AddLoanerScreen::confirmDelete()
{
    if (!m_bloc.state().loaner || !m_dialogs)
        co_return;
    QPointer<AddLoanerScreen> self(this);
    const DeleteDialogRequest request{QStringLiteral("Leihgerät"), QStringLiteral("das")};
    const bool confirmed = co_await m_dialogs->showDeleteDialog(this, request);
    if (!self || !confirmed || !m_bloc.state().loaner)
        co_return;
    // The page stays until the backend confirmed; a failure shows and the loaner is still there.
    m_bloc.add(DeleteLoaner{*m_bloc.state().loaner});
}

QCoro::Task<void> AddLoanerScreen::createDevice()
{
    DeviceRouteRequest request;
    request.devices = m_bloc.deviceRepository();
    request.closeOnSave = true;
    return takeCreatedRecord<Device>(this, m_device, navigation::createDeviceThroughEditor(this, std::move(request)),
                                     [this](const Device &created) {
                                         m_bloc.add(loaner_editor::ChangeDevice{created});
                                         m_device->setText(created.toString());
                                         m_device->setSelectedValue(recordItem(created));
                                         render();
                                     });
}

} // namespace loaners
