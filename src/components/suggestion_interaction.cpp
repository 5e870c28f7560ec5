#include "components/suggestion_interaction.h"

// Choosing a row, by a tap, by Enter or on the answer Enter waited for. The create row only runs its
// action.
void SuggestionInteraction::chooseRow(Effects &effects, int row)
{
    if (!listValid || row < 0 || row >= rowCount())
        return;
    keyRow = row;
    hoverRow = -1;
    if (hasCreateRow && row == rows.size()) {
        effects.create = true;
        return;
    }
    effects.choose = row;
    unchosen = false;
    if (fillOnSelect) {
        text = row < rows.size() ? rows.at(row) : QString();
        effects.show = text;
    }
    // Settled: leaving now takes nothing more than the choice already took.
    touched = false;
}

void SuggestionInteraction::forgetList()
{
    listValid = false;
    rows.clear();
    keyRow = -1;
    hoverRow = -1;
    pressedRow = -1;
}

void SuggestionInteraction::reportLeave(Effects &effects, const QStringList &answer, int row)
{
    const bool noneRow = hasNoneRow && row == answer.size() + (hasCreateRow ? 1 : 0);
    // The create row only creates when pressed: leaving on it takes nothing.
    if (row >= answer.size() && !noneRow)
        row = -1;
    effects.report = Effects::Report::row;
    effects.reportRow = row;
    std::optional<QString> shown;
    if (row >= 0 && fillOnSelect)
        shown = noneRow ? QString() : answer.at(row);
    else if (row < 0 && holds == Holds::option)
        // An option field holds one of its options or nothing, and shows what it holds.
        shown = QString();
    if (shown && *shown != text) {
        text = *shown;
        effects.show = shown;
    }
    unchosen = holds == Holds::record && row < 0 && !text.trimmed().isEmpty();
    escaped = false;
    leftWith.reset();
}

int SuggestionInteraction::rowCount() const
{
    if (!listValid)
        return 0;
    return int(rows.size()) + (hasCreateRow ? 1 : 0) + (hasNoneRow ? 1 : 0);
}

int SuggestionInteraction::bestMatch(const QStringList &rows, const QString &query, Holds holds)
{
    const QString typed = query.trimmed();
    if (typed.isEmpty())
        return rows.isEmpty() ? -1 : 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).trimmed().compare(typed, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).trimmed().startsWith(typed, Qt::CaseInsensitive))
            return int(i);
    }
    if (holds == Holds::option) {
        // Options are not found by other rules: one that does not read as typed is nobody's choice.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).contains(typed, Qt::CaseInsensitive))
                return int(i);
        }
        return -1;
    }
    // The source found the others by its own rules (another field of the record, letters without their
    // accents): the first of them is its best.
    return rows.isEmpty() ? -1 : 0;
}

int SuggestionInteraction::exactMatch(const QStringList &rows, const QString &query)
{
    const QString typed = query.trimmed();
    if (typed.isEmpty())
        return -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).trimmed().compare(typed, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

SuggestionInteraction::Step SuggestionInteraction::reduce(SuggestionInteraction state, const Event &event)
{
    using Kind = Event::Kind;
    Effects effects;
    switch (event.kind) {
    case Kind::focusGained:
        state.focused = true;
        state.touched = false;
        state.mouseLast = false;
        state.hoverRow = -1;
        state.pressedRow = -1;
        state.pointerAt = event.pointer;
        // Back before the answer came: what the field holds is decided again from here.
        state.leftWith.reset();
        state.escaped = false;
        if (!state.listValid)
            effects.search = state.query();
        state.awaiting = effects.search.has_value() && state.typed;
        state.asked = effects.search;
        break;

    case Kind::edited:
        state.pointerAt = event.pointer;
        state.text = event.text;
        state.typed = true;
        state.touched = true;
        state.mouseLast = false;
        state.chooseOnAnswer = false;
        state.escaped = false;
        state.leftWith.reset();
        state.unchosen = false;
        state.forgetList();
        if (state.focused) {
            // The rows of the earlier text go at once; the search waits until typing pauses.
            state.awaiting = true;
            state.asked.reset();
            effects.closeList = true;
            effects.searchLater = true;
        } else {
            state.awaiting = false;
        }
        break;

    case Kind::arrowDown:
    case Kind::arrowUp: {
        state.pointerAt = event.pointer;
        effects.consumed = true;
        const int from = state.highlighted();
        const int to = event.kind == Kind::arrowDown ? qMin(from + 1, state.rowCount() - 1) : from - 1;
        // A key that moves nothing the worker can see chooses nothing either.
        if (to < 0 || to == from)
            break;
        state.touched = true;
        state.keyRow = to;
        state.hoverRow = -1;
        state.mouseLast = false;
        effects.scroll = true;
        break;
    }

    case Kind::pointer: {
        const bool moved = state.pointerAt && *state.pointerAt != event.pointer;
        state.pointerAt = event.pointer;
        if (moved)
            state.mouseLast = true;
        if (event.row < 0)
            state.hoverRow = -1;
        else if (state.mouseLast && event.row < state.rowCount())
            state.hoverRow = event.row;
        break;
    }

    case Kind::pressed:
        state.mouseLast = true;
        state.pressedRow = event.row;
        break;

    case Kind::released:
        if (event.row >= 0 && event.row == state.pressedRow)
            state.chooseRow(effects, event.row);
        state.pressedRow = -1;
        break;

    case Kind::enter:
        state.pointerAt = event.pointer;
        if (state.listValid && !state.awaiting) {
            // Untouched, the row that happens to be first is nobody's choice: a worker confirming the
            // page, or a scanner's trailing Enter, takes nothing.
            if (state.touched)
                state.chooseRow(effects, state.highlighted());
        } else if (state.awaiting && state.touched) {
            state.chooseOnAnswer = true;
            // Not waiting for the pause: the search for the typed text goes out now.
            if (!state.asked) {
                effects.search = state.query();
                state.asked = effects.search;
            }
        }
        // Editing completes: the next search is with the empty text.
        state.typed = false;
        break;

    case Kind::escape:
        state.pointerAt = event.pointer;
        if (!state.takesEscape())
            break;
        // Closed by hand: leaving now takes no guess, only a row that reads as typed.
        state.escaped = true;
        effects.consumed = true;
        effects.closeList = true;
        state.awaiting = false;
        state.asked.reset();
        state.chooseOnAnswer = false;
        state.keyRow = -1;
        state.hoverRow = -1;
        state.rows.clear();
        state.listValid = false;
        break;

    case Kind::left: {
        if (!state.focused)
            break;
        if (!state.touched) {
            effects.report = Effects::Report::nothing;
        } else if ((state.awaiting || state.escaped) && state.text.trimmed().isEmpty()) {
            // An emptied field matches nothing: no answer needs to come.
            state.reportLeave(effects, {}, -1);
        } else if (state.awaiting || state.escaped) {
            // The answer to the text as it stands decides, whenever it comes.
            effects.report = Effects::Report::onAnswer;
            effects.search = state.text;
            state.leftWith = state.text;
        } else {
            // The row shown highlighted, by whichever hand.
            state.reportLeave(effects, state.rows, state.highlighted());
        }
        if (event.leave == Leave::click)
            state.typed = false;
        state.focused = false;
        state.touched = false;
        state.mouseLast = false;
        state.awaiting = false;
        state.asked.reset();
        state.chooseOnAnswer = false;
        state.hoverRow = -1;
        state.pressedRow = -1;
        effects.closeList = true;
        if (!state.keepsListUnfocused)
            state.forgetList();
        break;
    }

    case Kind::paused:
        if (!state.focused || !state.awaiting || state.asked)
            break;
        effects.search = state.query();
        state.asked = effects.search;
        break;

    case Kind::listLoaded: {
        if (!state.focused) {
            // Only the answer to the text the field was left with decides; any other is stale.
            if (!state.leftWith || event.query != *state.leftWith || state.text != *state.leftWith)
                break;
            const int row = state.escaped || state.typedStands ? exactMatch(event.rows, event.query)
                                                               : bestMatch(event.rows, event.query, state.holds);
            state.reportLeave(effects, event.rows, row);
            break;
        }
        // Only the answer to the search that is out: Escape called off the one on its way, and its
        // answer must not open the list again.
        if (!state.asked || event.query != *state.asked)
            break;
        state.asked.reset();
        state.listValid = true;
        state.rows = event.rows;
        state.awaiting = false;
        state.escaped = false;
        state.hoverRow = -1;
        // The rows came under a pointer that may rest where the hand left it, wherever the field last saw
        // it: only moving it again highlights.
        state.mouseLast = false;
        state.pointerAt = event.pointer;
        // A text typed and erased again matches nothing: an emptied field takes no record by itself.
        const bool erased = state.touched && event.query.trimmed().isEmpty();
        state.keyRow = erased              ? -1
                       : state.typedStands ? exactMatch(state.rows, event.query)
                                           : bestMatch(state.rows, event.query, state.holds);
        if (state.chooseOnAnswer) {
            state.chooseOnAnswer = false;
            if (state.keyRow >= 0)
                state.chooseRow(effects, state.keyRow);
        }
        break;
    }

    case Kind::reload:
        state.forgetList();
        // The rows that come next move under the pointer where it rests now.
        state.mouseLast = false;
        state.pointerAt = event.pointer;
        if (state.focused) {
            effects.search = state.query();
            state.asked = effects.search;
        }
        break;

    case Kind::tappedOutside:
        state.typed = false;
        break;

    case Kind::given:
        if (event.text == state.text)
            break;
        state.text = event.text;
        state.typed = false;
        state.touched = false;
        state.awaiting = false;
        state.asked.reset();
        state.chooseOnAnswer = false;
        state.escaped = false;
        state.leftWith.reset();
        state.unchosen = false;
        break;
    }
    return {std::move(state), effects};
}
