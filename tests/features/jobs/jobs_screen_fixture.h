/*
 * Puts together a jobs screen with the state holders it reads, all fed by in-memory repositories,
 * and supplies a page of deliberately mixed jobs. prepareShop fills the shop and user
 * repositories, build then loads the store and the user from them and creates the screen last, and
 * tearDown takes everything down in the opposite order. The repositories are shared pointers, so a
 * test can go on changing or reading them while the screen runs on the same objects.
 */
#pragma once

// The jobs page on in-memory repositories, with the shop, the signed-in user and the home holder it
// reads; shared by the screen tests and the offscreen grabs.

#include <QTest>

#include "features/authentication/blocs/my_user_bloc.h"
#include "features/authentication/fake_user_repository.h"
#include "features/jobs/screens/jobs_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "features/store/fake_shop_repository.h"
#include "features/store/fake_statistics_repository.h"
#include "job_list_fakes.h"
#include "job_list_fixtures.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_lookups.h"
#include "support/no_home_lookups.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"

struct JobsScreenFixture {
    std::shared_ptr<JobListFakeJobRepository> jobs = std::make_shared<JobListFakeJobRepository>();
    std::shared_ptr<JobListFakeBranchRepository> branches = std::make_shared<JobListFakeBranchRepository>();
    std::shared_ptr<JobListFakeStatusRepository> statuses = std::make_shared<JobListFakeStatusRepository>();
    std::shared_ptr<JobListFakeDeviceRepository> devices = std::make_shared<JobListFakeDeviceRepository>();
    std::shared_ptr<JobListFakeErrorRepository> errors = std::make_shared<JobListFakeErrorRepository>();
    std::shared_ptr<FakeShopRepository> shops = std::make_shared<FakeShopRepository>();
    std::shared_ptr<FakeUserRepository> users = std::make_shared<FakeUserRepository>();
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    // Declared in the order of dependence: the screen uses the four holders above it, so
    // destruction in reverse order removes it first, even when tearDown was not called.
    std::unique_ptr<store::StoreBloc> store;
    std::unique_ptr<authentication::MyUserBloc> myUser;
    std::unique_ptr<home::HomeBloc> home;
    std::unique_ptr<jobs::JobBloc> bloc;
    std::unique_ptr<jobs::JobsScreen> screen;

    // A shop with billing states and storage places shown and due jobs coloured.
    void prepareShop(bool useBillingStatus = true)
    {
        Shop shop;
        shop.shopNumber = 1001;
        shop.name = QStringLiteral("Handyklinik Mitte");
        ShopDetails details;
        details.shopNumber = 1001;
        details.showRepeatTime = true;
        details.useBillingStatus = useBillingStatus;
        details.useStoragePlaces = true;
        shop.shopDetails = details;
        shop.taxRates = {Tax{19, QStringLiteral("t19")}};
        shops->currentStore = shop;
        User user;
        user.email = QStringLiteral("werkstatt@example.de");
        user.firstName = QStringLiteral("Jonas");
        user.lastName = QStringLiteral("Brandt");
        user.branchNumber = 1;
        users->currentUser = user;
    }

    // `narrow`: the window is narrow, and the list shows cards.
    void build(bool narrow = false)
    {
        store = std::make_unique<store::StoreBloc>(std::make_shared<FakeStatisticsRepository>(), shops, users);
        store->add(store::GetStore{});
        // Runs the event loop until the store is there. On a timeout the macro returns from build,
        // and the members created further down stay null.
        QTRY_VERIFY(store->state().store.has_value());
        store->add(store::SetMobileMode{narrow});
        myUser = std::make_unique<authentication::MyUserBloc>(users);
        myUser->add(authentication::GetMyUser{});
        QTRY_VERIFY(myUser->state().user.has_value());
        home =
            std::make_unique<home::HomeBloc>(std::make_shared<NoHomeLookups>(), std::make_shared<RememberedVersion>());
        // The callback completes at once, so nothing that awaits it is held up.
        bloc = std::make_unique<jobs::JobBloc>(
            jobs::JobListRepositories{
                .branches = branches, .devices = devices, .errors = errors, .jobs = jobs, .statuses = statuses},
            []() -> QCoro::Task<void> { co_return; });
        // The screen receives a reference to the bloc and plain pointers to the other holders, so
        // all of them have to outlive it.
        screen = std::make_unique<jobs::JobsScreen>(
            *bloc, jobs::JobsScreenContext{home.get(), store.get(), myUser.get(), dialogs});
        screen->resize(narrow ? 420 : 1280, 760);
    }

    void tearDown()
    {
        // The screen goes first because it refers to the bloc. The bloc is then closed and the
        // event loop drained, so that work still under way ends before the holders are destroyed.
        // The null check covers a build that stopped early.
        screen.reset();
        if (bloc)
            bloc->close();
        runUntilIdle();
        bloc.reset();
        home.reset();
        myUser.reset();
        store.reset();
    }
};

namespace jobListFixtures {

// A page of varied jobs: two branches (one unknown), workers, billing states, due and coloured statuses.
inline QList<Job> samplePage()
{
    using namespace Qt::StringLiterals;
    const Customer parent = customer(u"20001"_s, {}, u"Frank"_s, u"Albers"_s);
    QList<Job> page;
    const QList<Status> statuses{
        status(0, u"Angenommen"_s, StatusType::defaultStatus, 0xFF1E88E5u, 3),
        status(2, u"KVA angenommen"_s, StatusType::kvaAccepted, std::nullopt, 9),
        status(3, u"In Reparatur"_s, StatusType::inRepair, 0u, 9),
        status(7, u"Entsorgen"_s, StatusType::kvaDeclinedTrash, std::nullopt, 9),
    };
    const QStringList models{u"iPhone 13"_s, u"Galaxy S21"_s, u"iPad Air (5. Generation)"_s};
    // The remainders of i spread the cases. For i = 4 the job is 120005: customer 10002 with a
    // parent, the second model, status "Angenommen", branch 9 and billing state 1. Its status is 4
    // days old against a repeatTime of 3, the one job in the page whose age exceeds that number.
    for (int i = 0; i < 8; ++i) {
        Job job = jobListFixtures::job(QString::number(120001 + i),
                                       customer(QString::number(10001 + i % 3),
                                                i % 3 == 1 ? QList<Customer>{parent} : QList<Customer>{},
                                                i % 2 ? u"Sabine"_s : u"Jürgen"_s, i % 2 ? u"Koch"_s : u"Müller"_s));
        // Job 120007 has no customer and job 120006 no device, so the list also meets rows with
        // these parts absent.
        if (i == 6)
            job.customer.reset();
        Device device;
        device.model = models.at(i % models.size());
        device.group = u"Smartphone"_s;
        if (i != 5)
            job.device = device;
        job.status = statuses.at(i % statuses.size());
        job.statusUpdatedAt = QDateTime::currentDateTime().addDays(-(i % 5));
        job.branchNumber = i == 4 ? 9 : (i % 3 == 0 ? 2 : 1);
        job.billingStatus = i % 3;
        if (i % 2 == 0) {
            User worker;
            worker.firstName = u"Jonas"_s;
            worker.lastName = u"Brandt"_s;
            job.user = worker;
        }
        if (i == 2) {
            Process process;
            process.name = u"Express"_s;
            process.important = true;
            job.process = process;
        }
        StoragePlace place;
        place.name = u"Fach "_s + QString::number(i + 1);
        job.storage = place;
        page << job;
    }
    return page;
}

} // namespace jobListFixtures
