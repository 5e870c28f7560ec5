#include "features/master_data/dialogs/b2b_or_b2c_dialog.h"

#include <QPointer>

#include "components/container_icon_button.h"
#include "components/dialog_service.h"

namespace master_data {

B2BOrB2CDialog::B2BOrB2CDialog(QWidget *parent)
    : ConfirmationBody(QStringLiteral("Welche Tabelle möchten Sie importieren?"),
                       QStringLiteral("Wählen Sie aus welche Preise Sie importieren möchten.\nEs werden nur die "
                                      "entsprechenden Preise in der Datenbank angepasst."),
                       800, parent)
{
    setObjectName(QStringLiteral("b2bOrB2cDialog"));
    auto *b2c = new ContainerIconButton({.text = QStringLiteral("B2C Preise")});
    b2c->setObjectName(QStringLiteral("b2cPricesButton"));
    auto *b2b = new ContainerIconButton({.text = QStringLiteral("B2B Preise")});
    b2b->setObjectName(QStringLiteral("b2bPricesButton"));
    addButton(b2c);
    addButton(b2b);
    connect(b2c, &ContainerIconButton::clicked, this, [this] { Q_EMIT chosen(false); });
    connect(b2b, &ContainerIconButton::clicked, this, [this] { Q_EMIT chosen(true); });
    connect(this, &ConfirmationBody::cancelIconPressed, this, &B2BOrB2CDialog::dismissed);
}

namespace {

QCoro::Task<void> b2bOrB2cOpen(QPointer<CustomDialog> dialog, QPointer<QWidget> from,
                               std::function<QCoro::Task<void>(QWidget *, bool)> openImport, bool b2b)
{
    if (!dialog || !from)
        co_return;
    // A modal dialog would stay above the pushed page; it steps aside until the page was left.
    dialog->hide();
    co_await openImport(from, b2b);
    if (dialog)
        dialog->accept();
}

} // namespace

QCoro::Task<void> showB2BOrB2CDialog(QWidget *from, std::function<QCoro::Task<void>(QWidget *, bool)> openImport)
{
    auto *body = new B2BOrB2CDialog();
    QPointer<CustomDialog> dialog = new CustomDialog(body, from ? from->window() : nullptr);
    QPointer<QWidget> origin(from);
    QObject::connect(body, &B2BOrB2CDialog::dismissed, dialog, &QDialog::reject);
    QObject::connect(body, &B2BOrB2CDialog::chosen, dialog,
                     [dialog, origin, openImport](bool b2b) { b2bOrB2cOpen(dialog, origin, openImport, b2b); });
    dialog->open();
    co_await dialogFinished(dialog);
    if (dialog)
        dialog->deleteLater();
}

} // namespace master_data
