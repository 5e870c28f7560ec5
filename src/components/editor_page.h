#pragma once

#include <optional>

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "components/icons.h"
#include "components/unsaved_changes.h"

class ContainerIconButton;
class CustomAppBar;
class CustomTextField;
class FieldTable;
struct FieldRow;
class FormChangeTracker;
class LoadingOverlay;
class QLabel;
class QScrollArea;
class QBoxLayout;
class QToolButton;
class QVBoxLayout;

struct EditorPageOptions {
    QString title{};
    QString appBarName{};
    QString scrollName{};
    QString formName{};
    QMargins formMargins{30, 10, 30, 30};
    // Negative: the style's spacing.
    int formSpacing = -1;
    int outerSpacing = -1;
    // "<saveText> speichern" on the save button; none: the page has no frame save button.
    std::optional<QString> saveText{};
    QString saveButtonName = QStringLiteral("saveButton");
    // The save button spans the form's width.
    bool saveExpands = false;
    QString overlayName = QStringLiteral("loadingOverlay");
    // The busy overlay covers the whole page, its app bar's actions too (they are disabled meanwhile),
    // instead of the form alone; the back arrow stays reachable.
    bool busyCoversPage = false;
    QString waitingName = QStringLiteral("waitingOverlay");
};

// The frame of an editor page: the top bar with the title, the back arrow and the page's actions, a
// scrolling form column, sections with a heading and a grey explanation, the save button, the busy
// overlay over the form while the page's holder works, and the result notices. The page describes its
// text fields as rows of its field table (`addFields`), bound to the record it edits, and adds its own
// widgets to `form()`; the back arrow asks before unsaved edits are discarded.
class EditorPage : public QWidget, public UnsavedChangesSource {
    Q_OBJECT

public:
    explicit EditorPage(const EditorPageOptions &options, QWidget *parent = nullptr);

    // Whether the user changed an input of the form since the page opened or was last saved.
    bool hasUnsavedChanges() const override;
    // The saved state is now the form's state (after a confirmed save or a refill).
    void markSaved();

    CustomAppBar *appBar() const { return m_appBar; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *formWidget() const { return m_formWidget; }
    QVBoxLayout *form() const { return m_form; }
    ContainerIconButton *saveButton() const { return m_save; }
    FieldTable *fieldTable() const { return m_fields; }

    // Builds the rows into the page's field table, appended to `layout` (the form when none).
    QList<CustomTextField *> addFields(const QList<FieldRow> &rows, QBoxLayout *layout = nullptr);

    // "<noun> anlegen" for a new record, "<noun> bearbeiten" for a stored one; the delete action shows
    // for a stored record only.
    void setRecordTitle(const QString &noun, bool stored);
    // A red delete icon in the app bar, tooltip `tooltip`, for the page to connect.
    QToolButton *addDeleteAction(const QString &tooltip, const QString &name = QStringLiteral("deleteButton"));

    // A bold heading with a grey explanation below (none when empty), after a gap; returns the heading.
    QLabel *addSection(const QString &heading, const QString &explanation = {}, qreal scale = 1.4, int gap = 15);
    // Appends the save button and the closing gap, and watches the inputs built so far; call after the
    // fields.
    void finishForm();
    // Watches the inputs built so far for edits at once; for pages that end their form themselves.
    void watchInputs();

    // Covers the form while true; made when needed, since the overlay pictures the page behind it.
    void setBusy(bool busy);
    bool isBusy() const { return m_overlay != nullptr; }
    // Covers the page while the user answers elsewhere (a pad, a card reader): `content` (the page's,
    // kept when the overlay goes) shows in place of the busy indicator; none takes the overlay away.
    // Made only on a page on screen, like the busy overlay, which stays above it.
    void setWaiting(QWidget *content);

    // A result notice with its own title.
    void showNotice(const QString &text, const QString &title);

    // "Fehler" in the error style, or "Gespeichert" (which marks the form saved).
    void showErrorNotice(const QString &text);
    void showSavedNotice(const QString &text);

Q_SIGNALS:
    void saveRequested();
    // The back arrow, once unsaved edits were discarded or there were none.
    void leaveRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CustomAppBar *m_appBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_formWidget = nullptr;
    QVBoxLayout *m_form = nullptr;
    ContainerIconButton *m_save = nullptr;
    QToolButton *m_deleteAction = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    LoadingOverlay *m_waiting = nullptr;
    QWidget *m_waitingContent = nullptr;
    FormChangeTracker *m_changes = nullptr;
    FieldTable *m_fields = nullptr;
    QString m_overlayName;
    QString m_waitingName;
    bool m_busyCoversPage = false;
    bool m_wantBusy = false;
    // The app bar's actions a busy overlay over the whole page disabled.
    QList<QPointer<QWidget>> m_pausedActions;
};

// An icon action for an app bar: the icon in `color`, the colour on primary when invalid.
QToolButton *appBarAction(IconKind icon, const QString &tooltip, const QString &name, QColor color = {});

// A bold heading, its font scaled by `scale`.
QLabel *formHeading(const QString &text, qreal scale = 1.0, QWidget *parent = nullptr);

// A grey explanation text.
QLabel *formExplanation(const QString &text, QWidget *parent = nullptr);
