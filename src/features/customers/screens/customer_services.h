#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "navigation/entry_points.h"
#include "navigation/session_holders.h"
#include "navigation/session_services.h"

class CustomerRepository;
class JobRepository;
class QWidget;

namespace customers {

// What the customer pages are built with: the session's services unchanged.
using CustomerServices = SessionServices;

// A customer repository on the shared client; with `withLexware` it carries the shop's Lexware Office
// connection, when there is one. The invoice pages build theirs here too.
std::shared_ptr<CustomerRepository> makeCustomerRepository(const SessionServices &services, bool withLexware);
// A job repository on the shared client with a customer repository of its own, without the connection.
std::shared_ptr<JobRepository> makeCustomerJobRepository(const SessionServices &services);

// Pushes the customer editor with a new holder and completes when the page was closed.
QCoro::Task<void> routeToCustomer(QWidget *from, CustomerServices services, CustomerRouteRequest request);

// Makes `entryPoints().routeToCustomer` open this editor for the session these services belong to.
void installCustomerEntryPoints(const CustomerServices &services);

// The customers page of the home screen, with its holder (a child of the page) loaded and subscribed.
QWidget *buildCustomersPage(const CustomerServices &services);

} // namespace customers
