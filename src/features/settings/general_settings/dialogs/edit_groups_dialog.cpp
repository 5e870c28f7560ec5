#include "features/settings/general_settings/dialogs/edit_groups_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/editor_page.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/page_scroll_area.h"
#include "components/plain_label.h"
#include "components/style.h"
#include "components/theme.h"
#include "device_repository/device_repository.h"
#include "error_repository/error_repository.h"

namespace settings {

namespace {

// A chosen target: its text and a red delete icon; a tap anywhere removes it.
QToolButton *editGroupsTile(const QString &text)
{
    auto *tile = new QToolButton();
    tile->setText(text);
    tile->setIcon(kitIcon(IconKind::deleteForever, themeColors().error));
    tile->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tile->setLayoutDirection(Qt::RightToLeft);
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 10px; padding: 8px 12px; "
                                       "text-align: left; }")
                            .arg(panelColor().name()));
    return tile;
}

} // namespace

EditGroupsDialog::EditGroupsDialog(FooterBloc &bloc, int index, const ShopNotice &notice, const NoticeTargets &targets,
                                   CurrentShopSource currentShop, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_index(index)
    , m_currentShop(std::move(currentShop))
    , m_errorBased(notice.errorBased())
    , m_wide(parent && parent->window()->width() > 600)
{
    setObjectName(QStringLiteral("editGroupsDialog"));
    if (notice.errorBased())
        m_errorRules = targets.errors;
    else
        m_deviceRules = targets.devices;

    const QSize limits = dialogConstraits(parent);
    setMaximumWidth(limits.width());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout();
    top->addStretch();
    auto *cancel = new QToolButton();
    cancel->setObjectName(QStringLiteral("cancelIconButton"));
    cancel->setIcon(kitIcon(IconKind::cancel, themeColors().muted));
    cancel->setAutoRaise(true);
    connect(cancel, &QToolButton::clicked, this, [this] { Q_EMIT finished(0); });
    top->addWidget(cancel);
    outer->addLayout(top);

    m_scroll = framelessScrollArea(nullptr, QString());
    // The dialog's surface shows through, as behind the cancel icon above.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setMinimumSize(qMin(limits.width(), 640), qMin(limits.height() - 60, 560));
    auto *content = new QWidget();
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(30, 0, 30, 20);
    buildCategory(column);
    buildSearches(column);
    column->addSpacing(20);
    m_saveButton = new ContainerIconButton(
        ContainerIconButton::Options{.text = QStringLiteral("Regeln"), .saveIcon = true, .saveSuffix = true});
    m_saveButton->setObjectName(QStringLiteral("saveRulesButton"));
    connect(m_saveButton, &QAbstractButton::clicked, this, &EditGroupsDialog::save);
    column->addWidget(m_saveButton, 0, Qt::AlignLeft);
    column->addStretch();
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on
    outer->addWidget(m_scroll);

    connect(&m_bloc, &BlocBase::stateChanged, this, [this] {
        if (!m_saving)
            return;
        const FooterStatus status = m_bloc.state().status;
        if (status == FooterStatus::saved) {
            m_saving = false;
            Q_EMIT finished(1);
        } else if (status == FooterStatus::error) {
            // The choices stay for another try; the page shows the error.
            m_saving = false;
            m_saveButton->setBusy(false);
        }
    });
    (m_errorBased ? m_errorRadio : m_deviceRadio)->setChecked(true);
    render();
}

void EditGroupsDialog::buildCategory(QVBoxLayout *column)
{
    column->addWidget(pageTitleLabel(QStringLiteral("Regeln bearbeiten")));
    column->addWidget(formExplanation(
        QStringLiteral("Bearbeiten Sie hier die Regeln, nach denen der Hinweistext angezeigt werden soll.\n(Geben Sie "
                       "keine Geräte / Fehler an, wird der Text immer angezeigt)")));
    column->addSpacing(15);
    column->addWidget(formHeading(QStringLiteral("Kategorie:")));
    column->addWidget(formExplanation(QStringLiteral(
        "Wählen Sie hier aus, ob die Fußzeile abhängig von bestimmten Fehlern oder abhängig von bestimmten Geräten "
        "angezeigt werden soll.")));
    m_errorRadio = new QRadioButton(QStringLiteral("Fehlerabhängig"));
    m_errorRadio->setObjectName(QStringLiteral("errorBasedRadio"));
    m_deviceRadio = new QRadioButton(QStringLiteral("Geräteabhängig"));
    m_deviceRadio->setObjectName(QStringLiteral("deviceBasedRadio"));
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(m_errorRadio);
    kinds->addButton(m_deviceRadio);
    connect(m_errorRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setErrorBased(true);
    });
    connect(m_deviceRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setErrorBased(false);
    });
    column->addWidget(m_errorRadio);
    column->addWidget(m_deviceRadio);
    column->addSpacing(15);
    m_targetsHeading = formHeading(QString());
    column->addWidget(m_targetsHeading);
    m_targetsText = formExplanation(QString());
    column->addWidget(m_targetsText);
    auto *gridHolder = new QWidget();
    m_grid = new QGridLayout(gridHolder);
    m_grid->setContentsMargins(0, 5, 0, 5);
    m_grid->setSpacing(10);
    column->addWidget(gridHolder);
}

void EditGroupsDialog::buildSearches(QVBoxLayout *column)
{
    // Choosing one of the offered records toggles it as a rule and empties the search again.
    const auto addSearch = [this, column](CustomTextField::Options options, const QString &name, const auto &offered,
                                          auto toggle) {
        options.objectName = name;
        CustomTextField *search = makeField(options);
        connect(search, &CustomTextField::selected, this,
                [this, search, &offered, toggle](std::optional<SuggestionItem> item) {
                    if (item && offered.contains(item->value.toString()))
                        (this->*toggle)(offered.value(item->value.toString()));
                    search->setText(QString());
                });
        column->addWidget(search);
        return search;
    };
    CustomTextField::Options errorSearch;
    errorSearch.label = QStringLiteral("Fehler");
    errorSearch.fillOnSelect = false;
    errorSearch.suggestions = [this](QString text) -> QCoro::Task<SuggestionResult> {
        QPointer<EditGroupsDialog> self(this);
        std::shared_ptr<ErrorRepository> repository = m_bloc.errorRepository();
        const auto [total, errors] = co_await repository->queryErrors(text);
        SuggestionResult result{int(total), {}};
        for (const Error &error : errors) {
            const QString key = QString::number(error.errorIndex);
            if (self)
                self->m_offeredErrors.insert(key, error);
            result.records.append({error.toString(), key});
        }
        co_return result;
    };
    m_errorSearch =
        addSearch(errorSearch, QStringLiteral("errorSearchField"), m_offeredErrors, &EditGroupsDialog::toggleError);

    CustomTextField::Options deviceSearch = errorSearch;
    deviceSearch.label = QStringLiteral("Gerät");
    deviceSearch.suggestions = [this](QString text) -> QCoro::Task<SuggestionResult> {
        QPointer<EditGroupsDialog> self(this);
        std::shared_ptr<DeviceRepository> repository = m_bloc.deviceRepository();
        const auto [total, devices] = co_await repository->queryDevices(text);
        SuggestionResult result{int(total), {}};
        for (const Device &device : devices) {
            if (self)
                self->m_offeredDevices.insert(device.deviceId, device);
            result.records.append({device.toString(), device.deviceId});
        }
        co_return result;
    };
    m_deviceSearch =
        addSearch(deviceSearch, QStringLiteral("deviceSearchField"), m_offeredDevices, &EditGroupsDialog::toggleDevice);
    // While a suggestion list is open the dialog does not scroll, so the list stays under its field.
    for (CustomTextField *search : {m_errorSearch, m_deviceSearch}) {
        connect(search, &CustomTextField::suggestionsHover, this,
                [this](bool inside) { m_scroll->verticalScrollBar()->setEnabled(!inside); });
    }
}

void EditGroupsDialog::setErrorBased(bool errorBased)
{
    m_errorBased = errorBased;
    render();
}

void EditGroupsDialog::toggleError(const Error &error)
{
    const qsizetype at = m_errorRules.indexOf(error);
    if (at >= 0)
        m_errorRules.removeAt(at);
    else
        m_errorRules.append(error);
    render();
}

void EditGroupsDialog::toggleDevice(const Device &device)
{
    const auto same = [&](const Device &chosen) {
        return chosen.deviceId == device.deviceId;
    };
    const auto found = std::find_if(m_deviceRules.begin(), m_deviceRules.end(), same);
    if (found != m_deviceRules.end())
        m_deviceRules.erase(found);
    else
        m_deviceRules.append(device);
    render();
}

void EditGroupsDialog::render()
{
    const QString kind = m_errorBased ? QStringLiteral("Fehler") : QStringLiteral("Geräte");
    m_targetsHeading->setText(m_errorBased ? QStringLiteral("Fehler:") : QStringLiteral("Geräte"));
    m_targetsText->setText(QStringLiteral("Wählen Sie hier aus, für welche ") + kind +
                           QStringLiteral(" die Fußzeile angezeigt werden soll."));
    m_errorSearch->setVisible(m_errorBased);
    m_deviceSearch->setVisible(!m_errorBased);
    for (QWidget *tile : m_tiles)
        tile->deleteLater();
    m_tiles.clear();
    const int columns = m_wide ? 2 : 1;
    QStringList texts;
    if (m_errorBased)
        for (const Error &error : m_errorRules)
            texts << error.toString();
    else
        for (const Device &device : m_deviceRules)
            texts << device.model;
    for (int i = 0; i < texts.size(); ++i) {
        QToolButton *tile = editGroupsTile(texts[i]);
        tile->setObjectName(QStringLiteral("target%1Tile").arg(i));
        connect(tile, &QToolButton::clicked, this, [this, i] {
            if (m_errorBased && i < m_errorRules.size())
                m_errorRules.removeAt(i);
            else if (!m_errorBased && i < m_deviceRules.size())
                m_deviceRules.removeAt(i);
            render();
        });
        m_grid->addWidget(tile, i / columns, i % columns);
        m_tiles << tile;
    }
}

void EditGroupsDialog::save()
{
    if (m_saving || m_bloc.isSaving())
        return;
    QStringList ids;
    if (m_errorBased)
        for (const Error &error : m_errorRules)
            ids << QString::number(error.errorIndex);
    else
        for (const Device &device : m_deviceRules)
            ids << device.deviceId;
    std::optional<Shop> current = m_currentShop ? m_currentShop() : std::nullopt;
    const Shop shop = current ? *current : m_bloc.state().shop;
    m_saving = true;
    m_saveButton->setBusy(true);
    m_bloc.add(FooterEvent::ChangeRules{m_errorBased, ids, m_index, shop});
}

QCoro::Task<void> showEditGroupsDialog(QWidget *context, std::shared_ptr<DialogService> dialogs, FooterBloc &bloc,
                                       int index, ShopNotice notice, NoticeTargets targets,
                                       CurrentShopSource currentShop)
{
    auto *body = new EditGroupsDialog(bloc, index, notice, targets, std::move(currentShop), context);
    auto *dialog = new CustomDialog(body, context);
    dialog->setObjectName(QStringLiteral("editGroupsDialogFrame"));
    QObject::connect(body, &EditGroupsDialog::finished, dialog, [dialog](int result) {
        if (result)
            dialog->accept();
        else
            dialog->reject();
    });
    co_await dialogs->showDialog(dialog);
}

} // namespace settings
