#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "core/bloc/single_run.h"

class ShopRepository;

namespace settings {

enum class NumbersStatus { initial, loading, saved, error };

struct NumbersState {
    NumbersStatus status = NumbersStatus::initial;
    qint64 customerNumber = 23000;
    qint64 vendorNumber = 70000;
    qint64 jobNumber = 120001;
    qint64 invoiceNumber = 1200001;
    qint64 boughtDeviceNumber = 1;
    std::optional<QString> message;

    struct Changes {
        std::optional<qint64> customerNumber{};
        std::optional<qint64> vendorNumber{};
        std::optional<qint64> jobNumber{};
        std::optional<qint64> invoiceNumber{};
        std::optional<qint64> boughtDeviceNumber{};
        std::optional<QString> message{};
    };
    NumbersState copyWith(NumbersStatus status, const Changes &changes) const;
    NumbersState copyWith(NumbersStatus status) const;

    bool operator==(const NumbersState &) const = default;
};

namespace NumbersEvent {
struct LoadNumbers {};
struct EditNumbers {
    qint64 customerNumber = 0;
    qint64 vendorNumber = 0;
    qint64 jobNumber = 0;
    qint64 invoiceNumber = 0;
    qint64 boughtDeviceNumber = 0;
};
} // namespace NumbersEvent

// The largest number the shop's number circles hold.
inline constexpr qint64 largestCircleNumber = 2147483647;

inline const QString numberCirclesNotFound = QStringLiteral("Number circles not found");

class NumbersBloc : public Bloc<NumbersState> {
    Q_OBJECT

public:
    explicit NumbersBloc(std::shared_ptr<ShopRepository> repository, QObject *parent = nullptr);

    void add(const NumbersEvent::LoadNumbers &event);
    // Ignored while a save runs. Refused while the numbers could not be loaded (but for a shop that has
    // none yet), and for numbers the circles cannot hold.
    void add(const NumbersEvent::EditNumbers &event);

private:
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onSave(NumbersEvent::EditNumbers event);

    std::shared_ptr<ShopRepository> m_repository;
    SingleRun m_saves;
    // The last load failed for another reason than a shop without number circles: a save would
    // overwrite numbers the page never showed.
    bool m_loadFailed = false;
};

} // namespace settings
