#include "features/kiosk/blocs/kiosk_bloc.h"

#include "core/utils/german_number.h"
#include "customer_repository/customer_repository.h"
#include "device_repository/device_repository.h"
#include "error_repository/error_repository.h"
#include "features/kiosk/blocs/kiosk_form.h"
#include "job_repository/job_repository.h"
#include "record_helpers/device_tags.h"
#include "signature_repository/signature_repository.h"

namespace kiosk {

using namespace kiosk;

namespace {

// The first price entry of `error` on `device`, none when the device has none for it.
std::optional<ErrorPrice> kioskPriceEntry(const std::optional<Device> &device, const Error &error)
{
    if (!device)
        return std::nullopt;
    for (const ErrorPrice &price : device->errorPrices) {
        if (price.error == error)
            return price;
    }
    return std::nullopt;
}

} // namespace

KioskBloc::KioskBloc(KioskRepositories repositories, bool external, int storeId, std::optional<QString> email,
                     std::optional<QString> code, QObject *parent)
    : Bloc(QStringLiteral("KioskBloc"),
           KioskState::initial(external, storeId, std::move(code), std::move(email), std::make_shared<KioskForm>()),
           parent)
    , m_repositories(std::move(repositories))
{
}

KioskBloc::~KioskBloc() = default;

void KioskBloc::add(const Init &)
{
    const bool alreadyRouted = state().routed;
    update({.routed = true});
    if (alreadyRouted)
        return;
    if (state().b2bEmail && state().b2bCode)
        add(MatchB2BCustomer{*state().b2bEmail, *state().b2bCode, true});
}

void KioskBloc::add(const ResetB2B &)
{
    update({.b2bEmail = cleared, .b2bCode = cleared});
}

void KioskBloc::add(const MatchRegularCustomer &) {}
void KioskBloc::add(const LoadDevices &) {}

void KioskBloc::add(const MatchB2BCustomer &event)
{
    run(onMatchB2BCustomer(event), QStringLiteral("MatchB2BCustomer"));
}

QCoro::Task<void> KioskBloc::onMatchB2BCustomer(MatchB2BCustomer event)
{
    update({.loading = true});
    try {
        const int storeId = state().storeId;
        const QString email = event.email;
        const QString code = event.code;
        const Customer customer = co_await guard(m_repositories.customers->getPublicB2bCustomer(storeId, email, code));
        KioskForm &f = form();
        f.firstNameController->setText(customer.firstName);
        f.lastNameController->setText(customer.lastName);
        f.streetController->setText(customer.street);
        f.cityController->setText(customer.city);
        f.plzController->setText(customer.plz);
        f.emailController->setText(customer.email);
        f.telephoneController->setText(customer.telephone);
        KioskChanges changes{.customer = customer, .b2bEmail = email, .b2bCode = code, .loading = false};
        if (event.route)
            changes.status = KioskStatus::route;
        update(changes);
        add(LoadGroups{});
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Kunden Matching "), error);
        update({.loading = false, .error = true, .message = std::optional<QString>(text)});
    }
}

void KioskBloc::add(const LastStep &)
{
    const KioskState &current = state();
    if (current.status == KioskStatus::summary && current.b2bCode) {
        update({.status = KioskStatus::enterDetails});
        return;
    }
    if (current.status == KioskStatus::selectGroup)
        return;
    // The error and route signals sit after the flow; stepping back from them lands on the last step
    // that has a page.
    if (current.status == KioskStatus::error || current.status == KioskStatus::route) {
        update({.status = KioskStatus::selectGroup});
        return;
    }
    auto target = static_cast<KioskStatus>(static_cast<int>(current.status) - 1);
    KioskChanges changes;
    if (current.status == KioskStatus::selectModell ||
        (current.status == KioskStatus::selectTag && !current.tags.isEmpty())) {
        if (current.status == KioskStatus::selectModell && current.tags.isEmpty())
            target = KioskStatus::selectManufacturer;
        if (!current.tags.isEmpty()) {
            target = KioskStatus::selectTag;
            QStringList shortened = current.tags;
            shortened.removeLast();
            changes.tags = shortened;
            changes.validTags = validateTags(current.devices, current.group.value_or(QString()),
                                             current.manufacturer.value_or(QString()), shortened);
        }
    }
    changes.status = target;
    update(changes);
}

void KioskBloc::add(const NextStep &)
{
    const KioskState &current = state();
    switch (current.status) {
    case KioskStatus::selectGroup:
        if (current.group)
            add(ChangeGroup{*current.group});
        return;
    case KioskStatus::selectManufacturer:
        if (current.manufacturer)
            add(ChangeManufacturer{*current.manufacturer});
        return;
    case KioskStatus::selectModell:
        if (current.device)
            add(ChangeDevice{*current.device});
        return;
    case KioskStatus::selectErrors:
        sumReleaseAmount();
        update({.status = KioskStatus::enterDetails});
        return;
    case KioskStatus::enterDetails:
        update({.status = current.b2bCode ? KioskStatus::summary : KioskStatus::enterCustomerData});
        return;
    case KioskStatus::enterCustomerData:
        run(onMatchEnteredCustomer(), QStringLiteral("NextStep"));
        return;
    default:
        return;
    }
}

void KioskBloc::sumReleaseAmount()
{
    const KioskState &current = state();
    double sum = 0;
    for (const Error &error : current.selectedErrors) {
        const std::optional<ErrorPrice> entry = kioskPriceEntry(current.device, error);
        if (!entry)
            continue;
        const std::optional<double> price = current.b2bCode ? entry->priceB2b : entry->priceB2c;
        if (price && *price != 0)
            sum += *price;
    }
    TextController *field = form().kvaFromController;
    if (sum != 0 || field->text().isEmpty())
        field->setText(formatDecimal(sum));
}

QCoro::Task<void> KioskBloc::onMatchEnteredCustomer()
{
    update({.loading = true});
    try {
        KioskForm &f = form();
        Customer entered;
        entered.salutation = f.salutationController->text();
        entered.firstName = f.firstNameController->text();
        entered.lastName = f.lastNameController->text();
        entered.street = f.streetController->text();
        entered.plz = f.plzController->text();
        entered.city = f.cityController->text();
        entered.email = f.emailController->text();
        entered.telephone = f.telephoneController->text();
        const std::optional<Customer> match = co_await guard(m_repositories.customers->matchCustomer(entered));
        if (match) {
            f.salutationController->setText(match->salutation);
            f.firstNameController->setText(match->firstName);
            f.lastNameController->setText(match->lastName);
            f.streetController->setText(match->street);
            f.plzController->setText(match->plz);
            f.cityController->setText(match->city);
            f.emailController->setText(match->email);
            f.telephoneController->setText(match->telephone);
        }
        update({.status = KioskStatus::summary,
                .customer = match ? OptionalChange<Customer>(*match) : OptionalChange<Customer>(cleared),
                .loading = false});
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Kundenmatching "), error);
        update({.loading = false});
    }
}

void KioskBloc::add(const JumpStep &event)
{
    if (static_cast<int>(event.target) < static_cast<int>(state().status))
        update({.status = event.target});
}

void KioskBloc::add(const LoadGroups &)
{
    run(onLoadGroups(), QStringLiteral("LoadGroups"));
}

QCoro::Task<void> KioskBloc::onLoadGroups()
{
    update({.loading = true});
    try {
        const int storeId = state().storeId;
        const QStringList groups = co_await guard(m_repositories.devices->listPublicDeviceGroups(storeId));
        update({.status = KioskStatus::selectGroup,
                .groups = groups,
                .loading = false,
                .failedLoad = KioskFailedLoad::none});
    } catch (const std::exception &error) {
        failLoad(KioskFailedLoad::groups, QStringLiteral("Fehler beim Laden der Geräte im Kioskmode: "),
                 QStringLiteral("Fehler beim Laden der Geräte"), error);
    }
}

void KioskBloc::failLoad(KioskFailedLoad which, const QString &logSentence, const QString &shown,
                         const std::exception &error, KioskChanges changes)
{
    logError(logSentence, error);
    changes.status = KioskStatus::error;
    changes.loading = false;
    changes.message = std::optional<QString>(shown);
    changes.failedLoad = which;
    update(changes);
}

void KioskBloc::add(const LoadErrors &)
{
    run(onLoadErrors(), QStringLiteral("LoadErrors"));
}

QCoro::Task<void> KioskBloc::onLoadErrors()
{
    update({.loading = true});
    try {
        const int storeId = state().storeId;
        const QList<Error> errors = co_await guard(m_repositories.errors->getPublicErrors(storeId));
        const std::optional<Device> device = state().device;
        QList<Error> offered;
        for (const Error &error : errors) {
            const std::optional<ErrorPrice> entry = kioskPriceEntry(device, error);
            if (!entry || entry->enabled)
                offered << error;
        }
        update({.status = KioskStatus::selectErrors,
                .errors = errors,
                .validErrors = offered,
                .loading = false,
                .failedLoad = KioskFailedLoad::none});
    } catch (const std::exception &error) {
        failLoad(KioskFailedLoad::errors, QStringLiteral("Fehler beim Laden der Fehlermeldungen im Kioskmode: "),
                 QStringLiteral("Fehler beim Laden der Fehler"), error);
    }
}

void KioskBloc::add(const ChangeGroup &event)
{
    run(onChangeGroup(event.group), QStringLiteral("ChangeGroup"));
}

QCoro::Task<void> KioskBloc::onChangeGroup(QString group)
{
    update({.loading = true});
    try {
        const int storeId = state().storeId;
        const QList<Device> devices = co_await guard(m_repositories.devices->listPublicDevicesByGroup(storeId, group));
        QList<Manufacturer> manufacturers;
        for (const Device &device : devices) {
            if (!manufacturers.contains(device.manufacturer))
                manufacturers << device.manufacturer;
        }
        KioskChanges changes{.status = KioskStatus::selectManufacturer,
                             .manufacturers = manufacturers,
                             .validManufacturers = manufacturers,
                             .devices = devices,
                             .group = group,
                             .tags = QStringList(),
                             .loading = false,
                             .failedLoad = KioskFailedLoad::none};
        // A manufacturer, model or error of another group would be sent with a device it does not
        // belong to.
        if (state().group != group) {
            changes.manufacturer = cleared;
            changes.device = cleared;
            changes.selectedErrors = QList<Error>();
        }
        update(changes);
    } catch (const std::exception &error) {
        failLoad(KioskFailedLoad::devices, QStringLiteral("Fehler beim Laden der Geräte im Kioskmode: "),
                 QStringLiteral("Fehler beim Laden der Geräte"), error, {.group = group});
    }
}

void KioskBloc::add(const ChangeManufacturer &event)
{
    const KioskState &current = state();
    const QString group = current.group.value_or(QString());
    QList<Device> valid;
    for (const Device &device : current.devices) {
        if (device.group == group && device.manufacturer.name == event.manufacturer)
            valid << device;
    }
    const QStringList tags = validateTags(current.devices, group, event.manufacturer, {});
    KioskChanges changes{.status = tags.isEmpty() ? KioskStatus::selectModell : KioskStatus::selectTag,
                         .validDevices = valid,
                         .validTags = tags,
                         .manufacturer = event.manufacturer,
                         .tags = QStringList()};
    if (current.manufacturer != event.manufacturer) {
        changes.device = cleared;
        changes.selectedErrors = QList<Error>();
    }
    update(changes);
}

void KioskBloc::add(const ChangeTag &event)
{
    const KioskState &current = state();
    QStringList tags = current.tags;
    if (!tags.contains(event.tag))
        tags << event.tag;
    const QString group = current.group.value_or(QString());
    const QString manufacturer = current.manufacturer.value_or(QString());
    const QStringList nextTags = validateTags(current.devices, group, manufacturer, tags);
    update({.status = nextTags.isEmpty() ? KioskStatus::selectModell : KioskStatus::selectTag,
            .validDevices = validateDevicesByTags(current.devices, group, manufacturer, tags),
            .validTags = nextTags,
            .tags = tags});
}

void KioskBloc::add(const ChangeDevice &event)
{
    update({.status = KioskStatus::selectErrors, .device = event.device, .selectedErrors = QList<Error>()});
    add(LoadErrors{});
}

void KioskBloc::add(const SelectError &event)
{
    QList<Error> selected = state().selectedErrors;
    if (!selected.removeOne(event.error))
        selected << event.error;
    update({.status = KioskStatus::selectErrors, .selectedErrors = selected});
}

void KioskBloc::add(const EnteredCode &event)
{
    update({.password = event.code});
}

void KioskBloc::add(const CreateKioskJob &event)
{
    run(onCreateKioskJob(event), QStringLiteral("CreateKioskJob"));
}

QCoro::Task<void> KioskBloc::onCreateKioskJob(CreateKioskJob event)
{
    update({.loading = true});
    try {
        const KioskState current = state();
        KioskForm &f = form();
        Customer customer;
        if (current.customer) {
            customer = *current.customer;
        } else {
            customer.customerNumber = QString();
            customer.salutation = f.salutationController->text();
            customer.firstName = f.firstNameController->text();
            customer.lastName = f.lastNameController->text();
            customer.street = f.streetController->text();
            customer.plz = f.plzController->text();
            customer.city = f.cityController->text();
            customer.email = f.emailController->text();
            customer.telephone = f.telephoneController->text();
            customer.category = QStringLiteral("person");
        }
        JobData data;
        data.customer = customer;
        Status placeholder;
        data.status = placeholder;
        data.device = current.device;
        data.errors = current.selectedErrors;
        data.errorNotes = f.errorNotesController->text();
        data.serialNumber = f.serialNumberController->text();
        // The confirmed code: a code dialog left without saving empties the input, never the code
        // the customer confirmed before.
        data.code = current.password;
        data.additions = f.additionsController->text();
        data.reference = f.referenceController->text();
        data.notes = f.notesController->text();
        data.kvaFrom = kioskReleaseAmount(f.kvaFromController->text());
        data.billingStatus = 0;
        if (!current.external)
            data.branchNumber = event.branchNumber;
        if (m_repositories.signatures && !current.external && !event.signature.isEmpty()) {
            const QByteArray picture = event.signature;
            data.signatureCreated = co_await guard(m_repositories.signatures->uploadSignatureImage(picture));
        }
        const Job job(data);
        const int storeId = current.storeId;
        const QString number = co_await guard(m_repositories.jobs->createPublicJob(storeId, job));
        update({.status = KioskStatus::submitted, .jobNumber = number, .customer = customer, .loading = false});
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Anlegen im Kiosk: "), error);
        update({.loading = false,
                .error = true,
                .message = std::optional<QString>(QStringLiteral("Fehler beim Übermitteln des Auftrags (") + text +
                                                  QStringLiteral(")"))});
    }
}

void KioskBloc::add(const ResetKiosk &)
{
    form().clear();
    update({.status = KioskStatus::selectGroup,
            .jobNumber = cleared,
            .customer = cleared,
            .group = cleared,
            .manufacturer = cleared,
            .device = cleared,
            .selectedErrors = QList<Error>(),
            .password = QString()});
}

void KioskBloc::add(const RetryKioskLoad &)
{
    switch (state().failedLoad) {
    case KioskFailedLoad::devices:
        if (state().group) {
            add(ChangeGroup{*state().group});
            return;
        }
        add(LoadGroups{});
        return;
    case KioskFailedLoad::errors:
        add(LoadErrors{});
        return;
    case KioskFailedLoad::groups:
    case KioskFailedLoad::none:
        add(LoadGroups{});
        return;
    }
}

} // namespace kiosk
