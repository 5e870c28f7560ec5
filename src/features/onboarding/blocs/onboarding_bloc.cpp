#include "features/onboarding/blocs/onboarding_bloc.h"

#include "core/bloc/text_controller.h"
#include "features/onboarding/blocs/onboarding_catalogue.h"
#include "shop_repository/shop_repository.h"

namespace onboarding {

namespace {

OnboardingInputs makeInputs(const Shop &shop, QObject *owner)
{
    return {new TextController(shop.name, owner),
            new TextController(shop.street, owner),
            new TextController(shop.plz, owner),
            new TextController(shop.city, owner),
            new TextController(shop.email, owner),
            new TextController(shop.telephoneNumber, owner),
            new TextController(shop.url.value_or(QString()), owner)};
}

template <typename Category> QList<Category> toggled(QList<Category> selected, const Category &category)
{
    if (!selected.removeOne(category))
        selected.append(category);
    return selected;
}

} // namespace

OnboardingBloc::OnboardingBloc(std::shared_ptr<ShopRepository> shopRepository, Shop shop,
                               std::shared_ptr<OnboardingCatalogue> catalogue, QObject *parent)
    : Bloc<OnboardingState>(QStringLiteral("OnboardingBloc"), OnboardingState{}, parent)
    , m_shopRepository(std::move(shopRepository))
    , m_catalogue(catalogue ? std::move(catalogue) : std::make_shared<EmptyOnboardingCatalogue>())
    , m_shop(std::move(shop))
{
    emitState(inital(m_shop, makeInputs(m_shop, this)));
}

OnboardingState OnboardingBloc::inital(const Shop &shop, const OnboardingInputs &inputs)
{
    OnboardingState state;
    state.primaryColor = shop.primaryColor;
    state.secondaryColor = shop.secondaryColor;
    state.inputs = inputs;
    return state;
}

void OnboardingBloc::add(const MoveToScreen &event)
{
    run(onMoveToScreen(event), QStringLiteral("MoveToScreen"));
}

void OnboardingBloc::add(const ChangeColor &event)
{
    emitState(state().copyWith({.primaryColor = event.primaryColor, .secondaryColor = event.secondaryColor}));
}

void OnboardingBloc::add(const SelectDeviceCategory &event)
{
    emitState(
        state().copyWith({.selectedDeviceCategories = toggled(state().selectedDeviceCategories, event.category)}));
}

void OnboardingBloc::add(const SelectErrorCategory &event)
{
    emitState(state().copyWith({.selectedErrorCategories = toggled(state().selectedErrorCategories, event.category)}));
}

void OnboardingBloc::add(const UploadSelectedDatabases &)
{
    run(onUploadSelectedDatabases(), QStringLiteral("UploadSelectedDatabases"));
}

void OnboardingBloc::add(const FinishedOnboarding &event)
{
    if (m_saves.isRunning())
        return;
    run(onFinishedOnboarding(event), QStringLiteral("FinishedOnboarding"));
}

QCoro::Task<void> OnboardingBloc::onMoveToScreen(MoveToScreen event)
{
    // A failure is reported once: moving on clears it.
    emitState(state().copyWith({.error = false, .message = std::optional<QString>{}}));
    if (event.target == OnboardingStatus::selectDevicesToLoad && !state().deviceCategories) {
        emitState(state().copyWith({.loading = true}));
        try {
            const QList<DeviceCategory> categories = co_await guard(m_catalogue->deviceCategories());
            emitState(state().copyWith({.deviceCategories = categories, .loading = false}));
        } catch (const std::exception &error) {
            const QString text = logError(QStringLiteral("Fehler beim Laden der Gerätedatenbanken "), error);
            emitState(state().copyWith(
                {.loading = false,
                 .error = true,
                 .message = QStringLiteral("Fehler beim Laden der Gerätedatenbanken (") + text + u')'}));
        }
    }
    if (event.target == OnboardingStatus::selectErrorsToLoad && !state().errorCategories) {
        emitState(state().copyWith({.loading = true}));
        try {
            const QList<ErrorCategory> categories = co_await guard(m_catalogue->errorCategories());
            emitState(state().copyWith({.errorCategories = categories, .loading = false}));
        } catch (const std::exception &error) {
            const QString text = logError(QStringLiteral("Fehler beim Laden der Fehlerdatenbank "), error);
            emitState(
                state().copyWith({.loading = false,
                                  .error = true,
                                  .message = QStringLiteral("Fehler beim Laden der Fehlerdatenbank (") + text + u')'}));
        }
    }
    emitState(state().copyWith({.status = event.target}));
    // The import page shows before the import step moves the wizard on.
    if (event.target == OnboardingStatus::uploading)
        add(UploadSelectedDatabases{});
}

QCoro::Task<void> OnboardingBloc::onUploadSelectedDatabases()
{
    try {
        for (const DeviceCategory &category : QList<DeviceCategory>(state().selectedDeviceCategories))
            co_await guard(m_catalogue->importDevices(category));
        for (const ErrorCategory &category : QList<ErrorCategory>(state().selectedErrorCategories))
            co_await guard(m_catalogue->importErrors(category));
        emitState(state().copyWith({.status = OnboardingStatus::finished}));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Importieren der Datenbanken "), error);
        emitState(state().copyWith(
            {.error = true, .message = QStringLiteral("Fehler beim Importieren der Datenbanken (") + text + u')'}));
    }
}

Shop OnboardingBloc::recordToSave(const Shop &base) const
{
    const OnboardingInputs &inputs = state().inputs;
    ShopChanges changes;
    changes.name = inputs.name->text();
    changes.street = inputs.street->text();
    changes.plz = inputs.plz->text();
    changes.city = inputs.city->text();
    changes.telephoneNumber = inputs.telephoneNumber->text();
    changes.email = inputs.email->text();
    changes.url = inputs.url->text();
    changes.primaryColor = state().primaryColor;
    changes.secondaryColor = state().secondaryColor;
    if (base.shopDetails)
        changes.shopDetails = base.shopDetails->copyWith({.firstTime = false});
    return base.copyWith(changes);
}

QCoro::Task<void> OnboardingBloc::onFinishedOnboarding(FinishedOnboarding event)
{
    // Cleared on both ways out below, never by unwinding: a closed holder may be gone already.
    SingleRun::Run saving = m_saves.start();
    emitState(state().copyWith({.loading = true, .error = false, .message = std::optional<QString>{}}));
    try {
        const Shop base = event.latestShop ? *event.latestShop : m_shop;
        if (!base.shopDetails)
            throw std::runtime_error("Der Shop hat keine Detaileinstellungen.");
        const Shop record = recordToSave(base);
        co_await guard(m_shopRepository->updateShopData(record));
        saving.finish();
        emitState(state().copyWith({.status = OnboardingStatus::close, .loading = false}));
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(QStringLiteral("Fehler beim Quittieren des Onboardings "), error);
        emitState(state().copyWith(
            {.loading = false,
             .error = true,
             .message = QStringLiteral("Ihre Angaben konnten nicht gespeichert werden (") + text + u')'}));
    }
}

} // namespace onboarding
