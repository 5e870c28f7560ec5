#include "components/dialog_service.h"

#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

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

// Opens a file dialog and answers the files chosen: none when it was cancelled, or closed with its
// window before an answer.
QCoro::Task<QStringList> chosenFiles(QPointer<QFileDialog> dialog)
{
    dialog->open();
    const int result = co_await dialogFinished(dialog);
    QStringList paths;
    if (dialog) {
        if (result == QDialog::Accepted)
            paths = dialog->selectedFiles();
        dialog->deleteLater();
    }
    co_return paths;
}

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

namespace {

// Shows `body` in a dialog frame over `context` and answers whether it was confirmed; closing the
// frame otherwise counts as no.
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

} // namespace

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

QCoro::Task<QString> WidgetDialogService::pickOpenFile(QWidget *context, QString caption, QString filter)
{
    auto *dialog = new QFileDialog(context, caption, {}, filter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    const QStringList paths = co_await chosenFiles(dialog);
    co_return paths.isEmpty() ? QString() : paths.constFirst();
}

QCoro::Task<QStringList> DialogService::pickOpenFiles(QWidget *context, QString caption, QString filter)
{
    const QString path = co_await pickOpenFile(context, caption, filter);
    co_return path.isEmpty() ? QStringList() : QStringList{path};
}

QCoro::Task<QStringList> WidgetDialogService::pickOpenFiles(QWidget *context, QString caption, QString filter)
{
    auto *dialog = new QFileDialog(context, caption, {}, filter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    co_return co_await chosenFiles(dialog);
}

QCoro::Task<QString> WidgetDialogService::pickSaveFile(QWidget *context, QString caption, QString suggestedName,
                                                       QString filter)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    auto *dialog = new QFileDialog(context, caption, folder + u'/' + suggestedName, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    const QStringList paths = co_await chosenFiles(dialog);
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
