#pragma once

// A small public catalogue for the kiosk: phones with two tag levels (series, then size) and one
// without tags, a tablet group, priced faults and a business customer.

#include <memory>

#include "features/kiosk/blocs/kiosk_bloc.h"
#include "support/fakes/fake_catalogue_repositories.h"
#include "support/fakes/fake_job_repository.h"
#include "support/fakes/fake_record_repositories.h"
#include "support/fakes/fake_signature_repository.h"

namespace kiosk_fixture {

inline Error repair(int index, const char *name)
{
    Error error;
    error.errorIndex = index;
    error.name = QString::fromUtf8(name);
    return error;
}

inline const Error display = repair(1, "Displaybruch");
inline const Error battery = repair(2, "Akku schwach");
inline const Error socket = repair(3, "Ladebuchse defekt");
inline const Error water = repair(4, "Wasserschaden");

inline ErrorPrice price(const Error &error, std::optional<double> gross, std::optional<double> net, bool enabled = true)
{
    ErrorPrice entry;
    entry.error = error;
    entry.priceB2c = gross;
    entry.priceB2b = net;
    entry.enabled = enabled;
    return entry;
}

inline Device device(const char *group, const char *maker, const char *model, QStringList tags)
{
    Device d;
    d.group = QString::fromUtf8(group);
    d.manufacturer.name = QString::fromUtf8(maker);
    d.model = QString::fromUtf8(model);
    d.tags = tags;
    d.deviceId = d.model;
    return d;
}

inline QList<Device> catalogue()
{
    Device pro = device("Smartphone", "Apple", "iPhone 15 Pro", {QStringLiteral("iPhone 15"), QStringLiteral("Pro")});
    pro.errorPrices = {price(display, 49.90, 41.93), price(battery, 80.0, 67.23), price(socket, 0.0, 0.0),
                       price(water, 99.0, 83.19, false)};
    Device base = device("Smartphone", "Apple", "iPhone 15", {QStringLiteral("iPhone 15")});
    Device older = device("Smartphone", "Apple", "iPhone 13", {QStringLiteral("iPhone 13"), QStringLiteral("Mini")});
    Device galaxy = device("Smartphone", "Samsung", "Galaxy S21", {});
    galaxy.errorPrices = {price(display, 229.0, 192.44)};
    Device ipad = device("Tablet", "Apple", "iPad Air", {});
    return {pro, base, older, galaxy, ipad};
}

inline Customer businessCustomer()
{
    Customer c;
    c.customerNumber = QStringLiteral("10010");
    c.firstName = QStringLiteral("Tobias");
    c.lastName = QStringLiteral("Brandt");
    c.street = QStringLiteral("Friedrichstraße 120");
    c.plz = QStringLiteral("10117");
    c.city = QStringLiteral("Berlin");
    c.email = QStringLiteral("t.brandt@brandt-versicherung.de");
    c.telephone = QStringLiteral("030 2091 3300");
    c.b2bCode = QStringLiteral("45127836");
    return c;
}

struct Repositories {
    std::shared_ptr<FakeCustomerRepository> customers = std::make_shared<FakeCustomerRepository>();
    std::shared_ptr<FakeDeviceRepository> devices = std::make_shared<FakeDeviceRepository>();
    std::shared_ptr<FakeErrorRepository> errors = std::make_shared<FakeErrorRepository>();
    std::shared_ptr<FakeJobRepository> jobs = std::make_shared<FakeJobRepository>();
    std::shared_ptr<FakeSignatureRepository> signatures = std::make_shared<FakeSignatureRepository>();

    Repositories()
    {
        devices->publicGroups = {QStringLiteral("Smartphone"), QStringLiteral("Tablet")};
        devices->publicDevices = catalogue();
        errors->errors = {display, battery, socket, water};
        customers->customers = {businessCustomer()};
    }

    kiosk::KioskRepositories forKiosk(bool external) const
    {
        return {customers, devices, errors, jobs, external ? nullptr : signatures};
    }
};

} // namespace kiosk_fixture
