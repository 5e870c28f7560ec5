#pragma once

#include <optional>

#include <QPoint>
#include <QString>
#include <QStringList>

// What a text field with suggestions makes of the worker's keys and pointer: which row is highlighted,
// what Enter and leaving the field take, and when the list is asked for. A plain value with pure
// transitions (Qt Core only); the field feeds it Qt's events and draws what it says.
//
// The rules, which every transition keeps:
// - Leaving takes the row shown highlighted, once the worker typed or moved the highlight, and nothing
//   else. A field passed through without typing or moving in the list takes nothing and keeps what it
//   held, however it is left (Tab, Shift+Tab, a click elsewhere, Enter). Up or Down that cannot move
//   the highlight touches nothing.
// - A pointer crossing the list highlights the rows under it; once it leaves the list the highlight
//   returns to the best match of the typed text (or the row the arrow keys reached). The one row shown
//   highlighted is what Enter and leaving take, whichever hand put it there.
// - Rows that open or change under a pointer resting where the hand left it are not highlighted.
// - Escape closes the list: leaving then takes only a row that reads as typed; so does every leave of a
//   field where new names are typed (`typedStands`), whose best match is only the row that reads as typed.
// - Left before the answer to the typed text came, the answer decides what leaving took, unless the
//   worker came back, typed again or the program gave the field a text meanwhile.
// - What the field holds after leaving is set by its kind (`holds`): a free text holds what was typed
//   unless a row was taken; an option field holds one of its options or nothing, and empties itself when
//   its text is none; a record field holds a record or nothing, and a text that matches none stays
//   shown, unchosen.
// - The best match of a typed text is the row that reads as typed, else the first that begins with it,
//   else the first row (the source found it by its own rules); the list keeps the source's order. An
//   option field's source may list all its options whatever was typed: its best match is only an option
//   that contains the typed text, else none.
struct SuggestionInteraction {
    enum class Leave { tab, backtab, click, other };
    // What the field holds once it is left (above).
    enum class Holds { text, option, record };

    struct Event {
        enum class Kind {
            focusGained,
            // The worker changed the text (typed, erased, pasted); `text` is the text now. Like every key,
            // it carries where the pointer rests.
            edited,
            arrowUp,
            arrowDown,
            // The pointer is at `pointer`, over the row `row` of the list, or elsewhere (-1).
            pointer,
            pressed,
            released,
            left,
            enter,
            escape,
            // Typing paused: the search for the typed text goes out.
            paused,
            // The list's answer for `query` came; `rows` are its records' texts. Also the answer that
            // decides what leaving took, when it comes after the field was left. It carries where the
            // pointer rests, as do the keys: the rows open under it.
            listLoaded,
            // The records changed (one was deleted): the list is asked again. It carries where the pointer
            // rests: the hand that deleted moved it over the delete icon, where the field does not see it.
            reload,
            // A press outside the field that does not take the focus.
            tappedOutside,
            // The program gave the field `text` (an option it chose, a stored record): nobody typed it.
            given,
        };
        Kind kind = Kind::focusGained;
        QString text{};
        QString query{};
        QStringList rows{};
        int row = -1;
        QPoint pointer{};
        Leave leave = Leave::other;

        bool operator==(const Event &) const = default;
    };

    // What the field does after a transition.
    struct Effects {
        // What the focus-lost action is told: not run, run with no answer ("as if no list had loaded":
        // the field keeps what it held), run with the answer and `reportRow` (-1: no row was taken), or
        // nothing yet: the search `search` goes out and its answer decides (a `listLoaded` while
        // unfocused).
        enum class Report { none, nothing, row, onAnswer };
        Report report = Report::none;
        int reportRow = -1;
        // Ask the source now, or once typing pauses, with this text.
        std::optional<QString> search{};
        bool searchLater = false;
        bool closeList = false;
        // Run the choose action for this row (the create row runs only the create action).
        std::optional<int> choose{};
        bool create = false;
        // The text the field shows from now on.
        std::optional<QString> show{};
        bool scroll = false;
        // The key is used up and goes no further.
        bool consumed = false;

        bool operator==(const Effects &) const = default;
    };

    struct Step;

    // Set once, when the field is built.
    bool hasCreateRow = false;
    bool hasNoneRow = false;
    bool fillOnSelect = true;
    // Keeps its answer and highlight across focus changes (a field without a focus-lost action).
    bool keepsListUnfocused = false;
    Holds holds = Holds::text;
    // A field where a new name is typed rather than chosen: only a row that reads as typed is highlighted,
    // and leaving keeps the typed text unless that row or one the worker moved to was taken.
    bool typedStands = false;

    bool focused = false;
    QString text{};
    // The source is asked with the text (else with the empty text).
    bool typed = false;
    // Typed or moved in the list since the focus came, and not yet settled by a choice.
    bool touched = false;
    // The pointer moved since the field last saw it; cleared by typing and the arrow keys.
    bool mouseLast = false;
    // Where the pointer rested when the field last saw it; none before.
    std::optional<QPoint> pointerAt{};
    // The list's answer: its records' texts, while it is valid.
    bool listValid = false;
    QStringList rows{};
    // Asked for the typed text and not answered yet.
    bool awaiting = false;
    // The text the search that is out was asked with; none while typing has not paused.
    std::optional<QString> asked{};
    // Enter came before that answer: the answer's best match is chosen.
    bool chooseOnAnswer = false;
    // The row the keyboard stands on: the best match, or where the arrow keys moved; -1 none.
    int keyRow = -1;
    // The row under a pointer that moved there; -1 none.
    int hoverRow = -1;
    int pressedRow = -1;
    // Escape closed the list since the last edit: leaving takes only a row that reads as typed.
    bool escaped = false;
    // Left before the answer to this text came: that answer decides what leaving took.
    std::optional<QString> leftWith{};
    // A record field left with a text that took no record: it shows the text, holding nothing.
    bool unchosen = false;

    bool operator==(const SuggestionInteraction &) const = default;

    int rowCount() const;
    // The row shown highlighted, which Enter takes: the pointer's, else the keyboard's.
    int highlighted() const { return hoverRow >= 0 ? hoverRow : keyRow; }
    bool listShown() const { return focused && listValid; }
    // Escape is used up by closing the list (or the search on its way); only the next reaches the page.
    bool takesEscape() const { return listShown() || awaiting; }
    // Left, and what leaving took is decided by an answer still on its way.
    bool choosing() const { return leftWith.has_value(); }
    QString query() const { return typed ? text : QString(); }

    // Every event passes here. The keys and the field taking the focus also note where the pointer
    // rests, so that rows opening under it are not taken for a moving hand.
    static Step reduce(SuggestionInteraction state, const Event &event);
    // The best match of `query` among `rows` for a field of the kind `holds` (above); for the empty
    // text the first row.
    static int bestMatch(const QStringList &rows, const QString &query, Holds holds = Holds::text);
    // The row that reads as `query`, ignoring case and the blanks around it; -1 none.
    static int exactMatch(const QStringList &rows, const QString &query);

    void chooseRow(Effects &effects, int row);
    void forgetList();
    // What leaving takes of an answer: its row, and what the field then shows.
    void reportLeave(Effects &effects, const QStringList &answer, int row);
};

struct SuggestionInteraction::Step {
    SuggestionInteraction state;
    Effects effects;
};
