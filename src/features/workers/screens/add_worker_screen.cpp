#include "features/workers/screens/add_worker_screen.h"

#include <QCheckBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "api_repository/express_api_repository.h"
#include "branch_repository/api_branch_repository.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/editor_page.h"
#include "components/field_table.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "components/theme_redraw.h"
#include "core/utils/text_helpers.h"
#include "features/time_terminal/dialogs/terminal_pin_dialog.h"
#include "features/workers/blocs/add_worker_bloc.h"
#include "features/workers/screens/add_contract_screen.h"
#include "platform/picture_bytes.h"
#include "status_repository/api_status_repository.h"
#include "user_repository/api_user_repository.h"

using namespace time_terminal;

namespace workers {

namespace {

QString addWorkerBranchText(const std::optional<Branch> &branch)
{
    return branch ? QString::number(branch->branchNumber) + QStringLiteral("   ") + branch->name : QString();
}

std::function<QCoro::Task<SuggestionResult>(QString)> branchSuggestions(std::shared_ptr<BranchRepository> branches)
{
    return [branches](QString text) -> QCoro::Task<SuggestionResult> {
        auto [total, list] = co_await branches->queryBranchs(text);
        SuggestionResult result{int(total), {}};
        for (const Branch &branch : list) {
            QVariantMap value{{QStringLiteral("number"), branch.branchNumber}, {QStringLiteral("name"), branch.name}};
            result.records.append(SuggestionItem{addWorkerBranchText(branch), value});
        }
        co_return result;
    };
}

// A section of the administrator's part: a heading with a grey explanation below.
void addWorkerSection(QVBoxLayout *column, const QString &heading, const QString &explanation)
{
    addFormSection(column, heading, explanation, {.scale = 1.2}, 10);
}

// A check box with a bold label and a grey description.
QWidget *addWorkerCheckRow(const QString &name, bool checked, bool enabled, const QString &label,
                           const QString &description, std::function<void()> toggled)
{
    auto *row = new QWidget();
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto *box = new QCheckBox();
    box->setObjectName(name);
    box->setChecked(checked);
    box->setEnabled(enabled);
    QObject::connect(box, &QCheckBox::clicked, row, [toggled] { toggled(); });
    layout->addWidget(box, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto *title = new QLabel(label);
    texts->addWidget(title);
    if (!description.isEmpty())
        texts->addWidget(formExplanation(description));
    layout->addLayout(texts, 1);
    if (!enabled) {
        // Administrators have every permission: the rows are shown but faded.
        auto *fade = new QGraphicsOpacityEffect(row);
        fade->setOpacity(0.5);
        row->setGraphicsEffect(fade);
    }
    return row;
}

QString addWorkerCategoryLabel(int index)
{
    static const char *const labels[] = {
        "Auftrag erstellt (Kiosk)", "KVA angenommen",          "KVA abgelehnt",
        "Code ausgehändigt",        "Kalendertermin erstellt", "Auftrag-Kalendertermin erstellt"};
    return QString::fromUtf8(labels[index]);
}

QString addWorkerCategoryDescription(int index)
{
    static const char *const texts[] = {"Ein neuer Auftrag wurde über den Kiosk-Modus erstellt.",
                                        "Ein Kostenvoranschlag wurde vom Kunden angenommen.",
                                        "Ein Kostenvoranschlag wurde vom Kunden abgelehnt.",
                                        "Ein Sperrcode wurde vom Kunden online angeben.",
                                        "Ein neuer Termin wurde vom Kunden online erstellt.",
                                        "Ein neuer Termin für einen Auftrag wurde vom Kunden online erstellt."};
    return QString::fromUtf8(texts[index]);
}

QPixmap addWorkerCircle(const QPixmap &source, int size)
{
    QPixmap round(size, size);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(0, 0, size, size);
    painter.setClipPath(clip);
    painter.drawPixmap(0, 0, source.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return round;
}

} // namespace

AddWorkerScreen::AddWorkerScreen(AddWorkerBloc &bloc, WorkersServices services, QWidget *parent)
    : EditorPage(
          EditorPageOptions{.title = QStringLiteral("Mitarbeiter anlegen"),
                            .scrollName = QStringLiteral("addWorkerScrollArea"),
                            .formMargins = QMargins(services.narrow ? 12 : 30, 16, services.narrow ? 12 : 30, 30)},
          parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
{
    m_themeRedraw = new ThemeRedraw(this, [this] { render(); });
    setObjectName(QStringLiteral("addWorkerScreen"));
    connect(this, &EditorPage::leaveRequested, this, &AddWorkerScreen::closeRequested);
    m_delete = addDeleteAction(QStringLiteral("Mitarbeiter löschen"), QStringLiteral("deleteWorkerButton"));
    connect(m_delete, &QToolButton::clicked, this, [this] { deleteWorker(); });

    buildPictureRow();
    buildFields();
    m_sections = new QVBoxLayout();
    form()->addLayout(m_sections);
    form()->addStretch();

    connect(&m_bloc, &BlocBase::stateChanged, this, &AddWorkerScreen::onState);
    // The first draw fills the form from the worker, even when the holder has started loading already.
    fillForm(true);
    render();
    learnWhetherBranchesExist();
}

void AddWorkerScreen::buildPictureRow()
{
    auto *pictureRow = new QHBoxLayout();
    m_picture = iconToolButton(QIcon(), QStringLiteral("pictureButton"), QStringLiteral("Profilbild hochladen"), 80);
    m_picture->setAutoRaise(false);
    m_picture->setFixedSize(80, 80);
    m_picture->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border-radius: 40px; }").arg(themeColors().primary.name()));
    connect(m_picture, &QToolButton::clicked, this, [this] { pickPicture(); });
    auto *removePicture =
        new ContainerIconButton(ContainerIconButton::Options{.tooltip = QStringLiteral("Profilbild löschen"),
                                                             .icon = IconKind::deleteForever,
                                                             .background = themeColors().error,
                                                             .foreground = Qt::white,
                                                             .small = true,
                                                             .horizontalPadding = 10});
    removePicture->setObjectName(QStringLiteral("removePictureButton"));
    connect(removePicture, &QAbstractButton::clicked, this, [this] { m_bloc.add(RemoveProfilePicture{}); });
    pictureRow->addWidget(m_picture);
    pictureRow->addSpacing(12);
    pictureRow->addWidget(removePicture, 0, Qt::AlignVCenter);
    pictureRow->addStretch();
    form()->addLayout(pictureRow);
}

void AddWorkerScreen::buildFields()
{
    const bool stored = m_bloc.state().user.has_value();
    // The password is typed for a save only, never shown from the worker.
    addFields(
        {{.label = QStringLiteral("Vorname"),
          .objectName = QStringLiteral("firstNameField"),
          .required = true,
          .bind = m_draft.bind(&User::firstName)},
         {.label = QStringLiteral("Nachname"),
          .objectName = QStringLiteral("lastNameField"),
          .required = true,
          .bind = m_draft.bind(&User::lastName)},
         {.label = QStringLiteral("E-Mail-Adresse"),
          .objectName = QStringLiteral("emailField"),
          .keyboardType = CustomKeyboardType::email,
          .required = true,
          .bind = m_draft.bind([](const User &user) { return user.email; },
                               [](User &user, const QString &text) { user.email = text.trimmed(); })},
         {.label = QStringLiteral("Passwort"),
          .objectName = QStringLiteral("passwordField"),
          .keep = &m_password,
          .keyboardType = CustomKeyboardType::password,
          .required = !stored,
          .obscureText = true,
          .revealToggle = true,
          .description = stored ? QStringLiteral("Geben Sie ein Passwort für einen bestehenden Mitarbeiter an, wird "
                                                 "dieses geändert")
                                : QString()}});
    // Checked on its own: only a shop with branches must choose one. The chosen branch lives in the
    // holder.
    m_branch = makeField({.label = QStringLiteral("Filiale"),
                          .noun = {.gender = GermanNoun::Gender::feminine},
                          .objectName = QStringLiteral("branchField"),
                          .required = true,
                          .suggestions = branchSuggestions(m_bloc.branchRepository())});
    form()->addWidget(m_branch);
    connect(m_branch, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (!item)
            return;
        const QVariantMap value = item->value.toMap();
        Branch branch;
        branch.branchNumber = value.value(QStringLiteral("number")).toInt();
        branch.name = value.value(QStringLiteral("name")).toString();
        chooseBranch(branch);
    });
    connect(m_branch, &CustomTextField::changed, this, [this] {
        m_branch->setSelectedValue(std::nullopt);
        m_bloc.add(DataChanged{std::nullopt, std::nullopt});
    });
}

CustomTextField *AddWorkerScreen::field(const QString &name) const
{
    return findChild<CustomTextField *>(name);
}

void AddWorkerScreen::chooseBranch(const Branch &branch)
{
    m_bloc.add(DataChanged{branch, std::nullopt});
    m_branch->setText(addWorkerBranchText(branch));
    m_branch->setSelectedValue(SuggestionItem{addWorkerBranchText(branch), branch.branchNumber});
}

bool AddWorkerScreen::ownProfile() const
{
    return m_bloc.state().user && m_services.signedIn && m_bloc.state().user->email == m_services.signedIn->email;
}

QCoro::Task<void> AddWorkerScreen::learnWhetherBranchesExist()
{
    QPointer<AddWorkerScreen> self(this);
    std::shared_ptr<BranchRepository> branches = m_bloc.branchRepository();
    try {
        const QString search;
        const std::optional<int> one = 1;
        auto [total, list] = co_await branches->queryBranchs(search, one);
        Q_UNUSED(list);
        // A shop without branches cannot choose one, so the field must not block the save.
        if (self)
            self->m_hasBranches = total > 0;
    } catch (const std::exception &) {
        // Unknown: the field stays required, as it was.
    }
}

void AddWorkerScreen::fillForm(bool firstDraw)
{
    const AddWorkerState &state = m_bloc.state();
    if ((!firstDraw && state.status != AddWorkerStatus::initial) || !state.user)
        return;
    m_draft.load(*state.user);
    m_branch->setText(addWorkerBranchText(state.branch));
    if (state.branch)
        m_branch->setSelectedValue(SuggestionItem{addWorkerBranchText(state.branch), state.branch->branchNumber});
}

void AddWorkerScreen::onState()
{
    const AddWorkerState &state = m_bloc.state();
    fillForm(false);
    render();
    const int status = int(state.status);
    if (state.deleted) {
        Q_EMIT closeRequested();
        return;
    }
    if (status == m_lastStatus && state.status != AddWorkerStatus::error)
        return;
    m_lastStatus = status;
    if (state.status == AddWorkerStatus::error) {
        showErrorNotice(generateErrorMessage(QStringLiteral("Mitarbeiters"), state.message, state.messageOverride));
    } else if (state.status == AddWorkerStatus::terminalPinSaved) {
        const bool hasPin = state.user && state.user->hasTerminalPin;
        showSavedNotice(hasPin ? QStringLiteral("der Stempel-PIN wurde erfolgreich gespeichert")
                               : QStringLiteral("der Stempel-PIN wurde entfernt"));
    } else if (state.status == AddWorkerStatus::saved) {
        m_password->setText(QString());
        showSavedNotice(QStringLiteral("der Mitarbeiter wurde erfolgreich gespeichert"));
    }
}

void AddWorkerScreen::render()
{
    m_themeRedraw->drawn();
    const AddWorkerState &state = m_bloc.state();
    const bool stored = state.user.has_value();
    setRecordTitle(QStringLiteral("Mitarbeiter"), stored);
    m_delete->setVisible(stored && !ownProfile());
    setBusy(state.status == AddWorkerStatus::loading);
    renderPicture(state);
    m_branch->setSuffix(state.branch ? [] {
        auto *pin = new QLabel();
        pin->setObjectName(QStringLiteral("branchChosenIcon"));
        pin->setToolTip(QStringLiteral("Es ist eine\nFiliale ausgewählt"));
        pin->setPixmap(kitPixmap(IconKind::store, themeColors().primary, 20));
        return static_cast<QWidget *>(pin);
    }()
                                     : nullptr);

    QVBoxLayout *column = renewContent(m_sections, m_sectionWidget);
    column->setContentsMargins(0, 10, 0, 0);
    if (m_services.signedInAdmin()) {
        addAdminSections(column, state);
        if (stored)
            addPinSection(column, state);
    }
    column->addSpacing(10);
    auto *saveButton = new ContainerIconButton(ContainerIconButton::Options{
        .text = QStringLiteral("Mitarbeiter"), .saveIcon = true, .saveSuffix = true, .expand = true});
    saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton, &QAbstractButton::clicked, this, &AddWorkerScreen::save);
    column->addWidget(saveButton);
    m_sections->addWidget(m_sectionWidget);
}

void AddWorkerScreen::renderPicture(const AddWorkerState &state)
{
    QPixmap picture;
    if (state.image)
        loadPicture(picture, *state.image);
    if (!picture.isNull())
        m_picture->setIcon(QIcon(addWorkerCircle(picture, 80)));
    else
        m_picture->setIcon(kitIcon(IconKind::upload, themeColors().onPrimary));
    if (picture.isNull())
        m_picture->setIconSize(QSize(32, 32));
    else
        m_picture->setIconSize(QSize(80, 80));
}

void AddWorkerScreen::addAdminSections(QVBoxLayout *column, const AddWorkerState &state)
{
    column->addWidget(addWorkerCheckRow(
        QStringLiteral("adminCheckBox"), state.admin, true, QStringLiteral("Administrator"),
        QStringLiteral("Da Administratoren neue Mitarbeiter anlegen und bestehende bearbeiten können,\nwird "
                       "empfohlen, nur einen Administrator anzulegen."),
        [this] {
            m_bloc.add(DataChanged{m_bloc.state().branch, !m_bloc.state().admin});
        }));
    if (!state.permissionCatalog.isEmpty()) {
        addWorkerSection(column, QStringLiteral("Berechtigungen:"),
                         state.admin ? QStringLiteral("Administratoren haben alle Berechtigungen.")
                                     : QStringLiteral("Legen Sie fest, was dieser Mitarbeiter darf."));
        for (const UserPermissionDefinition &entry : state.permissionCatalog) {
            const bool checked = state.admin || state.permissions.value(entry.key, entry.defaultValue);
            const QString key = entry.key;
            column->addWidget(addWorkerCheckRow(QStringLiteral("permission_") + key, checked, !state.admin, entry.label,
                                                entry.description, [this, key] { m_bloc.add(TogglePermission{key}); }));
        }
    }
    addWorkerSection(column, QStringLiteral("Benachrichtigungseinstellungen:"),
                     QStringLiteral("Wählen Sie alle Kategorien aus, für die der Benutzer "
                                    "Push-Benachrichtigungen (Mobil) erhalten soll."));
    for (int i = 0; i < internalNotificationTypeCount; ++i) {
        const auto category = InternalNotificationType(i);
        column->addWidget(addWorkerCheckRow(QStringLiteral("notification_%1").arg(i),
                                            state.notificationCategoriesEnabled.value(category, false), true,
                                            addWorkerCategoryLabel(i), addWorkerCategoryDescription(i),
                                            [this, category] { m_bloc.add(ToggleNotificationCategory{category}); }));
    }
    addWorkerSection(column, QStringLiteral("Blockierte Status:"),
                     QStringLiteral("Ist ein Status für einen Mitarbeiter blockiert, kann der "
                                    "Mitarbeiter einem Auftrag diesen Status nicht zuweisen."));
    for (const Status &status : state.statuses) {
        column->addWidget(addWorkerCheckRow(QStringLiteral("blocked_") + status.name,
                                            state.blockedStatuses.contains(status), true, status.name, QString(),
                                            [this, status] { m_bloc.add(ToggleBlockedStatus{status}); }));
    }
}

void AddWorkerScreen::addPinSection(QVBoxLayout *column, const AddWorkerState &state)
{
    addWorkerSection(column, QStringLiteral("Stempel-Terminal:"),
                     QStringLiteral("Mit einem persönlichen PIN kann sich der Mitarbeiter am "
                                    "Stempel-Terminal (Einstellungen › Funktionen) ein- und "
                                    "ausstempeln."));
    const bool hasPin = state.user->hasTerminalPin;
    auto *pinState = new QLabel(hasPin ? QStringLiteral("PIN hinterlegt") : QStringLiteral("Kein PIN"));
    pinState->setObjectName(QStringLiteral("pinStateLabel"));
    QFont bold = pinState->font();
    bold.setBold(hasPin);
    pinState->setFont(bold);
    pinState->setStyleSheet(
        QStringLiteral("color: %1;").arg(hasPin ? QStringLiteral("#4CAF50") : themeColors().muted.name()));
    column->addWidget(pinState);
    auto *pinButtons = new QHBoxLayout();
    auto *setPinButton = new ContainerIconButton(ContainerIconButton::Options{
        .text = hasPin ? QStringLiteral("PIN ändern") : QStringLiteral("PIN festlegen"), .icon = IconKind::inventory});
    setPinButton->setObjectName(QStringLiteral("setPinButton"));
    connect(setPinButton, &QAbstractButton::clicked, this, [this] { setPin(); });
    pinButtons->addWidget(setPinButton);
    if (hasPin) {
        auto *removePinButton = new ContainerIconButton(ContainerIconButton::Options{
            .text = QStringLiteral("PIN entfernen"), .icon = IconKind::update, .background = themeColors().error});
        removePinButton->setObjectName(QStringLiteral("removePinButton"));
        connect(removePinButton, &QAbstractButton::clicked, this, [this] { removePin(); });
        pinButtons->addWidget(removePinButton);
    }
    pinButtons->addStretch();
    column->addLayout(pinButtons);
    column->addSpacing(10);
    auto *contracts = new ContainerIconButton(
        ContainerIconButton::Options{.text = QStringLiteral("Verträge"), .icon = IconKind::receipt, .expand = true});
    contracts->setObjectName(QStringLiteral("contractsButton"));
    connect(contracts, &QAbstractButton::clicked, this, [this] { openContracts(); });
    column->addWidget(contracts);
}

void AddWorkerScreen::save()
{
    std::optional<User> typed = m_draft.read();
    bool valid = typed.has_value();
    if (m_hasBranches && !m_bloc.state().branch) {
        m_branch->validate();
        valid = false;
    }
    if (!valid)
        return;
    const AddWorkerState &state = m_bloc.state();
    User worker = *typed;
    // The branch, the picture and the rights are the holder's choices, never the stored worker's.
    worker.branchNumber.reset();
    worker.profilePicture = state.user && !state.removedImage ? state.user->profilePicture : std::nullopt;
    worker.admin = state.admin;
    if (state.user)
        m_bloc.add(EditUser{worker, m_password->text(), m_services.signedInAdmin()});
    else
        m_bloc.add(AddUser{m_password->text(), worker, m_services.signedInAdmin()});
}

QCoro::Task<void> AddWorkerScreen::pickPicture()
{
    QPointer<AddWorkerScreen> self(this);
    std::shared_ptr<DialogService> dialogs = m_services.dialogs;
    const QString path = co_await dialogs->pickOpenFile(this, QStringLiteral("Profilbild"),
                                                        QStringLiteral("Bilder (*.png *.jpg *.jpeg *.webp)"));
    if (!self || path.isEmpty())
        co_return;
    self->m_bloc.add(UploadProfilePicture{path});
}

QCoro::Task<void> AddWorkerScreen::setPin()
{
    QPointer<AddWorkerScreen> self(this);
    std::shared_ptr<DialogService> dialogs = m_services.dialogs;
    const User typed = m_draft.typed();
    const QString name = typed.firstName + QLatin1Char(' ') + typed.lastName;
    const std::optional<QString> pin = co_await showTerminalPinDialog(this, *dialogs, name);
    if (!self || !pin)
        co_return;
    self->m_bloc.add(SetWorkerTerminalPin{pin});
}

QCoro::Task<void> AddWorkerScreen::removePin()
{
    QPointer<AddWorkerScreen> self(this);
    std::shared_ptr<DialogService> dialogs = m_services.dialogs;
    DeleteDialogRequest request{.noun = QStringLiteral("Stempel-PIN"),
                                .article = QStringLiteral("Der"),
                                .customMessage = m_draft.typed().firstName +
                                                 QStringLiteral(" kann sich danach nicht mehr am Stempel-Terminal ein- "
                                                                "und ausstempeln, bis ein neuer PIN festgelegt wird."),
                                .deleteReplacement = QStringLiteral("entfernen"),
                                .maxWidth = 500};
    const bool confirmed = co_await dialogs->showDeleteDialog(this, request);
    if (!self || !confirmed)
        co_return;
    self->m_bloc.add(SetWorkerTerminalPin{std::nullopt});
}

QCoro::Task<void> AddWorkerScreen::deleteWorker()
{
    QPointer<AddWorkerScreen> self(this);
    std::shared_ptr<DialogService> dialogs = m_services.dialogs;
    DeleteDialogRequest request{.noun = QStringLiteral("Mitarbeiter"), .article = QStringLiteral("der")};
    const bool confirmed = co_await dialogs->showDeleteDialog(this, request);
    if (!self || !confirmed || !self->m_bloc.state().user)
        co_return;
    // The page closes once the backend confirmed (state `deleted`); a failure keeps it open.
    self->m_bloc.add(DeleteUser{*self->m_bloc.state().user});
}

QCoro::Task<void> AddWorkerScreen::openContracts()
{
    PageStack *stack = PageStack::of(this);
    auto *page = new AddContractScreen(m_bloc, m_services);
    if (!stack) {
        page->deleteLater();
        co_return;
    }
    connect(page, &AddContractScreen::closeRequested, stack, [stack, page] { stack->pop(page); });
    co_await stack->pushAndWait(page);
}

QWidget *buildAddWorkerPage(WorkersServices services, std::optional<Branch> branch, std::optional<User> worker)
{
    auto *bloc = new AddWorkerBloc(std::move(branch), std::make_shared<ApiBranchRepository>(services.api),
                                   std::make_shared<ApiStatusRepository>(services.api),
                                   std::make_shared<ApiUserRepository>(services.api), std::move(worker));
    auto *page = new AddWorkerScreen(*bloc, std::move(services));
    bloc->add(LoadStatusUser{});
    bloc->setParent(page);
    QObject::connect(page, &QObject::destroyed, bloc, [bloc] { bloc->close(); });
    QObject::connect(page, &AddWorkerScreen::closeRequested, page, [page] {
        if (PageStack *stack = PageStack::of(page))
            stack->pop(page);
    });
    return page;
}

} // namespace workers
