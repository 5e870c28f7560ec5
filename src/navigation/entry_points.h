#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

// Pages and dialogs that one feature opens for another (a job from the customer editor, the till from
// an invoice, a customer from the job editor ...). Features never link each other's screens: a caller
// goes through the hook in `EntryPoints`, and the feature that owns the page installs its
// implementation when the program starts (src/app). Until a feature is built, and in tests that do not
// install it, a hook opens a placeholder with the page's German title.
//
// A hook is a `std::function` field of `EntryPoints` taking the widget it is opened from first (for
// its window's page stack or as the dialog's parent), then the page's own arguments; its default
// (in entry_points.cpp) opens the placeholder. Keep each hook's arguments to what its page needs.
struct EntryPoints {
};

// The program's one set of entry points.
EntryPoints &entryPoints();

namespace navigation {

// Pushes a placeholder page titled `title` above the pages of `from`'s window.
void pushPlaceholder(QWidget *from, const QString &title);

// Pushes a placeholder page and completes when it was left.
QCoro::Task<void> pushPlaceholderAndWait(QWidget *from, QString title);

// A modal placeholder dialog titled `title` with a "Schließen" button; completes when it was closed.
QCoro::Task<void> showPlaceholderDialog(QWidget *from, QString title);

} // namespace navigation
