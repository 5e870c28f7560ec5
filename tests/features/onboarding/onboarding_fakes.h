#pragma once

#include "../store/fake_shop_repository.h"
#include "features/onboarding/blocs/onboarding_catalogue.h"

// A shop repository that records the records it is asked to save.
class SavingShopRepository : public FakeShopRepository {
public:
    QList<Shop> saved;

    QCoro::Task<Shop> updateShopData(Shop shop, bool saveNumberCircle) override
    {
        const QString call =
            QStringLiteral("updateShopData") + (saveNumberCircle ? QStringLiteral(" circles") : QString());
        co_await script.step(call);
        saved << shop;
        co_return shop;
    }
};

// A catalogue with scripted categories; counts the loads and records the imports.
class ScriptedCatalogue : public onboarding::OnboardingCatalogue {
public:
    CallScript script;
    QList<onboarding::DeviceCategory> devices;
    QList<onboarding::ErrorCategory> errors;

    QCoro::Task<QList<onboarding::DeviceCategory>> deviceCategories() override
    {
        co_await script.step(QStringLiteral("deviceCategories"));
        co_return QList<onboarding::DeviceCategory>(devices);
    }
    QCoro::Task<QList<onboarding::ErrorCategory>> errorCategories() override
    {
        co_await script.step(QStringLiteral("errorCategories"));
        co_return QList<onboarding::ErrorCategory>(errors);
    }
    QCoro::Task<void> importDevices(onboarding::DeviceCategory category) override
    {
        const QString call = QStringLiteral("importDevices ") + category.name;
        co_await script.step(call);
    }
    QCoro::Task<void> importErrors(onboarding::ErrorCategory category) override
    {
        const QString call = QStringLiteral("importErrors ") + category.name;
        co_await script.step(call);
    }
};

// A new shop as the backend hands it out before the wizard: a few fields set, the flag raised.
inline Shop newShop()
{
    Shop shop;
    shop.shopNumber = 1004;
    shop.name = QStringLiteral("Mein Shop");
    shop.street = QStringLiteral("Hauptstraße 1");
    shop.plz = QStringLiteral("50667");
    shop.city = QStringLiteral("Köln");
    shop.email = QStringLiteral("info@example.de");
    shop.telephoneNumber = QStringLiteral("0221 123");
    shop.primaryColor = 0xff1e88e5;
    shop.secondaryColor = 0xffff9800;
    shop.vatNumber = QStringLiteral("DE123456789");
    shop.kvaCost = 19.5;
    shop.invoiceText = QStringLiteral("Vielen Dank, {vorname}!");
    ShopDetails details;
    details.shopNumber = 1004;
    details.firstTime = true;
    details.kioskPin = 4711;
    details.reducedColor = true;
    shop.shopDetails = details;
    return shop;
}
