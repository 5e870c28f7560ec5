#pragma once

// The holders the dashboard reads, built on in-memory repositories: a shop state whose statistics
// are the given document, a signed-in user, and a home state.

#include <memory>

#include <QTest>

#include "../authentication/fake_user_repository.h"
#include "../store/fake_shop_repository.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/dashboard/blocs/dashboard_bloc.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_lookups.h"
#include "statistics_repository/statistics_repository.h"
#include "support/no_home_lookups.h"
#include "support/run_until_idle.h"

class DocumentStatisticsRepository : public StatisticsRepository {
public:
    StatisticDocument document;
    QList<std::optional<int>> askedYears;
    QList<int> failingYears; // asking for one of them fails as a lost connection does

    QCoro::Task<StatisticDocument> loadStatisticDocument(std::optional<int> year) override
    {
        askedYears << year;
        if (year && failingYears.contains(*year))
            throw NetworkError("Connection refused");
        co_return StatisticDocument(document);
    }
};

struct DashboardFixture {
    std::shared_ptr<DocumentStatisticsRepository> statistics = std::make_shared<DocumentStatisticsRepository>();
    std::shared_ptr<FakeShopRepository> shops = std::make_shared<FakeShopRepository>();
    std::shared_ptr<FakeUserRepository> users = std::make_shared<FakeUserRepository>();
    std::unique_ptr<store::StoreBloc> store;
    std::unique_ptr<authentication::MyUserBloc> myUser;
    std::unique_ptr<home::HomeBloc> home;
    std::unique_ptr<dashboard::DashboardBloc> dashboard;

    DashboardFixture()
    {
        shops->currentStore.shopNumber = 1004;
        shops->currentStore.name = QStringLiteral("Handy-Klinik Am Markt");
        shops->currentStore.shopDetails = ShopDetails{};
        users->currentUser.email = QStringLiteral("lena@example.de");
        users->currentUser.firstName = QStringLiteral("Lena");
        users->currentUser.lastName = QStringLiteral("Vogt");
        users->currentUser.admin = true;
        store = std::make_unique<store::StoreBloc>(statistics, shops, users);
        myUser = std::make_unique<authentication::MyUserBloc>(users);
        home =
            std::make_unique<home::HomeBloc>(std::make_shared<NoHomeLookups>(), std::make_shared<RememberedVersion>());
        dashboard = std::make_unique<dashboard::DashboardBloc>();
    }

    // Requests still running inside the fake repositories finish before the repositories go, so
    // that no coroutine resumes into a deleted fake.
    ~DashboardFixture()
    {
        for (BlocBase *bloc : {static_cast<BlocBase *>(store.get()), static_cast<BlocBase *>(myUser.get()),
                               static_cast<BlocBase *>(home.get()), static_cast<BlocBase *>(dashboard.get())})
            bloc->close();
        runUntilIdle();
    }

    // Loads user, shop and (unless `withDocument` is false) the statistics; true when all arrived.
    bool load(bool withDocument = true)
    {
        myUser->add(authentication::GetMyUser{});
        store->add(store::GetStore{});
        if (withDocument)
            store->add(store::LoadStoreStatistics{});
        return QTest::qWaitFor([&] {
            return myUser->state().user && store->state().store &&
                   store->state().status == store::StoreStatus::success &&
                   (!withDocument || store->state().statisticDocument);
        });
    }
};

inline User worker(const QString &first, const QString &last, const QString &email)
{
    User user;
    user.firstName = first;
    user.lastName = last;
    user.email = email;
    return user;
}

// A plausible year of a small shop.
inline StatisticDocument demoDocument()
{
    StatisticDocument document;
    document.userStats = {{worker(QStringLiteral("Jonas"), QStringLiteral("Keller"), QStringLiteral("j@x.de")), 214},
                          {worker(QStringLiteral("Lena"), QStringLiteral("Vogt"), QStringLiteral("l@x.de")), 187},
                          {worker(QStringLiteral("Mehmet"), QStringLiteral("Aydin"), QStringLiteral("m@x.de")), 96}};
    const int customers[] = {18, 22, 31, 27, 35, 29, 41, 38, 33, 45, 52, 57};
    const int jobs[] = {64, 71, 88, 79, 95, 102, 118, 97, 110, 125, 139, 150};
    const int done[] = {58, 69, 80, 77, 90, 96, 109, 95, 104, 117, 131, 122};
    for (int month = 1; month <= 12; ++month) {
        document.monthlyCustomerCounts << MonthlyCustomerCount{{month, double(customers[month - 1])}};
        document.monthlyJobCounts << MonthlyJobCount{{month, double(jobs[month - 1])}};
        document.monthlyRealizedCounts << MonthlyRealizedJobCount{{month, double(done[month - 1])}};
    }
    document.mostCommonManufacturers = {{QStringLiteral("Apple"), 412}, {QStringLiteral("Samsung"), 288}};
    document.mostCommonErrors = {{QStringLiteral("Displaybruch"), 391}};
    document.mostCommonZips = {{QStringLiteral("50667"), 129}};
    return document;
}
