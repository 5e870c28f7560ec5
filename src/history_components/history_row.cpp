#include "history_components/history_row.h"

#include <functional>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_data_cell.h"
#include "components/custom_text_field.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "core/utils/file_helpers.h"
#include "history_components/history_image_viewer.h"
#include "history_components/history_panel.h"
#include "history_components/history_picture.h"
#include "media_components/media_button.h"

namespace {

const QColor amber(0xff, 0xc1, 0x07);

// A text field inside a panel of the panel colour needs a fill of its own to be seen.
QColor fieldOnPanel()
{
    return Theme::instance().isDark() ? themeColors().fieldOnPanel : themeColors().surface;
}

JobHistory withImages(const JobHistory &entry, const QList<JobHistoryImage> &images)
{
    JobHistory::Changes changes;
    changes.images = images;
    return entry.copyWith(changes);
}

JobHistory withMessage(const JobHistory &entry, const QString &message)
{
    JobHistory::Changes changes;
    changes.message = message;
    return entry.copyWith(changes);
}

JobHistory withPublic(const JobHistory &entry, bool isPublic)
{
    JobHistory::Changes changes;
    changes.isPublic = isPublic;
    return entry.copyWith(changes);
}

QLabel *centredLabel(const QString &text, QWidget *parent, bool bold = false)
{
    QLabel *label = plainLabel(text, parent, bold);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

HistoryPanel *panelAround(QWidget *content, bool dimmed, int margin = 10)
{
    auto *panel = new HistoryPanel(dimmed);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content);
    return panel;
}

MediaButton *iconButton(AnyIcon icon, const QString &name, const QString &tip, const QColor &colour)
{
    auto *button = new MediaButton(icon);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFill(QColor(0, 0, 0, 0));
    button->setForeground(colour);
    button->setIconSize(24);
    button->setFixedButtonSize(40, 40);
    return button;
}

MediaButton *barButton(AnyIcon icon, const QString &name, const QString &tip)
{
    auto *button = new MediaButton(icon);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFill(themeColors().surface);
    button->setForeground(themeColors().onSurface);
    button->setRadius(8);
    button->setIconSize(20);
    button->setFixedButtonSize(50, 30);
    return button;
}

// The wide layout's button at the end of `row` (of `owner`) that removes the entry by `onDelete`.
void addDeleteEntryButton(QWidget *owner, QHBoxLayout *row, const std::function<void()> &onDelete)
{
    auto *remove = iconButton(IconKind::deleteForever, QStringLiteral("deleteHistoryButton"), QStringLiteral("Löschen"),
                              themeColors().error);
    QObject::connect(remove, &MediaButton::clicked, owner, onDelete);
    row->addWidget(remove, 0, Qt::AlignVCenter);
}

// The narrow layout's card column, opened by the entry's date in bold.
QVBoxLayout *dateColumn(QWidget *content, const QString &date)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *dateLabel = centredLabel(date, content, true);
    dateLabel->setObjectName(QStringLiteral("dateLabel"));
    column->addWidget(dateLabel);
    return column;
}

// The narrow layout's card: `column` (of `content`) closed by the delete button, which runs `onDelete`,
// and the card filling `row`.
void fillWithHistoryCard(QWidget *row, QWidget *content, QVBoxLayout *column, const std::function<void()> &onDelete)
{
    auto *remove = new ContainerIconButton({.text = QStringLiteral("Löschen"),
                                            .icon = IconKind::deleteForever,
                                            .background = themeColors().error,
                                            .foreground = themeColors().onError,
                                            .narrowLayout = true});
    remove->setObjectName(QStringLiteral("deleteHistoryButton"));
    QObject::connect(remove, &ContainerIconButton::clicked, row, onDelete);
    column->addWidget(remove, 0, Qt::AlignLeft);
    auto *card = new CustomDataCell(content, row);
    card->setObjectName(QStringLiteral("historyCard"));
    card->setPadding(10);
    card->setFlex(1);
    card->setCursor(Qt::ArrowCursor);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
}

// The entry's message as a multiline field without a shown label, named "messageField".
CustomTextField *historyMessageField(const QString &message, bool enabled, const QColor &background,
                                     std::function<void(std::optional<SuggestionResult>, int)> onFocusLost = {})
{
    CustomTextField::Options options;
    options.label = QStringLiteral("Nachricht");
    options.keyboardType = CustomKeyboardType::multiline;
    options.labelAsHint = true;
    options.showLabel = false;
    options.enabled = enabled;
    options.backgroundColor = background;
    options.onFocusLost = std::move(onFocusLost);
    auto *field = new CustomTextField(options);
    field->setObjectName(QStringLiteral("messageField"));
    field->setText(message);
    return field;
}

// Asks for pictures and hands them to the editor even when the row was rebuilt meanwhile: the editor,
// not the row, keeps the entry.
QCoro::Task<void> collectAndAttach(ImageCollector collect, QPointer<QWidget> context,
                                   std::shared_ptr<JobHistoryEditor> editor, JobHistory entry, int index)
{
    QList<QByteArray> picked;
    try {
        picked = co_await collect(context);
    } catch (const std::exception &) {
        co_return;
    }
    QList<JobHistoryImage> images = entry.images;
    for (const QByteArray &bytes : std::as_const(picked))
        images.append(JobHistoryImage{.jobHistoryImageId = {}, .image = {}, .imageUrl = {}, .imageBytes = bytes});
    // Sent even when nothing was picked: the editor then simply keeps the entry as it is.
    editor->editHistory(withImages(entry, images), index);
}

} // namespace

HistoryRow::HistoryRow(const Job *storedJob, JobHistory entry, int index, std::shared_ptr<JobHistoryEditor> editor,
                       HistoryRowOptions options, QWidget *parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_index(index)
    , m_editor(std::move(editor))
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("historyRow"));
    if (!m_options.download)
        m_options.download = urlDownloadBinary;

    const JobHistory *stored = nullptr;
    if (storedJob) {
        for (const JobHistory &candidate : storedJob->history) {
            if (candidate.jobHistoryId == m_entry.jobHistoryId) {
                stored = &candidate;
                break;
            }
        }
    }
    m_unsavedPictures = !stored || stored->images.size() != m_entry.images.size();
    m_canNotify = storedJob && storedJob->customer && !storedJob->customer->email.isEmpty() &&
                  !m_entry.jobHistoryId.trimmed().isEmpty();

    const bool editable = !m_entry.autogenerated && !m_entry.external;
    const QString date = historyDateText(m_entry.date, m_entry.external);

    if (!m_options.mobileMode) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);

        auto *block = new QWidget(this);
        auto *blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(10);
        auto *dateLabel = centredLabel(date, block);
        dateLabel->setObjectName(QStringLiteral("dateLabel"));
        auto *creatorLabel = centredLabel(m_entry.creator, block);
        creatorLabel->setObjectName(QStringLiteral("creatorLabel"));
        blockLayout->addWidget(panelAround(dateLabel, m_entry.external), 1);
        blockLayout->addWidget(panelAround(creatorLabel, m_entry.external), 1);
        block->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(block, 1);

        auto *messageColumn = new QWidget(this);
        auto *messageLayout = new QVBoxLayout(messageColumn);
        messageLayout->setContentsMargins(0, 0, 0, 0);
        messageLayout->setSpacing(8);
        messageLayout->addWidget(buildMessageField(editable, fieldOnPanel()));
        if (editable)
            messageLayout->addWidget(buildPictureBar());
        auto *messagePanel = panelAround(messageColumn, m_entry.external, 10);
        messagePanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(messagePanel, 3);

        auto *publicPanel = panelAround(buildPublicCheckBox(), m_entry.external);
        publicPanel->setMaximumWidth(130);
        row->addWidget(publicPanel);

        if (m_canNotify) {
            auto *notify = iconButton(MediaIcon::send, QStringLiteral("notifyButton"),
                                      QStringLiteral("Kunde benachrichtigen"), themeColors().primary);
            connect(notify, &MediaButton::clicked, this, [this] { m_editor->sendJobHistoryNotification(m_entry); });
            row->addWidget(notify, 0, Qt::AlignVCenter);
        }
        addDeleteEntryButton(this, row, [this] { m_editor->removeHistory(m_index); });
        return;
    }

    auto *content = new QWidget;
    QVBoxLayout *column = dateColumn(content, date);
    auto *creatorLabel = centredLabel(m_entry.creator, content);
    creatorLabel->setObjectName(QStringLiteral("creatorLabel"));
    column->addWidget(creatorLabel);
    column->addSpacing(20);
    column->addWidget(buildMessageField(editable, themeColors().surface));
    if (editable) {
        column->addSpacing(10);
        column->addWidget(buildPictureBar());
        column->addSpacing(5);
    }
    column->addSpacing(5);
    column->addWidget(buildPublicCheckBox(), 0, Qt::AlignLeft);
    column->addSpacing(10);
    fillWithHistoryCard(this, content, column, [this] { m_editor->removeHistory(m_index); });
}

QWidget *HistoryRow::buildMessageField(bool editable, const QColor &background)
{
    std::function<void(std::optional<SuggestionResult>, int)> onFocusLost;
    if (!m_options.mobileMode)
        onFocusLost = [this](std::optional<SuggestionResult>, int) {
            sendMessage();
        };
    m_messageField = historyMessageField(m_entry.message, editable, background, std::move(onFocusLost));
    connect(m_messageField, &CustomTextField::finished, this, &HistoryRow::sendMessage);
    return m_messageField;
}

QWidget *HistoryRow::buildPictureBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("pictureBar"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *upload = barButton(IconKind::upload, QStringLiteral("uploadImagesButton"),
                             QStringLiteral("Bilder hochladen / aufnehmen"));
    connect(upload, &MediaButton::clicked, this, &HistoryRow::addPictures);
    layout->addWidget(upload);
    if (!m_entry.images.isEmpty()) {
        auto *show =
            barButton(MediaIcon::image, QStringLiteral("showImagesButton"),
                      m_unsavedPictures ? QStringLiteral("Bilder anzeigen\n(ungesicherte Änderungen vorhanden)")
                                        : QStringLiteral("Bilder anzeigen"));
        if (m_unsavedPictures) {
            show->setFill(amber);
            show->setForeground(Qt::white);
        }
        connect(show, &MediaButton::clicked, this, &HistoryRow::showPictures);
        layout->addWidget(show);
        auto *download =
            barButton(IconKind::save, QStringLiteral("downloadImagesButton"), QStringLiteral("Bilder herunterladen"));
        connect(download, &MediaButton::clicked, this, [this] { m_editor->downloadImages(m_entry); });
        layout->addWidget(download);
    }
    layout->addStretch();
    return bar;
}

QWidget *HistoryRow::buildPublicCheckBox()
{
    auto *check = new QCheckBox(QStringLiteral("Öffentlich"));
    check->setObjectName(QStringLiteral("publicCheckBox"));
    check->setChecked(m_entry.isPublic);
    connect(check, &QCheckBox::clicked, this, &HistoryRow::togglePublic);
    return check;
}

void HistoryRow::send(const JobHistory &changed)
{
    // Later changes from this row build on this one, even before the editor rebuilt the rows.
    m_entry = changed;
    m_editor->editHistory(changed, m_index);
}

void HistoryRow::sendMessage()
{
    // Finishing and losing the focus both report the text; an unchanged text is no change.
    if (!m_messageField->options().enabled || m_messageField->text() == m_entry.message)
        return;
    send(withMessage(m_entry, m_messageField->text()));
}

void HistoryRow::togglePublic()
{
    send(withPublic(m_entry, !m_entry.isPublic));
}

void HistoryRow::addPictures()
{
    if (!m_options.collectImages)
        return;
    collectAndAttach(m_options.collectImages, this, m_editor, m_entry, m_index);
}

void HistoryRow::showPictures()
{
    showHistoryImageViewer(this, m_entry, m_options.download,
                           [editor = m_editor, entry = m_entry, index = m_index](const QList<JobHistoryImage> &images) {
                               editor->editHistory(withImages(entry, images), index);
                           });
}

LoanerHistoryRow::LoanerHistoryRow(LoanerHistory entry, int index, std::shared_ptr<LoanerHistoryEditor> editor,
                                   bool mobileMode, QWidget *parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_index(index)
    , m_editor(std::move(editor))
{
    setObjectName(QStringLiteral("loanerHistoryRow"));
    m_messageField = historyMessageField(m_entry.message, !m_entry.autogenerated,
                                         mobileMode ? themeColors().surface : fieldOnPanel());
    connect(m_messageField, &CustomTextField::finished, this, [this] {
        if (m_entry.autogenerated || m_messageField->text() == m_entry.message)
            return;
        m_entry = m_entry.copyWith(m_messageField->text());
        m_editor->editHistoryLoaner(m_entry, m_index);
    });

    const QString date = historyDateText(m_entry.date, false);
    if (!mobileMode) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto *dateLabel = centredLabel(date, this);
        dateLabel->setObjectName(QStringLiteral("dateLabel"));
        auto *datePanel = panelAround(dateLabel, false);
        datePanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(datePanel, 1);
        auto *messagePanel = panelAround(m_messageField, false);
        messagePanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(messagePanel, 3);
        addDeleteEntryButton(this, row, [this] { m_editor->removeHistoryLoaner(m_index); });
        return;
    }

    auto *content = new QWidget;
    QVBoxLayout *column = dateColumn(content, date);
    column->addSpacing(20);
    column->addWidget(m_messageField);
    column->addSpacing(10);
    fillWithHistoryCard(this, content, column, [this] { m_editor->removeHistoryLoaner(m_index); });
}

JobHistoryOverviewRow::JobHistoryOverviewRow(const Job &job, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("jobHistoryOverviewRow"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 0);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    outer->addLayout(row);

    const QStringList texts{
        job.closedAt ? historyDateText(*job.closedAt, true) : QStringLiteral("Nicht abgeschlossen"),
        job.jobNumber,
        job.device ? job.device->model : QStringLiteral("Kein Gerät"),
        job.serialNumber,
    };
    const QStringList names{QStringLiteral("closedAtLabel"), QStringLiteral("jobNumberLabel"),
                            QStringLiteral("deviceLabel"), QStringLiteral("serialNumberLabel")};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto *label = centredLabel(texts.at(i), this);
        label->setObjectName(names.at(i));
        auto *panel = panelAround(label, false, 6);
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Texts wrap between words on narrow screens; a single word is never cut.
        int widestWord = 0;
        for (const QString &word : texts.at(i).split(u' ', Qt::SkipEmptyParts))
            widestWord = std::max(widestWord, label->fontMetrics().horizontalAdvance(word));
        panel->setMinimumWidth(widestWord + 14);
        row->addWidget(panel, 2);
    }

    auto *show = centredLabel(QStringLiteral("Anzeigen"), nullptr);
    QPalette onPrimary = show->palette();
    onPrimary.setColor(QPalette::WindowText, themeColors().onPrimary);
    show->setPalette(onPrimary);
    auto *cell = new CustomDataCell(show, this);
    cell->setObjectName(QStringLiteral("showJobCell"));
    cell->setFill(themeColors().primary);
    cell->setMinimumHeight(40);
    cell->setMinimumWidth(show->fontMetrics().horizontalAdvance(show->text()) + 16);
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(cell, &CustomDataCell::tapped, this,
            [this, jobNumber = job.jobNumber] { Q_EMIT openJobRequested(jobNumber); });
    row->addWidget(cell, 1);
}
