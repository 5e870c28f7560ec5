#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "core/bloc/paged_list_bloc.h"
#include "offer_repository/models/offer.h"

class OfferRepository;

namespace offers {

enum class OfferStatus { loading, loaded, error };

struct OfferState {
    OfferStatus status = OfferStatus::loading;
    // The offers of the page shown.
    std::optional<QList<Offer>> data;
    // All offers of the shop; none counts as 0.
    std::optional<qint64> totalDocumentCount;
    // Position of the first offer of the page shown.
    int offset = 0;
    std::optional<QString> message;

    bool operator==(const OfferState &) const = default;

    // 1-based page of `offset` and the number of pages of `totalDocumentCount`: none gives "1 / 0".
    int pageNumber() const;
    int pageCount() const;
};

struct OfferSubscribe {};
struct LoadOffers {
    std::optional<int> offset;
    bool operator==(const LoadOffers &) const = default;
};
struct DeleteOfferOverview {
    Offer offer;
};

// The offers page's holder: one page of 25 offers, paged, reloaded from the first page whenever the
// topic "offers" reports a change.
class OfferBloc : public PagedListBloc<OfferState> {
    Q_OBJECT

public:
    explicit OfferBloc(std::shared_ptr<OfferRepository> repository, QObject *parent = nullptr);

    std::shared_ptr<OfferRepository> repository() const { return m_repository; }

    void add(const OfferSubscribe &event);
    void add(const LoadOffers &event);
    void add(const DeleteOfferOverview &event);

    // The offset a load asks for: none or negative gives 0, and paging on past the last page stays on
    // the last page, so a full last page never gives way to an empty one.
    static int offsetToLoad(std::optional<int> requested, std::optional<qint64> total);

private:
    QCoro::Task<void> onLoad(std::optional<int> requested);
    QCoro::Task<void> onDelete(Offer offer);
    void onClose() override;

    std::shared_ptr<OfferRepository> m_repository;
};

} // namespace offers
