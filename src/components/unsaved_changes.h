#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class ConfirmationBody;
class ContainerIconButton;
class FormChangeTracker;
class QDialog;
class QKeyEvent;
class QWidget;

// A page that holds typed data which leaving it would discard: editors and settings pages with a save
// button. Whoever is about to remove such a page (its back arrow, the side bar, closing the window)
// asks `confirmDiscard` first.
class UnsavedChangesSource {
public:
    virtual ~UnsavedChangesSource() = default;
    virtual bool hasUnsavedChanges() const = 0;
    // What the question says is lost in place of the editor's sentence; none: the editor's.
    virtual std::optional<QString> discardExplanation() const { return std::nullopt; }
    // True when the page must not be left now at all; it has then told the user why itself.
    virtual bool refusesLeaving() { return false; }
    // False for a page whose holder settles what it holds itself when the program ends.
    virtual bool asksWhenWindowCloses() const { return true; }
};

// Whether `area` or any widget below it is a page with unsaved changes; with `windowClosing`, only
// the pages that ask when the window closes count.
bool holdsUnsavedChanges(const QWidget *area, bool windowClosing = false);

// When `area` holds unsaved changes, asks "Änderungen verwerfen?" in a dialog over its window and
// completes with true when the user discards them; without unsaved changes at once with true. While
// one question is open in a window, a second one completes with false.
QCoro::Task<bool> confirmDiscard(QWidget *area);

// Asks "Änderungen verwerfen?" over `over`'s window whatever it holds, saying that `leaving` ("die Seite
// verlassen", "den Dialog schließen") drops the changes; completes as confirmDiscard does.
// `explanation` replaces the sentence about unsaved changes.
QCoro::Task<bool> askToDiscardChanges(QWidget *over, QString leaving,
                                      std::optional<QString> explanation = std::nullopt);

// The "Weiter bearbeiten" button of a question whose other answer drops typed data: like the body's
// cancel icon it rejects `dialog`. The caller places it among the body's buttons.
ContainerIconButton *keepEditingButton(ConfirmationBody *body, QDialog *dialog);

// Runs `leave` once `page` may be left: at once without unsaved changes, after the user discarded them
// otherwise, never when the page is gone meanwhile or refuses to be left. While a write is on its way it
// asks nothing: it waits for the answer and leaves once the changes are stored (stays when they are not);
// a second leave meanwhile names what is not answered and may leave without it.
void leaveAfterConfirmation(QWidget *page, std::function<void()> leave);

// Makes closing `window` ask first while `area` holds unsaved changes: the close is refused and, once
// the user discarded the changes, done again. Stations that take the close over (WindowCloseGuard)
// see it before. While a write the program sent is not answered yet it does not ask: the window waits
// for the write, and asks once it is answered if changes are still unsaved then.
class UnsavedChangesCloseGuard : public QObject {
    Q_OBJECT

public:
    UnsavedChangesCloseGuard(QWidget *window, QWidget *area);

    // The window's close was let through already (the changes discarded, or none) and ends now, after
    // what the close waited for: every later close passes.
    void passFromNowOn() { m_passing = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> closeAfterConfirmation();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_area;
    bool m_discardConfirmed = false;
    bool m_passing = false;
};

// Tracks user edits in the inputs below a page for pages without a record of their own to compare:
// text typed into the program's text fields and line edits, boxes ticked, entries chosen in combo
// boxes, values stepped in spin boxes. Programmatic changes (filling the form from a record) do not
// count; a field with suggestions counts once it is left with another text than it had (typed and erased
// again is none), or while it has the focus and such a text. `markSaved` (after the save was confirmed
// or the form was refilled) starts over.
class FormChangeTracker : public QObject {
    Q_OBJECT

public:
    explicit FormChangeTracker(QWidget *form);

    bool hasChanges() const;
    void markChanged() { m_changed = true; }
    void markSaved() { m_changed = false; }
    // Watches the inputs now below the form at once; those added later are otherwise watched once
    // control returns to the event loop.
    void watchInputs();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget *widget);
    static bool insideFieldWithSuggestions(const QWidget *widget);

    QPointer<QWidget> m_form;
    bool m_changed = false;
};

// Escape in a dialog (a window or one inside a page) whose form `typed` holds what the user typed,
// ticked or chose: asks "Änderungen verwerfen?" first and runs `close` only once the user agreed. True
// when it took the key; an untouched form (or any other key) is the caller's to handle as before.
bool escapeAsksBeforeDropping(QKeyEvent *event, const FormChangeTracker *typed, QWidget *dialog,
                              std::function<void()> close);
