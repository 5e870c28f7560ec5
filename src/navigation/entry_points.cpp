#include "navigation/entry_points.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/dialog_service.h"
#include "components/page_stack.h"
#include "components/placeholder_page.h"
#include "core/local_cache.h"

namespace {

EntryPoints placeholderEntryPoints()
{
    EntryPoints points;
    points.routeToCustomer = [](QWidget *from, CustomerRouteRequest) {
        return navigation::pushPlaceholderAndWait(from, QStringLiteral("Kunde"));
    };
    points.routeToJob = [](QWidget *from, std::optional<Customer>, std::optional<QString>) {
        return navigation::pushPlaceholderAndWait(from, QStringLiteral("Auftrag"));
    };
    points.showCalendarDialog = [](QWidget *from, std::optional<int>, std::optional<Customer>) {
        return navigation::showPlaceholderDialog(from, QStringLiteral("Termin erstellen"));
    };
    return points;
}

const QString createdCustomerKey = QStringLiteral("createdCustomer");

} // namespace

EntryPoints &entryPoints()
{
    static EntryPoints points = placeholderEntryPoints();
    return points;
}

namespace navigation {

void pushPlaceholder(QWidget *from, const QString &title)
{
    if (PageStack *stack = PageStack::of(from))
        stack->push(new PlaceholderPage(title, PlaceholderPage::Kind::pushedPage));
}

QCoro::Task<void> pushPlaceholderAndWait(QWidget *from, QString title)
{
    if (PageStack *stack = PageStack::of(from))
        co_await stack->pushAndWait(new PlaceholderPage(title, PlaceholderPage::Kind::pushedPage));
}

QCoro::Task<std::optional<Customer>> createCustomerThroughEditor(QWidget *from, CustomerRouteRequest request)
{
    cache().remove(createdCustomerKey);
    co_await entryPoints().routeToCustomer(from, std::move(request));
    const QVariant created = cache().take(createdCustomerKey);
    if (created.canConvert<Customer>())
        co_return created.value<Customer>();
    co_return std::nullopt;
}

QCoro::Task<void> showPlaceholderDialog(QWidget *from, QString title)
{
    auto *dialog = new QDialog(from ? from->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("placeholderDialog"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("placeholderDialogTitleLabel"));
    layout->addWidget(heading);
    auto *buttons = new QDialogButtonBox(dialog);
    auto *close = buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("placeholderDialogCloseButton"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->open();
    co_await dialogFinished(dialog);
}

} // namespace navigation
