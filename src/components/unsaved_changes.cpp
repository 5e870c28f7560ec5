#include "components/unsaved_changes.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QCoro/QCoroTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextEdit>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/theme.h"
#include "core/logging/logger.h"
#include "core/utils/next_emission.h"
#include "core/utils/pending_work.h"

namespace {

// Windows with an open question, so that a second leave attempt does not stack a second dialog.
QSet<const QWidget *> &askingWindows()
{
    static QSet<const QWidget *> windows;
    return windows;
}

bool isSourceWithChanges(const QWidget *widget)
{
    const auto *source = dynamic_cast<const UnsavedChangesSource *>(widget);
    return source && source->hasUnsavedChanges();
}

// `area` itself or the first page below it with unsaved changes.
UnsavedChangesSource *sourceWithChanges(QWidget *area)
{
    if (!area)
        return nullptr;
    if (isSourceWithChanges(area))
        return dynamic_cast<UnsavedChangesSource *>(area);
    for (QWidget *child : area->findChildren<QWidget *>())
        if (isSourceWithChanges(child))
            return dynamic_cast<UnsavedChangesSource *>(child);
    return nullptr;
}

QCoro::Task<void> leaveWhenConfirmed(QPointer<QWidget> page, std::function<void()> leave)
{
    bool confirmed = false;
    try {
        confirmed = co_await confirmDiscard(page);
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Nachfragen vor dem Verlassen ") + QString::fromUtf8(error.what()),
                       QString::fromUtf8(error.what()), currentStackTrace());
    }
    if (confirmed && page)
        leave();
}

// Pages whose leaving waits for a save on its way.
QSet<const QWidget *> &pagesWaitingForSaves()
{
    static QSet<const QWidget *> pages;
    return pages;
}

QList<PendingEntry> runningWrites()
{
    QList<PendingEntry> writes;
    for (const PendingEntry &entry : PendingWork::instance().running()) {
        if (entry.kind == PendingKind::write)
            writes << entry;
    }
    return writes;
}

// A save on its way is no change to discard: leaving waits for its answer, as the window's close does.
// Then it leaves when the changes are stored, stays when a write failed (the page tells why, with the
// typed data still in its fields) and asks as always when changes are still unsaved (a job that now
// waits for its signature). A second leave while it waits names what is not answered and may leave
// without it.
QCoro::Task<void> leaveAfterSaves(QPointer<QWidget> page, std::function<void()> leave)
{
    auto waited = std::make_shared<QList<quint64>>();
    for (const PendingEntry &entry : runningWrites())
        *waited << entry.id;
    auto failed = std::make_shared<bool>(false);
    const QMetaObject::Connection failures = QObject::connect(&PendingWork::instance(), &PendingWork::ended, page,
                                                              [waited, failed](const PendingEntry &entry) {
                                                                  if (entry.failed && waited->contains(entry.id))
                                                                      *failed = true;
                                                              });
    const QWidget *key = page.data();
    pagesWaitingForSaves().insert(key);
    const auto stillRunning = [waited] {
        const QList<PendingEntry> writes = runningWrites();
        return std::any_of(writes.cbegin(), writes.cend(),
                           [&waited](const PendingEntry &entry) { return waited->contains(entry.id); });
    };
    const auto waiting = [&page, key] {
        return page && pagesWaitingForSaves().contains(key);
    };
    while (waiting()) {
        while (waiting() && stillRunning())
            co_await nextEmission(&PendingWork::instance(), &PendingWork::ended);
        if (!waiting())
            break;
        // A write's entry ends before its answer reaches the page: what the page made of it is seen a turn
        // later, and a save that goes on with a further request is waited for as well.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        const QList<PendingEntry> writes = runningWrites();
        if (writes.isEmpty())
            break;
        for (const PendingEntry &entry : writes)
            *waited << entry.id;
    }
    QObject::disconnect(failures);
    // Left meanwhile without the answer (the worker chose to), or gone.
    if (!pagesWaitingForSaves().remove(key) || !page)
        co_return;
    if (*failed && holdsUnsavedChanges(page)) {
        logger().info(QStringLiteral("Not leaving the page: its save failed"));
        co_return;
    }
    co_await leaveWhenConfirmed(page, std::move(leave));
}

QCoro::Task<void> leaveWithoutAnswer(QPointer<QWidget> page, std::function<void()> leave)
{
    QStringList open;
    for (const PendingEntry &entry : runningWrites())
        open << entry.what;
    open.removeDuplicates();
    const bool confirmed = co_await askToDiscardChanges(
        page, QStringLiteral("die Seite verlassen"),
        QStringLiteral("Noch keine Antwort auf: ") + open.join(QStringLiteral(", ")) +
            QStringLiteral(". Wenn Sie die Seite jetzt verlassen, ist nicht bekannt, ob gespeichert wurde, was Sie "
                           "eingegeben haben."));
    if (!confirmed || !page || !pagesWaitingForSaves().contains(page.data()))
        co_return;
    pagesWaitingForSaves().remove(page.data());
    logger().warning(QStringLiteral("Leaving a page without the answer to its save: ") +
                     open.join(QStringLiteral(", ")));
    leave();
}

} // namespace

bool holdsUnsavedChanges(const QWidget *area, bool windowClosing)
{
    if (!area)
        return false;
    const auto counts = [windowClosing](const QWidget *widget) {
        if (!isSourceWithChanges(widget))
            return false;
        return !windowClosing || dynamic_cast<const UnsavedChangesSource *>(widget)->asksWhenWindowCloses();
    };
    if (counts(area))
        return true;
    const QList<QWidget *> children = area->findChildren<QWidget *>();
    return std::any_of(children.begin(), children.end(), counts);
}

ContainerIconButton *keepEditingButton(ConfirmationBody *body, QDialog *dialog)
{
    auto *keep = new ContainerIconButton({.text = QStringLiteral("Weiter bearbeiten"),
                                          .background = themeColors().panel,
                                          .foreground = themeColors().onSurface,
                                          .small = true},
                                         body);
    keep->setObjectName(QStringLiteral("keepEditingButton"));
    QObject::connect(keep, &QAbstractButton::clicked, dialog, &QDialog::reject);
    QObject::connect(body, &ConfirmationBody::cancelIconPressed, dialog, &QDialog::reject);
    return keep;
}

QCoro::Task<bool> confirmDiscard(QWidget *area)
{
    const UnsavedChangesSource *source = sourceWithChanges(area);
    if (!source)
        co_return true;
    const std::optional<QString> explanation = source->discardExplanation();
    co_return co_await askToDiscardChanges(area, QStringLiteral("die Seite verlassen"), explanation);
}

QCoro::Task<bool> askToDiscardChanges(QWidget *over, QString leaving, std::optional<QString> explanation)
{
    QPointer<QWidget> window = over->window();
    if (askingWindows().contains(window.data()))
        co_return false;
    askingWindows().insert(window.data());
    const QWidget *key = window.data();
    // Kept, the changes are edited on where they were.
    const QPointer<QWidget> editing =
        window->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;

    auto *body = new ConfirmationBody(
        QStringLiteral("Änderungen verwerfen?"),
        explanation.value_or(QStringLiteral("Sie haben Änderungen, die noch nicht gespeichert sind. Wenn Sie ") +
                             leaving + QStringLiteral(", gehen sie verloren.")),
        600);
    QPointer<CustomDialog> dialog = new CustomDialog(body, window);
    dialog->setObjectName(QStringLiteral("discardChangesDialog"));
    auto *discard = new ContainerIconButton(
        {.text = QStringLiteral("Verwerfen"), .background = themeColors().error, .small = true}, body);
    discard->setObjectName(QStringLiteral("discardChangesButton"));
    QObject::connect(discard, &QAbstractButton::clicked, dialog, &QDialog::accept);
    ContainerIconButton *keep = keepEditingButton(body, dialog);
    body->addButton(keep);
    body->addButton(discard);
    // The window may ask again as soon as the dialog is gone, before this coroutine resumes.
    QObject::connect(dialog, &QDialog::finished, dialog, [key] { askingWindows().remove(key); });
    dialog->open();
    // Keeping the changes is the safe answer to Enter as well.
    keep->setFocus();
    const int result = co_await dialogFinished(dialog);
    askingWindows().remove(key);
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted && window && editing) {
        window->activateWindow();
        editing->setFocus(Qt::OtherFocusReason);
    }
    co_return result == QDialog::Accepted;
}

void leaveAfterConfirmation(QWidget *page, std::function<void()> leave)
{
    if (UnsavedChangesSource *source = sourceWithChanges(page); source && source->refusesLeaving())
        return;
    if (!holdsUnsavedChanges(page)) {
        leave();
        return;
    }
    if (pagesWaitingForSaves().contains(page)) {
        QCoro::connect(leaveWithoutAnswer(QPointer<QWidget>(page), std::move(leave)), page, [] {});
        return;
    }
    if (PendingWork::instance().count(PendingKind::write) > 0) {
        QCoro::connect(leaveAfterSaves(QPointer<QWidget>(page), std::move(leave)), page, [] {});
        return;
    }
    QCoro::connect(leaveWhenConfirmed(QPointer<QWidget>(page), std::move(leave)), page, [] {});
}

UnsavedChangesCloseGuard::UnsavedChangesCloseGuard(QWidget *window, QWidget *area)
    : QObject(window)
    , m_window(window)
    , m_area(area)
{
    window->installEventFilter(this);
}

bool UnsavedChangesCloseGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Close)
        return false;
    // A save still running is no change to discard: asking would tell the worker it is lost.
    if (m_passing || PendingWork::instance().count(PendingKind::write) > 0)
        return false;
    if (m_discardConfirmed || !holdsUnsavedChanges(m_area, true)) {
        m_discardConfirmed = false;
        return false;
    }
    event->ignore();
    QCoro::connect(closeAfterConfirmation(), this, [] {});
    return true;
}

QCoro::Task<void> UnsavedChangesCloseGuard::closeAfterConfirmation()
{
    QPointer<UnsavedChangesCloseGuard> self(this);
    const bool discard = co_await confirmDiscard(m_area);
    if (!self || !discard || !m_window)
        co_return;
    m_discardConfirmed = true;
    m_window->close();
}

FormChangeTracker::FormChangeTracker(QWidget *form)
    : QObject(form)
    , m_form(form)
{
    watchInputs();
    // Inputs built later (a form filled when its record arrived) are watched as they come.
    form->installEventFilter(this);
}

void FormChangeTracker::watchInputs()
{
    watch(m_form);
    for (QWidget *child : m_form->findChildren<QWidget *>())
        watch(child);
}

bool FormChangeTracker::hasChanges() const
{
    return m_changed || fieldsEditing(m_form);
}

bool FormChangeTracker::insideFieldWithSuggestions(const QWidget *widget)
{
    // Such a field says itself whether leaving it changed anything: typed and erased again is no change.
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (const auto *field = qobject_cast<const CustomTextField *>(up))
            return bool(field->options().suggestions);
    }
    return false;
}

void FormChangeTracker::watch(QWidget *widget)
{
    if (widget->property("morvantisChangeTracked").toBool())
        return;
    widget->setProperty("morvantisChangeTracked", true);
    if (widget != m_form)
        widget->installEventFilter(this);
    const auto changed = [this] {
        m_changed = true;
    };
    if (auto *field = qobject_cast<CustomTextField *>(widget))
        connect(field, &CustomTextField::userChanged, this, changed);
    else if (insideFieldWithSuggestions(widget))
        return;
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        connect(edit, &QLineEdit::textEdited, this, changed);
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        connect(combo, &QComboBox::activated, this, changed);
}

bool FormChangeTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject *added = static_cast<QChildEvent *>(event)->child();
        // The keys typed into it and its own children are seen from now on, also before the widget is
        // complete enough to be watched below: an input made and typed into before control returns to
        // the event loop (a card's price input made when editing begins) is not missed.
        if (added->isWidgetType()) {
            added->installEventFilter(this);
            for (QWidget *inner : added->findChildren<QWidget *>())
                inner->installEventFilter(this);
        }
        if (auto *child = qobject_cast<QWidget *>(added)) {
            // Watched once it is complete: its children come after it.
            QMetaObject::invokeMethod(
                this,
                [this, child = QPointer<QWidget>(child)] {
                    if (!child)
                        return;
                    watch(child);
                    for (QWidget *grandChild : child->findChildren<QWidget *>())
                        watch(grandChild);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    // Only what the user does counts: a click on a checkable button or a spin box's arrows, a key that
    // types or steps in a spin box or a free text editor (the program's text fields report their own).
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !widget->isEnabled() || insideFieldWithSuggestions(widget))
        return false;
    const bool spinBox = qobject_cast<QAbstractSpinBox *>(widget);
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto *button = qobject_cast<QAbstractButton *>(widget); (button && button->isCheckable()) || spinBox)
            m_changed = true;
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A shortcut (Ctrl+A) types nothing.
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        const bool typed = (!shortcut && !key->text().isEmpty() && key->text().at(0).isPrint()) ||
                           key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
        const auto *richEditor = qobject_cast<QTextEdit *>(widget);
        const auto *plainEditor = qobject_cast<QPlainTextEdit *>(widget);
        const auto *lineEditor = qobject_cast<QLineEdit *>(widget);
        const bool textEditor = (richEditor && !richEditor->isReadOnly()) ||
                                (plainEditor && !plainEditor->isReadOnly()) ||
                                (lineEditor && !lineEditor->isReadOnly());
        if ((spinBox && (typed || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) || (textEditor && typed))
            m_changed = true;
        if (auto *button = qobject_cast<QAbstractButton *>(widget);
            button && button->isCheckable() && key->key() == Qt::Key_Space)
            m_changed = true;
    }
    return false;
}

namespace {

QCoro::Task<void> closeOnceDropped(QPointer<QWidget> dialog, std::function<void()> close)
{
    const bool discard = co_await askToDiscardChanges(dialog, QStringLiteral("den Dialog schließen"));
    if (discard && dialog)
        close();
}

} // namespace

bool escapeAsksBeforeDropping(QKeyEvent *event, const FormChangeTracker *typed, QWidget *dialog,
                              std::function<void()> close)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier || !typed || !typed->hasChanges())
        return false;
    event->accept();
    QCoro::connect(closeOnceDropped(dialog, std::move(close)), dialog, [] {});
    return true;
}
