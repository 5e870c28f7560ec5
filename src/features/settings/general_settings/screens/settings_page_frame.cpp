#include "features/settings/general_settings/screens/settings_page_frame.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/flush_bar.h"
#include "components/loading_overlay.h"
#include "components/style.h"
#include "components/theme.h"

namespace settings {

SettingsPageFrame::SettingsPageFrame(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = new CustomAppBar(title);
    connect(m_appBar, &CustomAppBar::backRequested, this,
            [this] { leaveAfterConfirmation(this, [this] { Q_EMIT leaveRequested(); }); });
    outer->addWidget(m_appBar);

    m_scroll = new QScrollArea();
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_formWidget = new QWidget();
    m_formWidget->setObjectName(QStringLiteral("settingsForm"));
    m_form = new QVBoxLayout(m_formWidget);
    m_form->setContentsMargins(30, 10, 30, 30);
    m_form->setSpacing(6);
    m_scroll->setWidget(m_formWidget);
    m_changes = new FormChangeTracker(m_formWidget);
    outer->addWidget(m_scroll, 1);

    m_save = new ContainerIconButton(ContainerIconButton::Options{.text = title, .saveIcon = true, .saveSuffix = true});
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QAbstractButton::clicked, this, &SettingsPageFrame::saveRequested);
}

bool SettingsPageFrame::hasUnsavedChanges() const
{
    return m_changes->hasChanges();
}

void SettingsPageFrame::finishForm()
{
    m_form->addSpacing(20);
    m_form->addWidget(m_save, 0, Qt::AlignLeft);
    m_form->addSpacing(20);
    m_form->addStretch();
}

void SettingsPageFrame::setBusy(bool busy)
{
    m_wantBusy = busy;
    if (busy && !m_overlay && m_scroll->isVisible()) {
        m_overlay = new LoadingOverlay(m_scroll);
        m_overlay->setObjectName(QStringLiteral("loadingOverlay"));
        m_overlay->show();
    } else if (!busy && m_overlay) {
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
}

void SettingsPageFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_wantBusy)
        setBusy(true);
}

void SettingsPageFrame::showErrorNotice(const QString &text)
{
    generateCustomFlushBar(this, text, QStringLiteral("Fehler"), true)->show();
}

void SettingsPageFrame::showSavedNotice(const QString &text)
{
    m_changes->markSaved();
    generateCustomFlushBar(this, text, QStringLiteral("Gespeichert"))->show();
}

QLabel *settingsMutedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeColors().muted);
    label->setPalette(palette);
    return label;
}

QLabel *settingsHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(scaledFont(label->font(), 1.1, QFont::Bold));
    return label;
}

} // namespace settings
