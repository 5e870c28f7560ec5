#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/editor_bloc.h"
#include "features/offers/blocs/add_offer_state.h"

class OfferRepository;

namespace offers {

struct InitializedOffers {};
// The picked file's path; empty when nothing was picked.
struct UploadImage {
    QString path;
};
struct RemoveImage {};
struct AddOffer {
    Offer offer;
};
struct EditOffer {
    Offer offer;
};
struct DeleteOffer {
    Offer offer;
};

// The offer editor's holder: the edited values, the picture picked for it, saving and deleting.
class AddOfferBloc : public EditorBloc<AddOfferState, Offer> {
    Q_OBJECT

public:
    // `primary` and `secondary` are the theme's colours a new offer starts with.
    AddOfferBloc(quint32 primary, quint32 secondary, std::shared_ptr<OfferRepository> repository,
                 std::optional<Offer> offer = std::nullopt, QObject *parent = nullptr);

    void add(const offer_editor::ChangeData &event);
    void add(const InitializedOffers &event);
    void add(const UploadImage &event);
    void add(const RemoveImage &event);
    void add(const EditOffer &event);
    void add(const AddOffer &event);
    void add(const DeleteOffer &event);

    // The stored picture's name goes with the offer unless a new picture replaces it or it was
    // removed, so a save without a new picture keeps the picture.
    Offer withPicture(Offer offer) const;

Q_SIGNALS:
    // The backend confirmed the deletion; the page closes on it (a failure is an error state instead).
    void deleted();

private:
    QCoro::Task<Offer> prepareRecord(Offer offer, bool creating) override;
    QCoro::Task<Offer> createRecord(Offer offer) override;
    QCoro::Task<Offer> updateRecord(Offer loaded, Offer edited) override;
    void recordDeleted() override;

    std::shared_ptr<OfferRepository> m_repository;
};

} // namespace offers
