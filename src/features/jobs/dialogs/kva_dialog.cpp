#include "features/jobs/dialogs/kva_dialog.h"

#include <tuple>
#include <utility>

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/option_component.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "core/utils/german_number.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/blocs/kva_editing.h"
#include "features/jobs/dialogs/kva_status_dialog.h"

namespace jobs {

namespace kvadialog {

const char *const groupMime = "application/x-morvantis-kva-group";

// A chain link, for pairing and splitting option groups.
const char *const linkDrawing =
    R"(<path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1"/>)";

QToolButton *linkButton(const QString &tooltip, const QString &name, const QColor &color, QWidget *parent)
{
    auto *button = iconToolButton(lineDrawingIcon(linkDrawing, color), name, tooltip, 20, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QToolButton *addGroupButton(const QString &name, bool enabled, QWidget *parent)
{
    auto *button = iconToolButton(kitIcon(IconKind::add, themeColors().primary), name, QString(), 26, parent);
    button->setEnabled(enabled);
    return button;
}

// The two exclusive choices of a section.
struct ChoicePair {
    QString firstText;
    QString firstName;
    QString secondText;
    QString secondName;
};

// A section of two exclusive choices under its heading and explanation, added to `column`; the second
// is checked when `secondChosen`, the first otherwise. Returns the two choices in order.
std::pair<QRadioButton *, QRadioButton *> addChoiceSection(QVBoxLayout *column, QWidget *parent, const QString &heading,
                                                           const QString &explanation, const ChoicePair &choices,
                                                           bool secondChosen, bool enabled)
{
    column->addWidget(boldLabel(heading, parent));
    column->addWidget(jobDialogGreyLabel(explanation, parent));
    auto *first = new QRadioButton(choices.firstText, parent);
    first->setObjectName(choices.firstName);
    auto *second = new QRadioButton(choices.secondText, parent);
    second->setObjectName(choices.secondName);
    auto *group = new QButtonGroup(parent);
    group->addButton(first);
    group->addButton(second);
    (secondChosen ? second : first)->setChecked(true);
    first->setEnabled(enabled);
    second->setEnabled(enabled);
    column->addWidget(first);
    column->addWidget(second);
    return {first, second};
}

} // namespace kvadialog

KVADialog::KVADialog(KvaDialogContext context, std::optional<Kva> opened, QWidget *parent)
    : JobDialogBody(QStringLiteral("Kostenvoranschlag"), QString(), 800, parent)
    , m_context(std::move(context))
    , m_opened(std::move(opened))
    , m_editable(kvaedit::isEditable(m_opened))
    , m_simple(kvaedit::isSimpleMode(m_opened, m_context.shop.advancedKva))
{
    setObjectName(QStringLiteral("kvaDialog"));
    setAcceptDrops(true);
    const bool advanced = m_context.shop.advancedKva;
    m_required = kvaedit::initialRequired(m_opened, advanced);
    m_optional = kvaedit::initialOptional(m_opened);
    const AddJobState state = m_context.bloc->state();
    m_version = kvaedit::storedVersion(m_opened, state.job);

    m_versionLabel = jobDialogGreyLabel(QString(), this);
    m_versionLabel->setObjectName(QStringLiteral("kvaVersionLabel"));
    content()->addWidget(m_versionLabel);
    content()->addWidget(jobDialogGreyLabel(
        QStringLiteral("Erstellen Sie einen Kostenvoranschlag zu diesem Auftrag,\nund holen Sie sich damit eine "
                       "Rückmeldung Ihres Kunden ein."),
        this));
    buildPriceFields();
    if (!m_simple)
        buildGroupSection(true);
    buildPriceDisplay();
    buildGroupSection(false);
    buildVisibility();
    buildButtonRow();

    connect(m_onlyParent, &QRadioButton::toggled, this, [this] { updateFromEditor(); });
    connect(m_context.bloc, &BlocBase::stateChanged, this, &KVADialog::updateFromEditor);
    updateFromEditor();

    if (!m_required.isEmpty())
        QMetaObject::invokeMethod(
            this, [this] { focusOption(true, 0, 0); }, Qt::QueuedConnection);
}

void KVADialog::buildPriceFields()
{
    // Kept also in grouped mode: saving a flat estimate as groups keeps its old base price.
    if (m_opened) {
        kvaedit::KvaDraft opened;
        opened.priceText = formatDecimal(m_opened->kvaPrice);
        opened.description = m_opened->kvaDescription.value_or(QString());
        m_texts.load(opened);
    }
    if (!m_simple)
        return;
    m_table->add(content(), {{.label = QStringLiteral("Kostenvoranschlag Preis (in €)"),
                              .objectName = QStringLiteral("kvaPriceField"),
                              .keyboardType = CustomKeyboardType::decimal,
                              .amount = true,
                              .enabled = m_editable,
                              .bind = m_texts.bind(&kvaedit::KvaDraft::priceText)},
                             {.label = QStringLiteral("Kostenvoranschlag Beschreibung"),
                              .objectName = QStringLiteral("kvaDescriptionField"),
                              .keyboardType = CustomKeyboardType::multiline,
                              .enabled = m_editable,
                              .maxLength = 1500,
                              .bind = m_texts.bind(&kvaedit::KvaDraft::description)}});
}

void KVADialog::buildGroupSection(bool required)
{
    content()->addSpacing(10);
    content()->addWidget(boldLabel(
        required ? QStringLiteral("Notwendige Reparaturen:") : QStringLiteral("Zusätzliche Optionen:"), this));
    content()->addWidget(jobDialogGreyLabel(
        required ? QStringLiteral("Fügen Sie hier mehrere für die Funktion relevante Reparaturen hinzu, die ein "
                                  "Kunde auswählen muss")
                 : QStringLiteral("Fügen Sie zusätzliche Optionen hinzu, die ein Kunde zum Kostenvoranschlag "
                                  "hinzufügen kann"),
        this));
    auto *list = new QWidget(this);
    list->setObjectName(required ? QStringLiteral("requiredGroupList") : QStringLiteral("optionalGroupList"));
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    content()->addWidget(list);
    (required ? m_requiredList : m_optionalList) = list;
    QToolButton *add = kvadialog::addGroupButton(required ? QStringLiteral("addRequiredGroupButton")
                                                          : QStringLiteral("addOptionalGroupButton"),
                                                 m_editable, this);
    connect(add, &QToolButton::clicked, this, [this, required] {
        syncTexts();
        setGroups(required, kvaedit::addGroup(required ? m_required : m_optional));
        const KvaGroups &groups = required ? m_required : m_optional;
        focusOption(required, static_cast<int>(groups.size()) - 1, 0);
    });
    content()->addWidget(add, 0, Qt::AlignLeft);
    rebuildGroups(required);
}

void KVADialog::buildPriceDisplay()
{
    content()->addSpacing(10);
    std::tie(m_gross, m_net) = kvadialog::addChoiceSection(
        content(), this, QStringLiteral("Preisdarstellung:"),
        QStringLiteral("Wählen Sie aus, ob der Preis als Bruttopreis oder als Nettopreis dargestellt werden soll"),
        {.firstText = QStringLiteral("Bruttopreis"),
         .firstName = QStringLiteral("grossRadioButton"),
         .secondText = QStringLiteral("Nettopreis"),
         .secondName = QStringLiteral("netRadioButton")},
        m_opened && m_opened->kvaNet, m_editable);
}

void KVADialog::buildVisibility()
{
    m_visibility = new QWidget(this);
    m_visibility->setObjectName(QStringLiteral("kvaVisibilitySection"));
    auto *visibility = new QVBoxLayout(m_visibility);
    visibility->setContentsMargins(0, 10, 0, 0);
    std::tie(m_everyone, m_onlyParent) = kvadialog::addChoiceSection(
        visibility, m_visibility, QStringLiteral("Sichtbarkeit:"),
        QStringLiteral("Wählen Sie aus, ob der Kostenvoranschlag sowohl dem Endkunde als auch einem eventuellen "
                       "übergeordneten Kunden angezeigt werden soll, oder nur dem übergeordneten Kunden"),
        {.firstText = QStringLiteral("Endkunde + übergeordneter Kunde"),
         .firstName = QStringLiteral("everyoneRadioButton"),
         .secondText = QStringLiteral("Nur übergeordneter Kunde"),
         .secondName = QStringLiteral("onlyParentRadioButton")},
        m_opened && m_opened->onlyParentCustomer, m_editable);
    content()->addWidget(m_visibility);
}

void KVADialog::buildButtonRow()
{
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(15);
    m_save = new ContainerIconButton({.text = QStringLiteral("Speichern"),
                                      .tooltip = QStringLiteral("Der Kostenvoranschlag\nwird erstellt"),
                                      .saveIcon = true,
                                      .small = true,
                                      .horizontalPadding = 16,
                                      .enabled = m_editable},
                                     this);
    m_save->setObjectName(QStringLiteral("saveKvaButton"));
    connect(m_save, &QAbstractButton::clicked, this, [this] { QCoro::connect(save(), this, [](bool) {}); });
    buttonRow->addWidget(m_save);
    m_delete = jobDialogWarningButton(QStringLiteral("Löschen"), IconKind::deleteForever, this,
                                      QStringLiteral("Der Kostenvoranschlag wird gelöscht"));
    m_delete->setObjectName(QStringLiteral("deleteKvaButton"));
    connect(m_delete, &QAbstractButton::clicked, this, &KVADialog::discardPending);
    buttonRow->addWidget(m_delete);
    if (m_opened) {
        buttonRow->addWidget(
            printSlot(IconKind::print, QStringLiteral("KVA drucken"), QStringLiteral("printKvaButton"), false));
        buttonRow->addWidget(printSlot(IconKind::receipt, QStringLiteral("KVA auf\nBriefpapier drucken"),
                                       QStringLiteral("printKvaLetterheadButton"), true));
    }
    buttonRow->addStretch();
    content()->addSpacing(20);
    content()->addLayout(buttonRow);
}

QWidget *KVADialog::printSlot(IconKind icon, const QString &tooltip, const QString &name, bool letterhead)
{
    auto *button = iconToolButton(kitIcon(icon, themeColors().primary), name, tooltip, 24, this);
    connect(button, &QToolButton::clicked, this, [this, letterhead] {
        if (m_context.bloc->state().status != AddJobStatus::loading)
            m_context.bloc->papers().add(GenerateKvaPdf{*m_opened, letterhead});
    });
    m_printButtons.append(button);
    // While a document is on its way a progress circle stands in the button's place.
    auto *slot = new QWidget(this);
    auto *slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    button->setParent(slot);
    slotLayout->addWidget(button);
    auto *busy = new BusyIndicator(24, slot);
    busy->setObjectName(name + QStringLiteral("Progress"));
    busy->hide();
    slotLayout->addWidget(busy);
    m_printProgress.append(busy);
    return slot;
}

void KVADialog::updateFromEditor()
{
    const AddJobState state = m_context.bloc->state();
    if (!m_opened)
        m_version = kvaedit::storedVersion(m_opened, state.job);
    m_versionLabel->setText(QStringLiteral("Version: ") + QString::number(m_version + 1));
    m_delete->setVisible(state.kvaData.has_value());
    const bool busy = state.status == AddJobStatus::loading;
    for (QWidget *button : std::as_const(m_printButtons))
        button->setVisible(!busy);
    for (QWidget *progress : std::as_const(m_printProgress))
        progress->setVisible(busy);
    const bool parents = state.customer && !state.customer->parentCustomers.isEmpty();
    m_visibility->setVisible(m_onlyParent->isChecked() || parents);
}

KvaGroups KVADialog::requiredGroups() const
{
    const_cast<KVADialog *>(this)->syncTexts();
    return m_required;
}

KvaGroups KVADialog::optionalGroups() const
{
    const_cast<KVADialog *>(this)->syncTexts();
    return m_optional;
}

void KVADialog::syncTexts()
{
    const auto sync = [](KvaGroups &groups, const QList<QList<OptionComponent *>> &rows) {
        for (int g = 0; g < groups.size() && g < rows.size(); ++g) {
            for (int o = 0; o < groups[g].size() && o < rows.at(g).size(); ++o) {
                const OptionComponent::Option typed = rows.at(g).at(o)->option();
                groups[g][o].descriptionText = typed.description;
                groups[g][o].optionPriceText = typed.price;
                groups[g][o].regularPriceText = typed.regularPrice;
            }
        }
    };
    sync(m_required, m_requiredRows);
    sync(m_optional, m_optionalRows);
}

void KVADialog::setGroups(bool required, const KvaGroups &groups)
{
    (required ? m_required : m_optional) = groups;
    rebuildGroups(required);
}

void KVADialog::moveGroup(bool required, int from, int to)
{
    if (!m_editable)
        return;
    syncTexts();
    setGroups(required, kvaedit::moveGroup(required ? m_required : m_optional, from, to));
}

void KVADialog::focusOption(bool required, int group, int option)
{
    const QList<QList<OptionComponent *>> &rows = required ? m_requiredRows : m_optionalRows;
    if (group >= 0 && group < rows.size() && option >= 0 && option < rows.at(group).size())
        rows.at(group).at(option)->descriptionField()->focusInput();
}

void KVADialog::rebuildGroups(bool required)
{
    QWidget *list = required ? m_requiredList : m_optionalList;
    if (!list)
        return;
    auto *layout = static_cast<QVBoxLayout *>(list->layout());
    discardLayoutItems(layout);
    const ThemeColors &colors = themeColors();
    const KvaGroups &groups = required ? m_required : m_optional;
    QList<QList<OptionComponent *>> rows;
    for (int g = 0; g < groups.size(); ++g) {
        const QList<KvaPosition> &group = groups.at(g);
        auto *row = new QFrame(list);
        row->setObjectName(QStringLiteral("kvaGroupRow"));
        row->setProperty("groupIndex", g);
        row->setProperty("requiredGroup", required);
        row->installEventFilter(this);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        rowLayout->setSpacing(8);
        auto *handle = new QLabel(row);
        handle->setObjectName(QStringLiteral("groupDragHandle"));
        handle->setPixmap(kitPixmap(IconKind::menu, colors.muted, 22));
        handle->setCursor(m_editable ? Qt::OpenHandCursor : Qt::ArrowCursor);
        handle->installEventFilter(this);
        rowLayout->addWidget(handle, 0, Qt::AlignVCenter);
        auto *bar = new QFrame(row);
        bar->setObjectName(QStringLiteral("groupBar"));
        bar->setFixedWidth(4);
        const QColor barColor = group.size() > 1 ? colors.primary : colors.muted;
        bar->setProperty("paired", group.size() > 1);
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(barColor.name()));
        rowLayout->addWidget(bar);
        auto *options = new QVBoxLayout;
        options->setSpacing(0);
        QList<OptionComponent *> components;
        for (int o = 0; o < group.size(); ++o) {
            const KvaPosition &position = group.at(o);
            auto *component = new OptionComponent(
                {position.descriptionText, position.optionPriceText, position.regularPriceText, position.selected},
                m_editable, row);
            connect(component, &OptionComponent::deleteRequested, this, [this, required, g, o] {
                syncTexts();
                setGroups(required, kvaedit::removeOption(required ? m_required : m_optional, g, o));
            });
            options->addWidget(component);
            components.append(component);
            if (o + 1 < group.size()) {
                QToolButton *split =
                    pairingButton(required, QStringLiteral("Optionen werden als Paar dargestellt"),
                                  QStringLiteral("splitGroupButton"), colors.primary, row,
                                  [g, o](const KvaGroups &groups) { return kvaedit::splitAfter(groups, g, o); });
                options->addWidget(split, 0, Qt::AlignHCenter);
            }
        }
        rowLayout->addLayout(options, 1);
        layout->addWidget(row);
        rows.append(components);
        if (g + 1 < groups.size()) {
            QToolButton *merge = pairingButton(
                required, QStringLiteral("Optionen als Paar darstellen"), QStringLiteral("mergeGroupButton"),
                colors.muted, list, [g](const KvaGroups &groups) { return kvaedit::mergeWithNext(groups, g); });
            layout->addWidget(merge, 0, Qt::AlignHCenter);
        }
    }
    (required ? m_requiredRows : m_optionalRows) = rows;
    if (isVisible())
        QMetaObject::invokeMethod(
            this, [this] { refit(); }, Qt::QueuedConnection);
}

QToolButton *KVADialog::pairingButton(bool required, const QString &action, const QString &name, const QColor &color,
                                      QWidget *parent, std::function<KvaGroups(const KvaGroups &)> regroup)
{
    const QString rule = required
                             ? QStringLiteral("(der Kunde muss immer genau eine\nder gepaarten Optionen auswählen)")
                             : QStringLiteral("(der Kunde kann immer nur eine\nder gepaarten Optionen auswählen)");
    QToolButton *button = kvadialog::linkButton(action + u'\n' + rule, name, color, parent);
    connect(button, &QToolButton::clicked, this, [this, required, regroup = std::move(regroup)] {
        if (!m_editable)
            return;
        syncTexts();
        setGroups(required, regroup(required ? m_required : m_optional));
    });
    return button;
}

bool KVADialog::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *row = qobject_cast<QWidget *>(watched);
    if (row && row->objectName() == QStringLiteral("groupDragHandle"))
        row = row->parentWidget();
    if (m_editable && row && row->objectName() == QStringLiteral("kvaGroupRow")) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_dragStart = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            m_dragRow = row;
        } else if (event->type() == QEvent::MouseMove && m_dragRow == row &&
                   (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton) &&
                   (static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragStart).manhattanLength() >=
                       QApplication::startDragDistance()) {
            m_dragRow = nullptr;
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus();
            auto *mime = new QMimeData;
            mime->setData(QString::fromLatin1(kvadialog::groupMime),
                          QByteArray(row->property("requiredGroup").toBool() ? "r:" : "o:") +
                              QByteArray::number(row->property("groupIndex").toInt()));
            auto *drag = new QDrag(row);
            drag->setMimeData(mime);
            drag->setPixmap(row->grab());
            drag->exec(Qt::MoveAction);
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_dragRow = nullptr;
        }
    }
    return JobDialogBody::eventFilter(watched, event);
}

void KVADialog::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kvadialog::groupMime)))
        event->acceptProposedAction();
}

void KVADialog::dropEvent(QDropEvent *event)
{
    const QByteArray data = event->mimeData()->data(QString::fromLatin1(kvadialog::groupMime));
    const bool required = data.startsWith("r:");
    const int from = data.mid(2).toInt();
    QWidget *list = required ? m_requiredList : m_optionalList;
    if (!list)
        return;
    // The group lands before the first row whose middle lies below the drop point.
    const int y = list->mapFrom(this, event->position().toPoint()).y();
    int to = 0;
    for (QWidget *row : list->findChildren<QWidget *>(QStringLiteral("kvaGroupRow"), Qt::FindDirectChildrenOnly)) {
        if (!row->isVisible())
            continue;
        if (y > row->geometry().center().y())
            to = qMax(to, row->property("groupIndex").toInt() + 1);
    }
    event->acceptProposedAction();
    QMetaObject::invokeMethod(
        this, [this, required, from, to] { moveGroup(required, from, to); }, Qt::QueuedConnection);
}

QCoro::Task<bool> KVADialog::save()
{
    if (!m_editable || m_saving)
        co_return false;
    // Prices the worker typed and that cannot be read are refused, not stored as 0.
    bool valid = m_table->validate();
    QList<CustomTextField *> prices;
    for (const auto &rows : {m_requiredRows, m_optionalRows}) {
        for (const QList<OptionComponent *> &group : rows) {
            for (OptionComponent *component : group)
                prices << component->priceField() << component->regularPriceField();
        }
    }
    for (CustomTextField *field : prices) {
        if (field->validate())
            valid = false;
    }
    if (!valid)
        co_return false;
    const AddJobState state = m_context.bloc->state();
    if (!state.kvaStatus) {
        generateCustomFlushBar(this,
                               QStringLiteral("Es konnte kein Status für \"Kostenvoranschlag angelegt\" gefunden "
                                              "werden."),
                               QStringLiteral("Fehler"), true)
            ->show();
        co_return false;
    }
    syncTexts();
    kvaedit::KvaDraft draft = m_texts.typed();
    draft.required = m_simple ? KvaGroups() : m_required;
    draft.optional = m_optional;
    draft.net = m_net->isChecked();
    draft.onlyParent = m_onlyParent->isChecked();
    const Kva kva = kvaedit::buildKva(m_opened, state.job ? state.job->jobNumber : QString(), draft, *state.kvaStatus,
                                      m_version, QDateTime::currentDateTime());
    m_saving = true;
    m_context.bloc->add(ChangeData{.kvaData = kva});
    const AddJobState after = m_context.bloc->state();
    if (after.job && (!after.statusElement || after.statusElement->type != StatusType::kvaAsked)) {
        QPointer<KVADialog> self(this);
        AddJobBloc *bloc = m_context.bloc;
        co_await showKVAStatusDialog(this, bloc);
        if (!self)
            co_return true;
    }
    Q_EMIT done(true);
    co_return true;
}

void KVADialog::discardPending()
{
    m_context.bloc->add(ChangeData{.kvaData = cleared});
    Q_EMIT done(true);
}

QCoro::Task<bool> showKVADialog(QWidget *from, KvaDialogContext context, std::optional<Kva> opened)
{
    auto *body = new KVADialog(std::move(context), std::move(opened));
    return showJobDialogForAnswer(from, body, &KVADialog::done);
}

} // namespace jobs
