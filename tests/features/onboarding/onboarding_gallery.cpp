// Renders every page of the onboarding wizard offscreen into PNG files: onboarding_gallery <folder>.

#include <QApplication>
#include <QDir>
#include <QTest>

#include "../authentication/fake_user_repository.h"
#include "../store/fake_statistics_repository.h"
#include "components/custom_text_field.h"
#include "components/theme.h"
#include "features/onboarding/blocs/onboarding_bloc.h"
#include "features/onboarding/screens/onboarding.h"
#include "features/store/blocs/store_bloc.h"
#include "onboarding_fakes.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace onboarding;
using namespace store;

namespace {

int onboardingGallery(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    Theme::instance().applyTo(&app);
    Theme::instance().setShopColors(QColor(0x1e, 0x88, 0xe5), QColor(0xff, 0x98, 0x00));

    auto shops = std::make_shared<SavingShopRepository>();
    StoreBloc store(std::make_shared<FakeStatisticsRepository>(), shops, std::make_shared<FakeUserRepository>());
    OnboardingBloc bloc(shops, newShop());
    ScriptedDialogService dialogs;
    Onboarding page(bloc, store, dialogs);
    page.resize(1280, 860);
    page.show();

    const struct {
        OnboardingStatus status;
        const char *file;
    } pages[] = {{OnboardingStatus::welcome, "onboarding_1_welcome.png"},
                 {OnboardingStatus::generalLayout, "onboarding_2_layout.png"},
                 {OnboardingStatus::store, "onboarding_3_store.png"},
                 {OnboardingStatus::moreSettings, "onboarding_4_settings.png"},
                 {OnboardingStatus::selectDevicesToLoad, "onboarding_5_devices.png"},
                 {OnboardingStatus::selectErrorsToLoad, "onboarding_6_errors.png"},
                 {OnboardingStatus::finished, "onboarding_8_finished.png"}};
    for (const auto &shown : pages) {
        bloc.add(MoveToScreen{.target = shown.status});
        runUntilIdle();
        if (shown.status == OnboardingStatus::store) {
            auto *name = page.findChild<CustomTextField *>(QStringLiteral("shopNameField"));
            name->setText(QString());
            name->validate();
        }
        page.grab().save(folder + u'/' + QString::fromLatin1(shown.file));
    }
    return 0;
}

} // namespace

MORVANTIS_GALLERY(onboarding, onboardingGallery)
