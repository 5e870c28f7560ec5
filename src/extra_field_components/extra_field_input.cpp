#include "extra_field_components/extra_field_input.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "components/editor_page.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/bloc/text_controller.h"

ExtraFieldInput::ExtraFieldInput(ExtraField field, ExtraFieldStore store, QWidget *parent)
    : QWidget(parent)
    , m_field(std::move(field))
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("extraFieldInput"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_field.category == ExtraFieldCategory::toggle)
        buildToggle();
    else
        buildText();
    refresh();
}

void ExtraFieldInput::buildText()
{
    const bool select = m_field.category == ExtraFieldCategory::select;
    FieldRow options{.label = m_field.fieldName,
                     .objectName = QStringLiteral("extraField"),
                     .required = m_field.required,
                     .description = m_field.description.value_or(QString()),
                     .controller = m_store.text};
    if (m_field.category == ExtraFieldCategory::multiline)
        options.keyboardType = CustomKeyboardType::multiline;
    if (m_field.category == ExtraFieldCategory::money) {
        options.keyboardType = CustomKeyboardType::decimal;
        options.amount = true;
    }
    if (select) {
        // A shop names its own fields, so their gender is unknown: the sentences name an option of the
        // field ("Es muss eine Option für Rückgabe ausgewählt werden"), which reads right for any name.
        options.noun = {.gender = GermanNoun::Gender::feminine,
                        .singular = QStringLiteral("Option für ") + m_field.fieldName};
        options.suggestions = choiceSuggestions(m_field.options.value_or(QStringList()));
        options.holds = SuggestionInteraction::Holds::option;
        // The field ends as an option or empty, however it is left; the store takes what it reports.
        options.onFocusLost = [this](std::optional<SuggestionResult> result, int taken) {
            if (!result)
                return;
            if (m_store.frozen && m_store.frozen()) {
                // Nothing changes while the editor waits: the field shows again what it holds.
                setStoredText(chosenOption().value_or(QString()));
                return;
            }
            take(taken >= 0 && taken < result->records.size() ? std::optional(result->records.at(taken).text)
                                                              : std::nullopt);
        };
    }
    m_text = makeField(options, this);
    layout()->addWidget(m_text);
    connect(m_text, &CustomTextField::changed, this, [this, select] {
        // Typing over a choice clears it at once; the typed text is only a search until it becomes one.
        if (select && chosenOption()) {
            m_store.write(std::monostate{});
            refresh();
        }
        Q_EMIT edited();
    });
    if (!select)
        return;
    m_badge = new QLabel(m_text);
    m_badge->setObjectName(QStringLiteral("selectionBadge"));
    m_badge->setPixmap(kitPixmap(IconKind::check, themeColors().primary, 20, devicePixelRatioF()));
    m_badge->setToolTip(QStringLiteral("Es ist eine Option für\n") + m_field.fieldName + QStringLiteral(" ausgewählt"));
    m_text->setSuffix(m_badge);
    connect(m_text, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (!item)
            return;
        take(item->text);
        focusNextInput();
    });
}

void ExtraFieldInput::buildToggle()
{
    m_check = new QCheckBox(m_field.fieldName, this);
    m_check->setObjectName(QStringLiteral("extraFieldCheckBox"));
    layout()->addWidget(m_check);
    if (m_field.description && !m_field.description->isEmpty())
        layout()->addWidget(formExplanation(*m_field.description, this));
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        m_store.write(on);
        Q_EMIT edited();
    });
}

std::optional<QString> ExtraFieldInput::chosenOption() const
{
    const ExtraFieldChoice held = m_store.read ? m_store.read() : ExtraFieldChoice{};
    if (const QString *option = std::get_if<QString>(&held))
        return *option;
    return std::nullopt;
}

void ExtraFieldInput::refresh()
{
    if (m_check) {
        const ExtraFieldChoice held = m_store.read ? m_store.read() : ExtraFieldChoice{};
        const bool *on = std::get_if<bool>(&held);
        const bool ticked = on && *on;
        if (m_check->isChecked() != ticked) {
            const QSignalBlocker blocker(m_check);
            m_check->setChecked(ticked);
        }
        return;
    }
    if (!m_badge)
        return;
    const std::optional<QString> option = chosenOption();
    const std::optional<SuggestionItem> chosen =
        option ? std::optional(SuggestionItem{*option, *option}) : std::nullopt;
    if (m_text->selectedValue() != chosen)
        m_text->setSelectedValue(chosen);
    m_badge->setVisible(chosen.has_value());
}

// The option becomes the field's value and its text; none clears both.
void ExtraFieldInput::take(const std::optional<QString> &option)
{
    const bool changed = chosenOption() != option || m_text->text() != option.value_or(QString());
    setStoredText(option.value_or(QString()));
    m_store.write(option ? ExtraFieldChoice(*option) : ExtraFieldChoice(std::monostate{}));
    refresh();
    if (changed)
        Q_EMIT edited();
}

void ExtraFieldInput::setStoredText(const QString &text)
{
    // The field follows its controller; without one the field holds the text itself.
    if (m_store.text)
        m_store.text->setText(text);
    if (m_text->text() != text)
        m_text->setText(text);
}

void ExtraFieldInput::focusNextInput()
{
    QWidget *input = m_text->inputWidget();
    for (QWidget *next = input->nextInFocusChain(); next && next != input; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void ExtraFieldInput::setInputEnabled(bool enabled)
{
    if (m_text)
        m_text->setFieldEnabled(enabled);
    if (m_check)
        m_check->setEnabled(enabled);
}
