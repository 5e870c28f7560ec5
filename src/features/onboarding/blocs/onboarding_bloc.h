#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "core/bloc/bloc_base.h"
#include "core/bloc/single_run.h"
#include "features/onboarding/blocs/onboarding_events.h"
#include "features/onboarding/blocs/onboarding_state.h"

class ShopRepository;

namespace onboarding {

class OnboardingCatalogue;

// The first-start wizard of a new shop: its page, the shop form's texts and colours, the catalogue
// pages and the final save, which clears the shop's first-start flag.
//
// The save is confirmed before the wizard closes: a failed save shows its error and keeps every
// entry, so that "Fertig" can be pressed again; a second "Fertig" while one save runs is ignored.
class OnboardingBloc : public Bloc<OnboardingState> {
    Q_OBJECT

public:
    OnboardingBloc(std::shared_ptr<ShopRepository> shopRepository, Shop shop,
                   std::shared_ptr<OnboardingCatalogue> catalogue = {}, QObject *parent = nullptr);

    static OnboardingState inital(const Shop &shop, const OnboardingInputs &inputs);

    void add(const MoveToScreen &event);
    void add(const ChangeColor &event);
    void add(const SelectDeviceCategory &event);
    void add(const SelectErrorCategory &event);
    void add(const UploadSelectedDatabases &event);
    void add(const FinishedOnboarding &event);

    // The shop record the save sends, from `base` and the form.
    Shop recordToSave(const Shop &base) const;

private:
    QCoro::Task<void> onMoveToScreen(MoveToScreen event);
    QCoro::Task<void> onUploadSelectedDatabases();
    QCoro::Task<void> onFinishedOnboarding(FinishedOnboarding event);

    std::shared_ptr<ShopRepository> m_shopRepository;
    std::shared_ptr<OnboardingCatalogue> m_catalogue;
    Shop m_shop;
    SingleRun m_saves;
};

} // namespace onboarding
