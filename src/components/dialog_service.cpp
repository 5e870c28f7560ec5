#include "components/dialog_service.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>

#include "components/color_picker_dialog.h"
#include "components/custom_dialog.h"
#include "core/logging/logger.h"

namespace {

// Reports a dialog's end once, whether it finished or was destroyed.
class DialogWaiter : public QObject {
    Q_OBJECT

public:
    explicit DialogWaiter(QDialog *dialog)
    {
        connect(dialog, &QDialog::finished, this, &DialogWaiter::resolve);
        connect(dialog, &QObject::destroyed, this, [this] { resolve(QDialog::Rejected); });
    }

    void resolve(int result)
    {
        if (m_done)
            return;
        m_done = true;
        m_result = result;
        Q_EMIT ended(result);
    }
    bool isDone() const { return m_done; }
    int result() const { return m_result; }

Q_SIGNALS:
    void ended(int result);

private:
    bool m_done = false;
    int m_result = QDialog::Rejected;
};

} // namespace

std::function<bool(const QUrl &)> linkOpener(std::shared_ptr<DialogService> dialogs)
{
    return [dialogs = std::move(dialogs)](const QUrl &url) {
        return dialogs && dialogs->openUrl(url);
    };
}

QCoro::Task<int> dialogFinished(QDialog *dialog)
{
    DialogWaiter waiter(dialog);
    if (!waiter.isDone())
        co_await qCoro(&waiter, &DialogWaiter::ended);
    co_return waiter.result();
}

QCoro::Task<bool> askInDialog(QWidget *context, ConfirmOrCancelBody *body)
{
    QPointer<CustomDialog> dialog = new CustomDialog(body, context);
    QObject::connect(body, &ConfirmOrCancelBody::confirmed, dialog, &QDialog::accept);
    QObject::connect(body, &ConfirmOrCancelBody::dismissed, dialog, &QDialog::reject);
    dialog->open();
    const int result = co_await dialogFinished(dialog);
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

QCoro::Task<bool> WidgetDialogService::showDeleteDialog(QWidget *context, DeleteDialogRequest request)
{
    co_return co_await askInDialog(context, new DeleteDialog(request));
}

QCoro::Task<bool> WidgetDialogService::showCsvImportConfirmationDialog(QWidget *context, QString fileName, int rowCount,
                                                                       bool wipe)
{
    co_return co_await askInDialog(context, new CsvImportConfirmationDialog(fileName, rowCount, wipe));
}

QCoro::Task<std::optional<QColor>> WidgetDialogService::showColorPickerDialog(QWidget *context, QString title,
                                                                              std::optional<QColor> initial)
{
    QPointer<ColorPickerDialog> dialog = new ColorPickerDialog(title, initial, context);
    dialog->open();
    co_await dialogFinished(dialog);
    if (!dialog)
        co_return std::nullopt;
    const std::optional<QColor> chosen = dialog->result();
    dialog->deleteLater();
    co_return chosen;
}

QCoro::Task<int> WidgetDialogService::showDialog(QDialog *dialog)
{
    QPointer<QDialog> guard = dialog;
    dialog->open();
    const int result = co_await dialogFinished(dialog);
    if (guard)
        guard->deleteLater();
    co_return result;
}

struct WidgetDialogService::KeptFileDialog {
    QPointer<QFileDialog> dialog;
    // Out for a pick: a pick made meanwhile gets a dialog of its own.
    bool lent = false;
    // The service ended while the dialog was out: the pick that has it deletes it.
    bool orphaned = false;
};

namespace {

// What a pick asks of a file dialog.
struct FilePickRequest {
    QString caption;
    QString filter;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    // The file suggested for saving, with the folder it lies in; empty when opening.
    QString suggestedPath;
};

// The file dialog's detail view: name, size, type, date.
constexpr int fileSizeColumn = 1;
constexpr int fileDateColumn = 3;

// A new dialog starts in the folder last visited with no file named or selected; a kept one still holds
// its last pick's choice, which Enter would answer again.
void forgetFileChoice(QFileDialog *dialog)
{
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->clear();
    // The list and the detail view share their selection.
    if (auto *files = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        files && files->selectionModel())
        files->selectionModel()->clear();
}

// The widget a kept file dialog belongs to: the window of the page that asks, not the page, which may
// close before the next pick. Every change of a dialog's parent restyles each of its widgets under the
// application's style sheet (some 40 ms for Qt's file dialog), so it stays with the window between picks.
QWidget *fileDialogOwner(QWidget *context)
{
    return context ? context->window() : nullptr;
}

// Qt opens its file dialog at 640 × 480 whatever the screen, where the folder's path in "Suchen in" and
// the file types ("CSV-Dokument") and dates are cut: it opens on most of the screen, and the columns
// after the name take the width their texts need.
void sizeFileDialog(QFileDialog *dialog, QWidget *context)
{
    QScreen *screen = context ? context->screen() : QGuiApplication::primaryScreen();
    if (auto *files = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        for (int column = fileSizeColumn; column <= fileDateColumn; ++column)
            files->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (!screen)
        return;
    // A window manager's frame takes a few pixels more around it.
    const QSize room = screen->availableGeometry().size() - QSize(16, 40);
    const QSize wide(room.width() * 7 / 10, room.height() * 7 / 10);
    dialog->resize(wide.expandedTo(dialog->sizeHint()).boundedTo(room));
}

// The dialog kept for the picks of the window of `context`, styled and laid out as its first show would.
QFileDialog *makeKeptFileDialog(QWidget *context)
{
    auto *dialog = new QFileDialog(fileDialogOwner(context));
    sizeFileDialog(dialog, context);
    dialog->ensurePolished();
    if (QLayout *layout = dialog->layout())
        layout->activate();
    return dialog;
}

// Sets up a kept dialog as a new one would be made for `request`.
void prepareFileDialog(QFileDialog *dialog, QWidget *context, const FilePickRequest &request)
{
    if (QWidget *owner = fileDialogOwner(context); dialog->parentWidget() != owner)
        dialog->setParent(owner, dialog->windowFlags());
    dialog->setWindowTitle(request.caption);
    // Set again, the mode makes the dialog's buttons anew.
    if (dialog->acceptMode() != request.acceptMode)
        dialog->setAcceptMode(request.acceptMode);
    dialog->setFileMode(request.fileMode);
    dialog->setNameFilter(request.filter);
    if (request.suggestedPath.isEmpty())
        return;
    // A suggested folder that does not exist leaves the dialog where it is, as it leaves a new one in
    // the folder last visited.
    const QFileInfo suggested(request.suggestedPath);
    dialog->selectFile(suggested.absoluteDir().exists() ? suggested.absoluteFilePath() : suggested.fileName());
}

// Opens a file dialog for `request` and answers the files chosen: none when it was cancelled, or closed
// with its window before an answer.
QCoro::Task<QStringList> pickFiles(std::shared_ptr<WidgetDialogService::KeptFileDialog> kept, QWidget *context,
                                   FilePickRequest request)
{
    // Without a filter a dialog shows every file, which a kept dialog cannot be set back to.
    const bool borrowed = !kept->lent && !request.filter.isEmpty();
    QPointer<QFileDialog> dialog;
    if (borrowed) {
        if (!kept->dialog)
            kept->dialog = makeKeptFileDialog(context);
        dialog = kept->dialog;
        kept->lent = true;
        prepareFileDialog(dialog, context, request);
    } else {
        dialog = new QFileDialog(context, request.caption, request.suggestedPath, request.filter);
        sizeFileDialog(dialog, context);
        dialog->setAcceptMode(request.acceptMode);
        dialog->setFileMode(request.fileMode);
    }
    dialog->open();
    const int result = co_await dialogFinished(dialog);
    QStringList paths;
    if (dialog && result == QDialog::Accepted)
        paths = dialog->selectedFiles();
    if (borrowed)
        kept->lent = false;
    if (dialog && borrowed && !kept->orphaned) {
        forgetFileChoice(dialog);
    } else if (dialog) {
        dialog->deleteLater();
    }
    co_return paths;
}

} // namespace

WidgetDialogService::WidgetDialogService()
    : m_fileDialog(std::make_shared<KeptFileDialog>())
{
}

WidgetDialogService::~WidgetDialogService()
{
    if (m_fileDialog->lent) {
        m_fileDialog->orphaned = true;
        return;
    }
    // Its end writes the settings that the next run's dialogs start from, the folder last visited among them.
    if (QCoreApplication::instance())
        delete m_fileDialog->dialog.data();
}

QCoro::Task<QString> WidgetDialogService::pickOpenFile(QWidget *context, QString caption, QString filter)
{
    FilePickRequest request{.caption = std::move(caption),
                            .filter = std::move(filter),
                            .fileMode = QFileDialog::ExistingFile,
                            .suggestedPath = {}};
    const QStringList paths = co_await pickFiles(m_fileDialog, context, std::move(request));
    co_return paths.isEmpty() ? QString() : paths.constFirst();
}

QCoro::Task<QStringList> DialogService::pickOpenFiles(QWidget *context, QString caption, QString filter)
{
    const QString path = co_await pickOpenFile(context, caption, filter);
    co_return path.isEmpty() ? QStringList() : QStringList{path};
}

QCoro::Task<QStringList> WidgetDialogService::pickOpenFiles(QWidget *context, QString caption, QString filter)
{
    FilePickRequest request{.caption = std::move(caption),
                            .filter = std::move(filter),
                            .fileMode = QFileDialog::ExistingFiles,
                            .suggestedPath = {}};
    co_return co_await pickFiles(m_fileDialog, context, std::move(request));
}

QCoro::Task<QString> WidgetDialogService::pickSaveFile(QWidget *context, QString caption, QString suggestedName,
                                                       QString filter)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    FilePickRequest request{.caption = std::move(caption),
                            .filter = std::move(filter),
                            .acceptMode = QFileDialog::AcceptSave,
                            .suggestedPath = folder + u'/' + suggestedName};
    const QStringList paths = co_await pickFiles(m_fileDialog, context, std::move(request));
    co_return paths.isEmpty() ? QString() : paths.constFirst();
}

bool WidgetDialogService::isOpenableUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") || scheme == QLatin1String("tel");
}

void WidgetDialogService::prepareFilePick(QWidget *context)
{
    if (context && !m_fileDialog->dialog && !m_fileDialog->lent)
        m_fileDialog->dialog = makeKeptFileDialog(context);
}

bool WidgetDialogService::openUrl(const QUrl &url)
{
    if (!isOpenableUrl(url)) {
        // Only the scheme: the address itself may carry a signed query.
        logger().warning(QStringLiteral("Adresse nicht geöffnet, nur https, mailto und tel sind erlaubt: ") +
                         url.scheme());
        return false;
    }
    return QDesktopServices::openUrl(url);
}

#include "dialog_service.moc"
