/*
 * Lays out an upload button beside a caption and a path line, and turns a click into a request to
 * the DialogService. That service is held by reference, so it has to outlive the row. A picked
 * path leaves only through fileChosen; the row doesn't display it by itself, so the receiver calls
 * setFile with the path it wants shown.
 */
#include "components/file_choice_row.h"

#include <QBoxLayout>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "components/dialog_service.h"
#include "components/editor_page.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"

FileChoiceRow::FileChoiceRow(DialogService &dialogs, Options options, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
    , m_options(std::move(options))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(15);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("fileButton"));
    m_button->setIconSize(QSize(28, 28));
    m_button->setIcon(kitIcon(IconKind::upload, themeColors().primary));
    connect(m_button, &QToolButton::clicked, this, &FileChoiceRow::pick);
    row->addWidget(m_button);
    auto *names = new QVBoxLayout;
    auto *caption = new QLabel(m_options.caption, this);
    if (m_options.boldCaption)
        caption->setFont(scaledFont(font(), 1.0, QFont::Bold));
    names->addWidget(caption);
    m_path = formExplanation(QString(), this);
    m_path->setObjectName(QStringLiteral("filePathLabel"));
    names->addWidget(m_path);
    row->addLayout(names, 1);
}

void FileChoiceRow::setFile(const std::optional<QString> &path)
{
    m_path->setText(path.value_or(QString()));
    // A path that is present but empty still leaves the line visible, just blank.
    m_path->setVisible(path.has_value());
}

void FileChoiceRow::setPickEnabled(bool enabled)
{
    m_button->setEnabled(enabled);
}

void FileChoiceRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_pickPrepared)
        return;
    // Set when the timer is queued, not when it fires, so hiding and showing the row again within
    // the delay queues no second preparation.
    m_pickPrepared = true;
    // After the page has been drawn and before a user's click can come: making the picker holds the UI
    // thread for tens of milliseconds, unnoticed while the page is read, felt as a stall after the click.
    constexpr int afterTheFirstFrames = 250;
    // With the row as context object, the call is dropped if the row is destroyed before the delay
    // ends.
    QTimer::singleShot(afterTheFirstFrames, this, [this] { m_dialogs.prepareFilePick(this); });
}

void FileChoiceRow::pick()
{
    // The path arrives asynchronously, and the row may have been deleted while the picker was
    // open; the guarded pointer is then null.
    QPointer<FileChoiceRow> self(this);
    QCoro::connect(m_dialogs.pickOpenFile(this, m_options.caption, m_options.filter), this, [self](QString path) {
        if (self && !path.isEmpty())
            Q_EMIT self->fileChosen(path);
    });
}
