// Renders the customer list, the editor, its dialogs and the kiosk offscreen into PNG files, in light
// and dark mode: customers_gallery <folder>.

#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "components/page_stack.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/customers/blocs/customer_bloc.h"
#include "features/customers/dialogs/b2b_registration_dialog.h"
#include "features/customers/dialogs/customer_sync_dialog.h"
#include "features/customers/dialogs/parent_customers_dialog.h"
#include "features/customers/fake_customer_repositories.h"
#include "features/customers/screens/add_customer_screen.h"
#include "features/customers/screens/customer_kiosk.h"
#include "features/customers/screens/customers_screen.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace customers;

namespace {

// Shows each dialog, saves it as "<name>" and closes it.
class GrabbingDialogService : public ScriptedDialogService {
public:
    QString nextName;
    QCoro::Task<int> showDialog(QDialog *dialog) override
    {
        runUntilIdle();
        gallery::save(dialog, nextName);
        dialog->deleteLater();
        co_return int(QDialog::Rejected);
    }
};

QList<Customer> galleryCustomers()
{
    Customer agency = customerFixture(QStringLiteral("10010"), QStringLiteral("Brandt"),
                                      QStringLiteral("Brandt Versicherungsagentur GmbH"));
    agency.b2bCode = QStringLiteral("45127836");
    agency.mobile = QStringLiteral("0170 2288 114");
    Customer teacher = customerFixture(QStringLiteral("10012"), QStringLiteral("Hoffmann"));
    teacher.firstName = QStringLiteral("Lukas");
    teacher.telephone = QStringLiteral("030 4618 2210");
    teacher.parentCustomers = {agency};
    Customer plain = customerFixture(QStringLiteral("10014"), QStringLiteral("Wolff"));
    plain.email.clear();
    return {agency, teacher, plain};
}

} // namespace

namespace {

int customersGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        auto customers = std::make_shared<FakeCustomerFeatureRepository>();
        auto jobs = std::make_shared<FakeCustomerJobRepository>();
        customers->customers = galleryCustomers();
        auto dialogs = std::make_shared<GrabbingDialogService>();
        const CustomerServices services{.dialogs = dialogs};

        PageStack listStack;
        listStack.resize(1400, 700);
        CustomerBloc list(customers, jobs);
        auto *listPage = new CustomersScreen(list, services);
        listStack.setRoot(listPage);
        list.add(LoadCustomer{});
        gallery::save(&listStack, QStringLiteral("customer_list"));

        PageStack editorStack;
        editorStack.resize(1100, 1300);
        Customer edited = galleryCustomers().at(1);
        edited.b2bCode = QStringLiteral("12345678");
        jobs->total = 2;
        Job job;
        job.jobNumber = QStringLiteral("120001");
        job.serialNumber = QStringLiteral("356712110934521");
        jobs->jobs = {job, job};
        auto *bloc = new AddCustomerBloc(customers, jobs, edited);
        auto *editor = new AddCustomerScreen(*bloc, services, {});
        bloc->setParent(editor);
        editorStack.setRoot(editor);
        bloc->add(add_customer::ToggleCustomerJobHistory{});
        gallery::save(&editorStack, QStringLiteral("customer_editor"));
        if (auto *scroll = editor->findChild<QScrollArea *>(QStringLiteral("customerFormScroll")))
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        gallery::save(&editorStack, QStringLiteral("customer_editor_bottom"));

        PageStack newStack;
        newStack.resize(900, 1000);
        auto *newBloc = new AddCustomerBloc(customers, jobs);
        auto *newEditor = new AddCustomerScreen(*newBloc, services, {});
        newBloc->setParent(newEditor);
        newStack.setRoot(newEditor);
        gallery::save(&newStack, QStringLiteral("customer_new"));

        dialogs->nextName = QStringLiteral("b2b_dialog");
        QCoro::waitFor(showB2BRegistrationDialog(editor, *bloc, *dialogs, edited.email));
        dialogs->nextName = QStringLiteral("parents_dialog");
        bloc->add(add_customer::ToggleParentCustomer{galleryCustomers().at(2)});
        QCoro::waitFor(showParentCustomersDialog(editor, *bloc, *dialogs));
        customers->lexwareContact = edited;
        customers->lexwareContact->salutation = QStringLiteral("Herr");
        bloc->add(add_customer::GetLexofficeCustomer{QStringLiteral("1db63d7c")});
        runUntilIdle();
        dialogs->nextName = QStringLiteral("sync_dialog");
        QCoro::waitFor(showCustomerSyncDialog(editor, *bloc, *dialogs));

        PageStack kioskStack;
        kioskStack.resize(1200, 700);
        kioskStack.setRoot(buildSelfAddCustomerPage(services));
        gallery::save(&kioskStack, QStringLiteral("kiosk"));
        if (auto *back = kioskStack.findChild<QToolButton *>(QStringLiteral("kioskBackButton")))
            back->click();
        gallery::save(&kioskStack, QStringLiteral("kiosk_pin"));
        if (auto *cancel = kioskStack.findChild<QAbstractButton *>(QStringLiteral("pinCancelButton")))
            cancel->click();
        kioskStack.resize(640, 900);
        gallery::save(&kioskStack, QStringLiteral("kiosk_narrow"));

        PageStack kioskForm;
        kioskForm.resize(900, 900);
        auto *kioskBloc = new AddCustomerBloc(customers, jobs, std::nullopt, true, Language::english);
        auto *kioskEditor = new AddCustomerScreen(*kioskBloc, services, {});
        kioskBloc->setParent(kioskEditor);
        kioskForm.setRoot(kioskEditor);
        gallery::save(&kioskForm, QStringLiteral("kiosk_form_english"));
    });
}

} // namespace

MORVANTIS_GALLERY(customers, customersGallery)
