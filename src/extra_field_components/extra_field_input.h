#pragma once

#include <functional>
#include <optional>
#include <variant>

#include <QString>
#include <QWidget>

#include "components/suggestion.h"
#include "shop_repository/models/extra_field.h"

class CustomTextField;
class QCheckBox;
class QLabel;
class TextController;

// What a select or toggle extra field holds: nothing yet, the chosen option, or the switch.
using ExtraFieldChoice = std::variant<std::monostate, QString, bool>;

// The choice held in an editor's value of a field (a variant of text, switch, amount ...): its option
// text or its switch; anything else is none.
template <typename Value> ExtraFieldChoice extraFieldChoiceOf(const Value &value)
{
    if (const QString *option = std::get_if<QString>(&value))
        return *option;
    if (const bool *on = std::get_if<bool>(&value))
        return *on;
    return std::monostate{};
}

// Where an editor keeps one extra field while it is edited. The text of a text, multi-line, money or
// select field lives in `text`; the chosen option of a select field and the state of a toggle are read
// and written through `read` and `write`.
struct ExtraFieldStore {
    TextController *text = nullptr;
    std::function<ExtraFieldChoice()> read{};
    std::function<void(const ExtraFieldChoice &)> write{};
    // While true, leaving the field changes nothing (the editor waits for a signature). None: never.
    std::function<bool()> frozen{};
};

// The input of one of the shop's extra fields, the same in every editor that has them: one line of
// text, several lines, an amount, one of the field's options, or a switch; labelled with the field's
// name, its description in grey, required as the field says.
//
// A select field holds only an option: typing clears the choice, choosing a row takes it, and leaving
// the field after typing takes the highlighted option, or clears a text that matches none. So the field
// never shows a text that is not its value.
class ExtraFieldInput : public QWidget {
    Q_OBJECT

public:
    ExtraFieldInput(ExtraField field, ExtraFieldStore store, QWidget *parent = nullptr);

    const ExtraField &field() const { return m_field; }
    // The text input; none for a toggle.
    CustomTextField *textField() const { return m_text; }
    // The switch of a toggle; none for the others.
    QCheckBox *checkBox() const { return m_check; }

    // Shows the choice or switch the store holds now: a stored record's values may arrive after the form
    // was built. The texts follow their controllers by themselves.
    void refresh();
    void setInputEnabled(bool enabled);

Q_SIGNALS:
    // The user changed the field: typed, chose, cleared or switched.
    void edited();

private:
    void buildText();
    void buildToggle();
    void take(const std::optional<QString> &option);
    void setStoredText(const QString &text);
    void focusNextInput();
    std::optional<QString> chosenOption() const;

    ExtraField m_field;
    ExtraFieldStore m_store;
    CustomTextField *m_text = nullptr;
    QCheckBox *m_check = nullptr;
    QLabel *m_badge = nullptr;
};
