#pragma once

#include <optional>
#include <variant>

#include <QObject>
#include <QString>
#include <QUrlQuery>

// The locations of the program. "/" is the ordinary entry; the others are public pages that need no
// sign-in. A workstation starts on a location given as the program's first argument.

struct RootLocation {
    bool operator==(const RootLocation &) const = default;
};

// "/frontend/kiosk/store/:id?email=&code="
struct KioskLocation {
    int shopNumber = 0;
    std::optional<QString> email;
    std::optional<QString> code;
    bool operator==(const KioskLocation &) const = default;
};

// "/frontend/calendar/store/:id?branch=&job=&plz="; a branch that is absent or not a whole number is 10.
struct PublicCalendarLocation {
    static constexpr int defaultBranch = 10;
    int shopNumber = 0;
    int branch = defaultBranch;
    std::optional<QString> job;
    std::optional<QString> plz;
    bool operator==(const PublicCalendarLocation &) const = default;
};

// "/frontend/worker/store/:store?errorMessage="
struct WorkshopLoginLocation {
    QString store;
    std::optional<QString> errorMessage;
    bool operator==(const WorkshopLoginLocation &) const = default;
};

// "/frontend/worker/store/:store/:jobNumber/:pin". The pin must be in the location but is not kept:
// the job view never receives it.
struct WorkshopJobLocation {
    QString store;
    QString jobNumber;
    // Sent to the backend for its check, never shown or logged.
    QString pin;
    bool operator==(const WorkshopJobLocation &) const = default;
};

// "/authentication/lexoffice"; the page reads its own query.
struct LexofficeReturnLocation {
    QUrlQuery query;
    bool operator==(const LexofficeReturnLocation &other) const { return query == other.query; }
};

// "/frontend/customer/store/:store/:jobNumber/:date"; the date must be present but is not used.
struct CustomerLinkLocation {
    QString store;
    QString jobNumber;
    bool operator==(const CustomerLinkLocation &) const = default;
};

// "/404", the route named "notFound"; also a station location whose shop number is not a whole number.
struct NotFoundLocation {
    bool operator==(const NotFoundLocation &) const = default;
};

// A location that matches no route.
struct UnknownLocation {
    QString location;
    bool operator==(const UnknownLocation &) const = default;
};

using RouteMatch =
    std::variant<RootLocation, KioskLocation, PublicCalendarLocation, WorkshopLoginLocation, WorkshopJobLocation,
                 LexofficeReturnLocation, CustomerLinkLocation, NotFoundLocation, UnknownLocation>;

RouteMatch matchLocation(const QString &location);

// The location of the route named `name`; empty when no route has that name.
QString namedLocation(const QString &name);

// The one router of the process: the location the window shows. Pages change it through `go`.
class Router : public QObject {
    Q_OBJECT

public:
    explicit Router(QString initialLocation = QStringLiteral("/"), QObject *parent = nullptr);

    QString location() const { return m_location; }
    void go(const QString &location);
    void goNamed(const QString &name);

Q_SIGNALS:
    void locationChanged(const QString &location);

private:
    QString m_location;
};
