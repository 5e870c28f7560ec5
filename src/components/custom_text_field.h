#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "components/icons.h"
#include "components/style.h"
#include "components/suggestion.h"
#include "components/suggestion_interaction.h"
#include "core/utils/german_noun.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class QHBoxLayout;
class QToolButton;
class FieldBox;
class SuggestionRow;
class TapOutsideWatcher;

// In index order; the order picks the keyboard on platforms that have one.
enum class CustomKeyboardType { text, multiline, integer, decimal, email, phone, password, time };

class CustomTextField;
class TextController;

// How a field's text comes from the record being edited and goes back into it. Without `write` the
// field shows the record and never changes it (a read-only row).
struct FieldBinding {
    std::function<QString()> read{};
    std::function<void(const QString &)> write{};
};

// One description of a text field: how it looks and checks its text, the name tests find it by and
// where its text lives. A form's table (FieldTable) builds rows of these; a page that builds a field on
// its own gives it the same description.
struct FieldRow {
    QString label{};
    // The label as the sentences the field makes name it ("Es muss eine Auftragsabwicklung ausgewählt
    // werden", "Keine Filiale"): its gender, and a singular noun where the label is none ("Kopie von",
    // "Übergeordnete Kunden"). Without a singular the label is the noun, masculine unless told.
    GermanNoun noun{};
    // The name tests and the change tracking find the field by.
    QString objectName{};
    // Where the page keeps the built field when it needs it beyond the table (focus, its own checks).
    CustomTextField **keep = nullptr;
    CustomKeyboardType keyboardType = CustomKeyboardType::text;
    // A decimal field that takes money: whole cents only, more than two decimals are refused.
    bool amount = false;
    bool allowNegative = false;
    bool required = false;
    bool obscureText = false;
    // With obscureText: an eye button that shows and hides the secret on request.
    bool revealToggle = false;
    int topSpacing = 15;
    std::optional<int> width{};
    int minHeight = 0;
    std::optional<int> maxHeight{};
    bool isDense = false;
    QColor backgroundColor{}; // invalid: the panel colour
    bool enabled = true;
    bool fillOnSelect = true;
    QString description{};
    QString hintText{};
    bool labelAsHint = false;
    bool showLabel = true;
    bool finishOnTapOutside = true;
    std::optional<int> maxLength{};
    std::optional<IconKind> icon{};
    std::optional<TextStyle> style{}; // of the label and the input
    bool allowNone = false;
    bool allowFreeText = false;
    // What the field holds once it is left (SuggestionInteraction): the typed text or the suggestion
    // taken, one of its options or nothing, or a record or nothing.
    SuggestionInteraction::Holds holds = SuggestionInteraction::Holds::text;
    // New names are typed here, not chosen: a suggestion is taken only when it reads as typed or the
    // worker moved to it (SuggestionInteraction::typedStands).
    bool typedStands = false;
    bool multiSelect = false;

    // Asked with the empty text when the field takes the focus, and with the typed text once typing
    // pauses for `searchDelayMs`. Only the newest request's answer is shown. A source that fails is
    // logged and shows no rows.
    std::function<QCoro::Task<SuggestionResult>(QString)> suggestions{};
    int searchDelayMs = 250;
    // Shows a delete icon on each suggestion; completes when the record is deleted.
    std::function<QCoro::Task<void>(SuggestionItem)> onDeleteSuggestion{};
    // Adds the row "<label> erstellen" after the suggestions. When the field is left with typed text
    // and nothing chosen, the offer to create stays under the field.
    std::function<void()> onCreate{};
    // Called once leaving the field is decided (SuggestionInteraction says what leaving takes): with the
    // answer and the row taken, -1 for none; the field already shows what it took. A field left without
    // typing or moving in its list since it took the focus, or settled by a choice, reports no answer,
    // as if none had come: it keeps what it held. Left before the answer to its text came, it reports
    // once that answer comes (`choosing` until then).
    std::function<void(std::optional<SuggestionResult>, int)> onFocusLost{};
    // Extra validation, run last; returns the message or none.
    std::function<std::optional<QString>()> validator{};
    std::function<QWidget *(const SuggestionItem &)> suggestionBuilder{};
    std::function<QWidget *(const SuggestionItem &)> trailingBuilder{};
    std::function<QString(const SuggestionItem &)> chipLabel{};

    // Bound both ways to a holder's text: the field starts with it and follows it; typing writes it.
    TextController *controller = nullptr;
    // Bound to a member of the record being edited: the form's table fills the field from it and
    // writes the text back once every field of the form is valid.
    FieldBinding bind{};
    // Shares the line of the row before, in equal parts (a form's table only).
    bool beside = false;
};

// The one text input of the program: a label row with required mark and character counter, a rounded
// box with the input, filters and German validation chosen by the kind, and optional suggestions from
// an asynchronous source that follow the mouse or the arrow keys and Enter.
//
// The text lives in the field (`text`, `setText`); programmatic changes do not emit `changed`.
class CustomTextField : public QWidget {
    Q_OBJECT

public:
    using Options = FieldRow;

    explicit CustomTextField(Options options, QWidget *parent = nullptr);
    ~CustomTextField() override;

    QString text() const;
    void setText(const QString &text);

    const Options &options() const { return m_options; }

    std::optional<SuggestionItem> selectedValue() const { return m_selectedValue; }
    void setSelectedValue(const std::optional<SuggestionItem> &value);
    QList<SuggestionItem> chips() const { return m_chips; }
    void setChips(const QList<SuggestionItem> &chips);

    void setObscureText(bool obscure);
    bool obscureText() const { return m_options.obscureText; }
    void setHintText(const QString &hint);
    void setFieldEnabled(bool enabled);
    void setBoxColor(const QColor &color);

    // Elements around the input: at the end of the input line, 20 left of the box, 20 right of it.
    void setSuffix(QWidget *suffix);
    void setLeading(QWidget *leading);
    void setTooltipWidget(QWidget *tooltip);

    // Binds the text both ways to `controller`. Programmatic changes of either side do not loop: the
    // controller ignores equal text and the field sets only a differing one.
    void bindController(TextController *controller);

    // Runs the checks in order, shows the message under the box and returns it; none when valid.
    // Some failures move the focus into the field, as a form does.
    std::optional<QString> validate();
    // Whether the checks of `validate` pass, without showing a message or moving the focus.
    bool isValid();
    QString errorText() const;
    // Shows a message of the caller's under the box, as a failed check does; none clears it.
    void showMessage(const std::optional<QString> &message);
    // Scrolls every scroll area around the field so that it is visible and puts the focus into it.
    void revealAndFocus();

    // The editing widget: a QLineEdit, or a QPlainTextEdit for `multiline`.
    QWidget *inputWidget() const;
    void focusInput(Qt::FocusReason reason = Qt::OtherFocusReason);
    bool inputHasFocus() const;

    // The highlighted row; -1 when none is. A new answer highlights the best match of the typed text
    // (SuggestionInteraction::bestMatch), the first record for no text, never a "create" or "none"
    // row; none for a text typed and erased.
    int highlightedIndex() const { return m_interaction.highlighted(); }
    // Left before the answer that decides what leaving took: `settled` follows once it came.
    bool choosing() const { return m_interaction.choosing(); }
    // A record field left with a text that took no record; it says so under the box.
    bool unchosen() const;
    // Has the focus and a text other than the one it had when it took it.
    bool editedSinceFocus() const;
    // What the field makes of keys and pointer, as its kind set it up.
    const SuggestionInteraction &interaction() const { return m_interaction; }

    // Number of user-perceived characters, as the counter shows it.
    static int characterCount(const QString &text);

Q_SIGNALS:
    void changed();
    void finished();
    void submitted();
    void selected(std::optional<SuggestionItem> item);
    void suggestionsHover(bool inside);
    // What leaving took is decided and reported.
    void settled();
    // The worker changed what the form holds: any edit of a field without suggestions; a field with
    // suggestions once it is left with a text (or chips) other than it had when it took the focus, when
    // what leaving took is decided, or once a chip was removed by its ✕ while the field was not being
    // edited. A field that ends as it began changed nothing, whatever was typed and erased meanwhile.
    // Pages count unsaved changes by this.
    void userChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildLayout();
    void buildInput();
    void buildChipArea();
    void buildSuggestionArea();
    void updateLabelRow();
    void updateChips();
    void applyInputStyle();
    void updateMultilineHeight();

    void onUserEdit();
    void onReturnPressed();
    void handleFocusChange(bool gained, SuggestionInteraction::Leave leave);
    void handleTapOutside();
    void setTextSilently(const QString &text);
    QStringList chipTexts() const;
    // A field with suggestions left, and what leaving took decided: says whether it ends as it began.
    void noteLeft();

    // Runs one event through the interaction state and does what it says; true when a key is used up.
    bool feed(SuggestionInteraction::Event event);
    void feedPointer();
    int rowUnderPointer() const;
    void reportFocusLoss(const SuggestionInteraction::Effects &effects);
    void requestSuggestions(const QString &query);
    void updateCreateOffer();
    void updateUnchosenMark();
    QString unchosenMessage() const;
    void renderSuggestions();
    void hideSuggestions();
    void updateHighlight();
    void scrollToRow(int index);
    void emitChoice(int index);
    void deleteSuggestion(const SuggestionItem &item);

    std::optional<QString> runChecks(bool moveFocus);
    GermanNoun labelNoun() const;
    void showError(const std::optional<QString> &message);
    void recheck();

    Options m_options;
    std::optional<SuggestionItem> m_selectedValue;
    QList<SuggestionItem> m_chips;

    QLabel *m_labelText = nullptr;
    QLabel *m_counterLabel = nullptr;
    QLabel *m_requiredMark = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_createOffer = nullptr;
    QTimer *m_searchTimer = nullptr;
    QHBoxLayout *m_inputLine = nullptr;
    QHBoxLayout *m_inputRow = nullptr;
    QVBoxLayout *m_boxLayout = nullptr;
    FieldBox *m_box = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    QPlainTextEdit *m_textEdit = nullptr;
    QLabel *m_iconLabel = nullptr;
    QToolButton *m_revealButton = nullptr;
    QScrollArea *m_chipScroll = nullptr;
    QWidget *m_chipRow = nullptr;
    QScrollArea *m_suggestionScroll = nullptr;
    QWidget *m_suggestionContainer = nullptr;
    QVBoxLayout *m_suggestionLayout = nullptr;
    QList<SuggestionRow *> m_rows;
    QPointer<QWidget> m_suffix;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_tooltip;
    TapOutsideWatcher *m_tapWatcher = nullptr;

    // Which row is highlighted, what Enter and leaving take, when the list is asked: all the field's
    // interaction state. `m_lastResult` holds the records behind its rows.
    SuggestionInteraction m_interaction;
    std::optional<SuggestionResult> m_lastResult;
    bool m_settingText = false;
    // Set while a one-line field shows the start of a text it was given without the focus; the cursor
    // goes to the end once the user is about to type.
    bool m_showsStartOfGivenText = false;
    bool m_tapOutsidePending = false;
    // The answer that left the field unchosen found no record at all.
    bool m_unchosenNotFound = false;
    QString m_textAtFocus;
    QStringList m_chipsAtFocus;
    quint64 m_requestSerial = 0;
    std::optional<QString> m_error;
    bool m_errorFromChecks = false;
};

// Validates every text field below `form`; true when all are valid. The first invalid field (in
// layout order) is scrolled into view and ends up with the focus.
bool validateForm(QWidget *form);
// Validates the given fields; the first invalid one (in the given order) is scrolled into view and takes
// the focus. True when all are valid.
bool validateFields(const QList<CustomTextField *> &fields);
// Whether a field below `form` was left before the answer that decides what it took came.
bool fieldsChoosing(QWidget *form);
// Whether a field with suggestions below `form` has the focus and another text than it took it with:
// a change not counted yet, since leaving decides it.
bool fieldsEditing(const QWidget *form);
// Completes once no field below `form` is still choosing: a save reads what the fields took. False when
// the worker went back into a field before its answer came, or the form is gone: the save is not made.
QCoro::Task<bool> fieldsSettled(QPointer<QWidget> form);

// While the pointer is over `field`'s suggestions, the nearest scroll area around the field holds still,
// so that the wheel scrolls the list and the list stays under its field. The area is looked up each
// time: a dialog frame puts one around its rows only once they no longer fit the screen.
void holdScrollingOverSuggestions(CustomTextField *field);
