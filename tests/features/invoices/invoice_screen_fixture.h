/*
 * Puts an invoice editor on screen against fakes and lets a test look at what appears. The
 * constructor prepares the store and the page stack, openEditor() then builds bloc and screen and
 * sends the load event, and services() passes them the same store, dialogs, pickers and file
 * opener the fixture holds. Dialogs and message bars are looked up among the application's
 * top-level widgets, so leftovers of one fixture would be visible to the next. The destructor
 * therefore closes them before it drops the pages.
 */
#pragma once

// The invoice pages built for real on in-memory repositories: a shown page stack, the app-wide shop
// holder with a shop of two tax rates, dialogs that open for real (a test finds and presses their
// controls), scripted date pickers and a recording file opener.

#include <QApplication>
#include <QDialog>
#include <QTest>

#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/page_stack.h"
#include "features/authentication/fake_user_repository.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "features/invoices/screens/add_invoice_screen.h"
#include "features/invoices/screens/invoice_services.h"
#include "features/store/blocs/store_bloc.h"
#include "features/store/fake_shop_repository.h"
#include "features/store/fake_statistics_repository.h"
#include "invoice_test_fakes.h"
#include "support/run_until_idle.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"

class InvoiceTestDialogs : public ScriptedDialogService {
public:
    // Opens the dialog without blocking and suspends until it finishes, so the test keeps control
    // and can press buttons meanwhile. The name is recorded before the wait, so a dialog still
    // open is already listed.
    QCoro::Task<int> showDialog(QDialog *dialog) override
    {
        shownDialogs.append(dialog->objectName());
        // The dialog may be destroyed during the wait, for instance along with its parent. The
        // QPointer is then null and the deletion is skipped.
        QPointer<QDialog> guard(dialog);
        dialog->open();
        const int result = co_await dialogFinished(dialog);
        if (guard)
            guard->deleteLater();
        co_return result;
    }
};

struct InvoiceScreenFixture {
    std::shared_ptr<FakeCustomerRepository> customers = std::make_shared<FakeCustomerRepository>();
    std::shared_ptr<InvoiceTestInvoiceRepository> invoices = std::make_shared<InvoiceTestInvoiceRepository>();
    std::shared_ptr<InvoiceTestPartRepository> parts = std::make_shared<InvoiceTestPartRepository>();
    std::shared_ptr<RecordingFileOpener> files = std::make_shared<RecordingFileOpener>();
    std::shared_ptr<InvoiceTestDialogs> dialogs = std::make_shared<InvoiceTestDialogs>();
    std::shared_ptr<ScriptedDateTimePickers> pickers = std::make_shared<ScriptedDateTimePickers>();
    std::shared_ptr<FakeShopRepository> shops = std::make_shared<FakeShopRepository>();
    // Must outlive the pages, since services() hands them a raw pointer to it. Members are
    // destroyed in reverse order, so it has to stay declared before stack.
    std::unique_ptr<store::StoreBloc> store;
    std::unique_ptr<PageStack> stack;

    explicit InvoiceScreenFixture(bool mobile = false, bool letterhead = false)
    {
        Shop shop;
        shop.taxRates = {Tax{19, QStringLiteral("t19")}, Tax{7, QStringLiteral("t7")}};
        if (letterhead) {
            ShopFiles files;
            files.pdf = QStringLiteral("briefpapier.pdf");
            shop.shopFiles = files;
        }
        // The repository and the event below carry the same shop, so the tax rates agree whichever
        // of them is read.
        shops->currentStore = shop;
        store = std::make_unique<store::StoreBloc>(std::make_shared<FakeStatisticsRepository>(), shops,
                                                   std::make_shared<FakeUserRepository>());
        store->add(store::UpdatedStore{shop});
        store->add(store::SetMobileMode{mobile});
        stack = std::make_unique<PageStack>();
        stack->resize(mobile ? 500 : 1300, 900);
        stack->show();
    }

    ~InvoiceScreenFixture()
    {
        // Open dialogs are rejected while the pages still exist, so coroutines waiting for an
        // answer can end normally. showDialog() frees a dialog with deleteLater(), and the last
        // runUntilIdle() gives such postponed work its turn.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        stack.reset();
        runUntilIdle();
    }

    invoices::InvoiceServices services() const { return {{.store = store.get(), .dialogs = dialogs}, pickers, files}; }

    // The editor as the root page, started with `load`.
    invoices::AddInvoiceScreen *openEditor(const invoices::add_invoice::LoadInvoiceById &load, bool b2b = false)
    {
        // The editor needs the bloc in its constructor, so the bloc starts without a parent and is
        // handed to the editor afterwards, which then deletes it.
        auto *bloc = new invoices::AddInvoiceBloc(b2b, customers, invoices, nullptr, parts, files);
        // The last argument is true when the load names an existing invoice, by record or by id,
        // and false for a new one.
        auto *editor = new invoices::AddInvoiceScreen(*bloc, services(), load.invoice || load.invoiceId);
        bloc->setParent(editor);
        stack->setRoot(editor);
        bloc->add(load);
        return editor;
    }

    static QDialog *openDialog(const QString &name)
    {
        // The visibility check matters because a closed dialog stays among the top-level widgets
        // until its postponed deletion has run. The result is null when nothing matches, so
        // callers have to check it.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget);
                dialog && dialog->isVisible() && dialog->objectName() == name)
                return dialog;
        }
        return nullptr;
    }

    QStringList flushTexts() const
    {
        QStringList texts;
        // Visibility is not checked here, so a bar that is hidden but not yet deleted still
        // counts. Each entry reads title, colon, message.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            for (FlushBar *bar : widget->findChildren<FlushBar *>())
                texts << bar->title() + QStringLiteral(": ") + bar->message();
        }
        return texts;
    }
};
