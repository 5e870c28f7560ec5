/*
 * Runs the dialog in which pictures and PDFs are collected from files and the camera.
 * showImageDialog creates one shared list, hands it to the body and waits until the dialog has
 * finished; the body appends to that list, removes from it and redraws its grid from it after each
 * change. Files and photos arrive through coroutines started with deliver, which drops their
 * results once the body is gone. The source buttons are disabled while one of these runs.
 */
#include "media_components/image_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/theme.h"
#include "core/logging/developer_log.h"
#include "media_components/camera_capture.h"
#include "media_components/deliver.h"
#include "media_components/dialog_header.h"
#include "media_components/image_card.h"
#include "media_components/image_pager_dialog.h"
#include "media_components/media_button.h"
#include "media_components/pdf_bytes.h"

namespace {

// Kept in lower case, because the suffix of a picked path is lowered before it is looked up here.
const QStringList acceptedSuffixes{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("pdf")};

// The button is made without a parent; adding it to the body's layout gives it one.
MediaButton *collectButton(AnyIcon icon, const QString &text, const QString &name, int width)
{
    auto *button = new MediaButton(icon, text);
    button->setObjectName(name);
    button->setFixedButtonSize(width, 40);
    return button;
}

// Reads the picked files whole, in the order the picker gave them. The context is a QPointer held
// by value, since its widget can be destroyed while the picker is open and the coroutine still
// goes on after that.
QCoro::Task<QList<QByteArray>> readPickedFiles(DialogService *dialogs, QPointer<QWidget> context)
{
    const QStringList paths =
        co_await dialogs->pickOpenFiles(context, QStringLiteral("Bilder / PDFs aus Dateien wählen"),
                                        QStringLiteral("Bilder und PDFs (*.jpg *.jpeg *.png *.pdf)"));
    QList<QByteArray> files;
    QStringList unreadable;
    for (const QString &path : paths) {
        qCDebug(developerLog) << path;
        // The picker limits the kinds, but a typed name can pass it.
        if (!acceptedSuffixes.contains(QFileInfo(path).suffix().toLower()))
            continue;
        QFile file(path);
        // One unreadable file doesn't stop the others; its name is kept for a single message at
        // the end.
        if (!file.open(QIODevice::ReadOnly)) {
            unreadable.append(QFileInfo(path).fileName());
            continue;
        }
        files.append(file.readAll());
    }
    // Checked after the wait, as the widget to show the message on may no longer exist.
    if (!unreadable.isEmpty() && context) {
        generateCustomFlushBar(context,
                               QStringLiteral("Diese Dateien konnten nicht gelesen werden: ") +
                                   unreadable.join(QStringLiteral(", ")),
                               QStringLiteral("Fehler"), true)
            ->show();
    }
    co_return files;
}

} // namespace

// A window of 1280 x 800 gives width 600, height 720 - 465 = 255 and 4 columns. One 200 wide would
// give 100, which is raised to 140 so that a card still fits; 140 / 150 is 0, so the columns are
// raised to 1.
CollectingGridGeometry collectingGridGeometry(QSize screen)
{
    CollectingGridGeometry geometry;
    geometry.width = screen.width() > 700 ? 600 : screen.width() - 100;
    geometry.width = std::max(geometry.width, ImageCard::cardWidth + 20);
    geometry.height = std::max(static_cast<int>(0.9 * screen.height()) - 465, ImageCard::cardHeight + 20);
    geometry.columns = std::max(1, geometry.width / 150);
    return geometry;
}

// Builds the rows from top to bottom and fills the grid last, because rebuildGrid needs m_grid,
// m_gridContents and the column count. Entries already in the list show up at once.
ImageDialogBody::ImageDialogBody(ImageSources sources, QSize screen, std::shared_ptr<QList<QByteArray>> collected,
                                 QWidget *parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
    , m_collected(std::move(collected))
    , m_geometry(collectingGridGeometry(screen))
{
    setObjectName(QStringLiteral("imageDialogBody"));
    QToolButton *close = nullptr;
    QVBoxLayout *layout = headedDialogColumn(this, QStringLiteral("Bilder hochladen / aufnehmen"), &close);
    connect(close, &QToolButton::clicked, this, &ImageDialogBody::closeRequested);
    layout->addSpacing(15);

    const int buttonWidth = m_geometry.width;
    m_pickFilesButton = collectButton(MediaIcon::folder, QStringLiteral("Bilder / PDFs aus Dateien wählen"),
                                      QStringLiteral("pickFilesButton"), buttonWidth);
    layout->addWidget(m_pickFilesButton, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    m_takePhotosButton = collectButton(MediaIcon::camera, QStringLiteral("Bilder aufnehmen"),
                                       QStringLiteral("takePhotosButton"), buttonWidth);
    layout->addWidget(m_takePhotosButton, 0, Qt::AlignHCenter);

    m_noticeLabel = new QLabel(this);
    m_noticeLabel->setObjectName(QStringLiteral("cameraNoticeLabel"));
    m_noticeLabel->setWordWrap(true);
    m_noticeLabel->setAlignment(Qt::AlignCenter);
    m_noticeLabel->setFixedWidth(buttonWidth);
    m_noticeLabel->setContentsMargins(0, 10, 0, 0);
    // Stays hidden until a camera run comes back with a notice.
    m_noticeLabel->hide();
    layout->addWidget(m_noticeLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(30);

    m_gridScroll = new QScrollArea(this);
    m_gridScroll->setObjectName(QStringLiteral("collectedGrid"));
    m_gridScroll->setFrameShape(QFrame::NoFrame);
    m_gridScroll->setWidgetResizable(true);
    m_gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridScroll->setFixedSize(m_geometry.width, m_geometry.height);
    m_gridScroll->viewport()->setAutoFillBackground(false);
    // Made without a parent, as setWidget below hands it to the scroll area, which then owns it.
    m_gridContents = new QWidget;
    m_gridContents->setObjectName(QStringLiteral("collectedGridContents"));
    // The selector by object name keeps the transparent background to this one widget; a bare rule
    // would also reach the cards inside it.
    m_gridContents->setStyleSheet(QStringLiteral("#collectedGridContents { background: transparent; }"));
    m_grid = new QGridLayout(m_gridContents);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(20);
    m_grid->setVerticalSpacing(5);
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_gridScroll->setWidget(m_gridContents);
    layout->addWidget(m_gridScroll, 0, Qt::AlignHCenter);
    layout->addSpacing(15);

    auto *add = collectButton(IconKind::save, QStringLiteral("Bilder hinzufügen"), QStringLiteral("addImagesButton"),
                              buttonWidth);
    layout->addWidget(add, 0, Qt::AlignHCenter);
    connect(add, &MediaButton::clicked, this, &ImageDialogBody::doneRequested);

    connect(m_pickFilesButton, &MediaButton::clicked, this, &ImageDialogBody::pickFiles);
    connect(m_takePhotosButton, &MediaButton::clicked, this, &ImageDialogBody::takePhotos);
    rebuildGrid();
}

// Locks both sources together, so that files and photos are never fetched at the same time. The
// add button and the cards stay usable meanwhile. Each way out of a run has to call this with
// false, or the sources stay locked.
void ImageDialogBody::setBusy(bool busy)
{
    m_pickFilesButton->setEnabled(!busy);
    m_takePhotosButton->setEnabled(!busy);
}

void ImageDialogBody::pickFiles()
{
    if (!m_sources.dialogs)
        return;
    setBusy(true);
    // Returns at once; the callbacks run when the coroutine has ended. They may capture this
    // because deliver calls neither of them after the body has been destroyed.
    deliver(
        this, readPickedFiles(m_sources.dialogs, this),
        [this](QList<QByteArray> files) {
            m_collected->append(files);
            rebuildGrid();
            setBusy(false);
        },
        [this](const std::exception &) { setBusy(false); });
}

void ImageDialogBody::takePhotos()
{
    if (!m_sources.cameras)
        return;
    setBusy(true);
    // Takes away the notice of an earlier run, so that it doesn't stand there during the new one.
    m_noticeLabel->hide();
    deliver(
        this, runCameraCapture(this, m_sources.cameras),
        [this](CameraCaptureResult result) {
            m_collected->append(result.photos);
            m_noticeLabel->setText(result.notice);
            // An empty notice keeps the label hidden, so a run that gave photos leaves no gap
            // above the grid.
            m_noticeLabel->setVisible(!result.notice.isEmpty());
            rebuildGrid();
            setBusy(false);
        },
        [this](const std::exception &) { setBusy(false); });
}

// Throws all cards away and makes them anew from the list, so that the position each card has
// captured matches the list again. It has to run after every change of the list.
void ImageDialogBody::rebuildGrid()
{
    // Cleared here because the new cards carry fresh positions, so deletions can be taken again.
    m_rebuildPending = false;
    deleteLayoutItems(m_grid);
    // The pager shows pictures only; a picture's place in it is counted among the pictures.
    QList<QByteArray> pictures;
    for (const QByteArray &entry : std::as_const(*m_collected)) {
        if (!entry.isEmpty() && !isPdfBytes(entry))
            pictures.append(entry);
    }
    int pictureIndex = 0;
    for (qsizetype i = 0; i < m_collected->size(); ++i) {
        const QByteArray &entry = m_collected->at(i);
        auto *card = new ImageCard(entry, m_gridContents);
        // The position is captured by value. Appending leaves it valid, but a removal shifts all
        // later entries, which is why a rebuild has to follow.
        connect(card, &ImageCard::deleteRequested, this, [this, i] {
            // The card that asked is still delivering its click; rebuild once it has returned, and take
            // no other deletion by a now stale position before that.
            if (m_rebuildPending)
                return;
            m_rebuildPending = true;
            m_collected->removeAt(i);
            QTimer::singleShot(0, this, &ImageDialogBody::rebuildGrid);
        });
        if (!entry.isEmpty() && !isPdfBytes(entry)) {
            // Counts pictures only: in a list of picture, PDF, picture the third card has position
            // 2 but opens the pager at 1.
            const int start = pictureIndex++;
            // The lambda holds its own copy of the picture list, so the pager shows the entries as
            // they were when this grid was built.
            connect(card, &ImageCard::opened, this,
                    [this, pictures, start] { showImagePager(window(), pictures, start); });
        }
        // Filled row by row: with 4 columns the entry at position 5 lands in row 1, column 1, both
        // counted from 0.
        m_grid->addWidget(card, int(i) / m_geometry.columns, int(i) % m_geometry.columns);
    }
}

// The context is used only before the wait, so it may be destroyed while the dialog is open. The
// list is shared with the body, so it can still be read here after the dialog and its body are
// gone.
QCoro::Task<QList<QByteArray>> showImageDialog(QWidget *context, ImageSources sources)
{
    auto collected = std::make_shared<QList<QByteArray>>();
    // Without a context there is no window to measure, so a fixed size stands in for it.
    const QSize screen = context ? context->window()->size() : QSize(1280, 800);
    auto *body = new ImageDialogBody(std::move(sources), screen, collected);
    // The dialog belongs to the window, not to the asking element, which its screen may rebuild meanwhile.
    QPointer<CustomDialog> dialog = new CustomDialog(body, context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("imageDialog"));
    // Accepting and rejecting differ only in the dialog's result code, which is not read here;
    // both lead to the same list being returned.
    QObject::connect(body, &ImageDialogBody::doneRequested, dialog, &QDialog::accept);
    QObject::connect(body, &ImageDialogBody::closeRequested, dialog, &QDialog::reject);
    dialog->open();
    co_await dialogFinished(dialog);
    if (dialog)
        dialog->deleteLater();
    co_return *collected;
}
