/*
 * Builds the frame around an editing form: an app bar on top, a scrolling column below, and
 * overlays that cover them while work or an outside answer is pending. Unsaved edits come from two
 * sources, the tracker over the form widget and the field table, which are asked and reset
 * together. A page adds its fields first and then calls finishForm, which places the save button
 * and starts watching the inputs. A busy request is remembered, so one made before the page shows
 * takes effect in showEvent.
 */
#include "components/editor_page.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/field_table.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/loading_overlay.h"
#include "components/style.h"
#include "components/theme.h"

EditorPage::EditorPage(const EditorPageOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_overlayName(options.overlayName)
    , m_waitingName(options.waitingName)
    , m_busyCoversPage(options.busyCoversPage)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (options.outerSpacing >= 0)
        outer->setSpacing(options.outerSpacing);
    m_appBar = new CustomAppBar(options.title);
    if (!options.appBarName.isEmpty())
        m_appBar->setObjectName(options.appBarName);
    connect(m_appBar, &CustomAppBar::backRequested, this,
            [this] { leaveAfterConfirmation(this, [this] { Q_EMIT leaveRequested(); }); });
    outer->addWidget(m_appBar);

    m_scroll = new QScrollArea();
    if (!options.scrollName.isEmpty())
        m_scroll->setObjectName(options.scrollName);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_formWidget = new QWidget();
    if (!options.formName.isEmpty())
        m_formWidget->setObjectName(options.formName);
    m_form = new QVBoxLayout(m_formWidget);
    m_form->setContentsMargins(options.formMargins);
    if (options.formSpacing >= 0)
        m_form->setSpacing(options.formSpacing);
    // The form's layout is set before this call, since a widget given its layout afterwards would
    // stay invisible; the scroll area owns the widget from here.
    m_scroll->setWidget(m_formWidget);
    m_changes = new FormChangeTracker(m_formWidget);
    m_fields = new FieldTable(this);
    outer->addWidget(m_scroll, 1);

    if (options.saveText) {
        // Has no parent or place yet: finishForm puts it below the fields, and a page that ends
        // its form itself places it through saveButton().
        m_save = new ContainerIconButton(ContainerIconButton::Options{
            .text = *options.saveText, .saveIcon = true, .saveSuffix = true, .expand = options.saveExpands});
        m_save->setObjectName(options.saveButtonName);
        connect(m_save, &QAbstractButton::clicked, this, &EditorPage::saveRequested);
    }
}

bool EditorPage::hasUnsavedChanges() const
{
    return m_changes->hasChanges() || m_fields->hasChanges();
}

void EditorPage::markSaved()
{
    m_changes->markSaved();
    m_fields->markSaved();
}

QList<CustomTextField *> EditorPage::addFields(const QList<FieldRow> &rows, QBoxLayout *layout)
{
    return m_fields->add(layout ? layout : m_form, rows);
}

void EditorPage::setRecordTitle(const QString &noun, bool stored)
{
    m_appBar->setTitle(noun + (stored ? QStringLiteral(" bearbeiten") : QStringLiteral(" anlegen")));
    if (m_deleteAction)
        m_deleteAction->setVisible(stored);
}

QToolButton *EditorPage::addDeleteAction(const QString &tooltip, const QString &name)
{
    m_deleteAction = appBarAction(IconKind::deleteForever, tooltip, name, themeColors().error);
    m_appBar->addAction(m_deleteAction);
    return m_deleteAction;
}

QLabel *EditorPage::addSection(const QString &heading, const QString &explanation, qreal scale, int gap)
{
    return addFormSection(m_form, heading, explanation, HeadingLook{.scale = scale}, gap);
}

void EditorPage::finishForm()
{
    m_form->addSpacing(20);
    if (m_save)
        m_form->addWidget(m_save, 0, Qt::AlignLeft);
    m_form->addSpacing(20);
    // Takes up the spare height, so that a short form stays at the top instead of spreading its
    // rows.
    m_form->addStretch();
    watchInputs();
}

void EditorPage::watchInputs()
{
    m_changes->watchInputs();
}

void EditorPage::setBusy(bool busy)
{
    // Kept even when no overlay can be made yet; setBusy(false) before the page shows clears it,
    // and showEvent then covers nothing.
    m_wantBusy = busy;
    QWidget *covered = m_busyCoversPage ? static_cast<QWidget *>(this) : m_scroll;
    if (busy && !m_overlay && covered->isVisible()) {
        m_overlay = new LoadingOverlay(covered);
        m_overlay->setObjectName(m_overlayName);
        m_overlay->show();
        if (m_busyCoversPage) {
            // The bar's actions wait for the answer, its back arrow does not: a slow answer never locks the
            // worker in.
            m_appBar->raise();
            // Only actions enabled now are paused and remembered, so one the page had disabled
            // itself stays disabled when the busy state ends.
            for (QWidget *action : m_appBar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (action->objectName() != QStringLiteral("backButton") && action->isEnabled()) {
                    action->setEnabled(false);
                    m_pausedActions << action;
                }
            }
        }
    } else if (!busy && m_overlay) {
        // Gone at once, so that it hands the focus back before the page moves it on.
        m_overlay->hide();
        // Deletion waits for the event loop, but the pointer is cleared at once: isBusy() is false
        // right away and a new setBusy(true) can build a fresh overlay.
        m_overlay->deleteLater();
        m_overlay = nullptr;
        // An action deleted during the wait reads as null here and is skipped.
        for (const QPointer<QWidget> &action : std::as_const(m_pausedActions)) {
            if (action)
                action->setEnabled(true);
        }
        m_pausedActions.clear();
    }
}

void EditorPage::setWaiting(QWidget *content)
{
    // Unlike the busy state, a request on a hidden page is not kept for later, and other content
    // passed while an overlay is up is ignored until a null call removes that one.
    if (content && !m_waiting && isVisible()) {
        m_waitingContent = content;
        content->show();
        m_waiting = new LoadingOverlay(this, {}, content);
        m_waiting->setObjectName(m_waitingName);
        m_waiting->show();
    } else if (!content && m_waiting) {
        // The overlay took the content as its child; the page keeps it for the next time.
        m_waitingContent->hide();
        // Must happen before the overlay is deleted, which would otherwise take its child content
        // with it.
        m_waitingContent->setParent(this);
        m_waitingContent = nullptr;
        m_waiting->hide();
        m_waiting->deleteLater();
        m_waiting = nullptr;
    }
    // The busy overlay is raised last, so where both cover the page it ends up above the waiting
    // one.
    if (m_waiting)
        m_waiting->raise();
    if (m_overlay)
        m_overlay->raise();
}

void EditorPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_wantBusy)
        setBusy(true);
}

void EditorPage::showErrorNotice(const QString &text)
{
    generateCustomFlushBar(this, text, QStringLiteral("Fehler"), true)->show();
}

void EditorPage::showNotice(const QString &text, const QString &title)
{
    generateCustomFlushBar(this, text, title)->show();
}

void EditorPage::showSavedNotice(const QString &text)
{
    // Call this only once the save went through: hasUnsavedChanges() then answers false until the
    // next edit.
    markSaved();
    generateCustomFlushBar(this, text, QStringLiteral("Gespeichert"))->show();
}

QLabel *formHeading(const QString &text, qreal scale, QWidget *parent)
{
    return formHeading(text, HeadingLook{.scale = scale}, parent);
}

QLabel *formExplanation(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    setTextColor(label, themeColors().muted);
    return label;
}

QToolButton *appBarAction(IconKind icon, const QString &tooltip, const QString &name, QColor color)
{
    return iconToolButton(kitIcon(icon, color.isValid() ? color : themeColors().onPrimary), name, tooltip);
}
