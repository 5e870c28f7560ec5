#include "features/settings/general_settings/screens/general_settings_extra_field_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/click_release.h"
#include "components/container_icon_button.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/plain_label.h"
#include "core/utils/enum_texts.h"
#include "features/settings/general_settings/blocs/extra_field_bloc.h"
#include "features/settings/general_settings/dialogs/edit_extra_field_dialog.h"

namespace settings {

namespace {

QString extraFieldScreenCategoryValue(ExtraFieldCategory category)
{
    static constexpr std::array values{"text", "multiline", "select", "toggle", "money"};
    return enumText(category, values);
}

// A card that reports a click anywhere on it.
class ExtraFieldCard : public QWidget {
public:
    explicit ExtraFieldCard(std::function<void()> tapped)
    {
        setCursor(Qt::PointingHandCursor);
        reportClicks(this, std::move(tapped));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(rect(), 12, 12);
    }
};

} // namespace

GeneralSettingsExtraFieldScreen::GeneralSettingsExtraFieldScreen(ExtraFieldBloc &bloc,
                                                                 std::shared_ptr<DialogService> dialogs,
                                                                 QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Eigene Felder"), parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("generalSettingsExtraFieldScreen"));
    form()->addWidget(formHeading(QStringLiteral("Eigene Felder:"), 1.1));
    form()->addWidget(formExplanation(QStringLiteral(
        "Legen Sie hier eigene Felder an, die für jeden Auftrag ausgefüllt werden können (nicht im Quick Mode).")));
    m_cards = new QWidget();
    auto *cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 10, 0, 10);
    form()->addWidget(m_cards);
    auto *add =
        new ContainerIconButton({.text = QStringLiteral("+"), .tooltip = QStringLiteral("Neues Feld hinzufügen")});
    add->setObjectName(QStringLiteral("addExtraFieldButton"));
    connect(add, &QAbstractButton::clicked, this, [this] { openEditor(-1); });
    form()->addWidget(add, 0, Qt::AlignLeft);
    finishForm();
    saveButton()->hide();

    connect(&m_bloc, &BlocBase::stateChanged, this, &GeneralSettingsExtraFieldScreen::onState);
    rebuildCards();
}

void GeneralSettingsExtraFieldScreen::rebuildCards()
{
    QLayout *layout = m_cards->layout();
    deleteLayoutItems(layout);
    const QList<ExtraField> &fields = m_bloc.state().extraFields;
    for (int i = 0; i < fields.size(); ++i) {
        const ExtraField &field = fields[i];
        auto *card = new ExtraFieldCard([this, i] { openEditor(i); });
        card->setObjectName(QStringLiteral("extraFieldCard%1").arg(i));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(15, 10, 10, 10);
        auto *text = new QVBoxLayout();
        auto *name = new QLabel(field.fieldName);
        makeBold(name);
        text->addWidget(name);
        auto *description = new QLabel(field.description.value_or(QStringLiteral("Keine Beschreibung")));
        description->setEnabled(false);
        description->setWordWrap(true);
        text->addWidget(description);
        text->addWidget(new QLabel(QStringLiteral("Typ: ") + extraFieldScreenCategoryValue(field.category)));
        text->addWidget(new QLabel(QStringLiteral("Bereich: ") + (field.domain == QStringLiteral("bought_device")
                                                                      ? QStringLiteral("Ankauf")
                                                                      : QStringLiteral("Auftrag"))));
        text->addWidget(new QLabel(field.required ? QStringLiteral("Pflichtfeld") : QStringLiteral("Optional")));
        row->addLayout(text, 1);
        auto *edit = new QLabel();
        edit->setPixmap(kitPixmap(IconKind::edit, QColor(0x9E, 0x9E, 0x9E), 22, devicePixelRatioF()));
        row->addWidget(edit);
        row->addWidget(removeRowButton({.objectName = QStringLiteral("removeExtraFieldButton%1").arg(i)}, this,
                                       [this, i] { removeField(i); }));
        layout->addWidget(card);
    }
}

void GeneralSettingsExtraFieldScreen::onState()
{
    const ExtraFieldState &state = m_bloc.state();
    rebuildCards();
    showSaving(state, QStringLiteral("eigenen Felder"), QStringLiteral("der"),
               QStringLiteral("die eigenen Felder wurden erfolgreich gespeichert"));
}

void GeneralSettingsExtraFieldScreen::openEditor(int index)
{
    const QList<ExtraField> &fields = m_bloc.state().extraFields;
    std::optional<ExtraField> field;
    if (index >= 0 && index < fields.size())
        field = fields[index];
    showEditExtraFieldDialog(this, m_dialogs, m_bloc, field);
}

QCoro::Task<void> GeneralSettingsExtraFieldScreen::removeField(int index)
{
    QPointer<GeneralSettingsExtraFieldScreen> self(this);
    std::shared_ptr<DialogService> dialogs = m_dialogs;
    DeleteDialogRequest request{.noun = QStringLiteral("Feld"), .article = QStringLiteral("das")};
    const bool confirmed = co_await dialogs->showDeleteDialog(this, request);
    if (!self || !confirmed)
        co_return;
    self->m_bloc.add(ExtraFieldEvent::RemoveElement{index});
}

} // namespace settings
