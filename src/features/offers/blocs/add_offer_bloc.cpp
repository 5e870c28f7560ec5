/*
 * Holds the state of the offer editor and turns its events into new states. Field changes and
 * picture events are answered here directly, each by copying the current state with a few
 * replacements. Saving and deleting go through the base class, which calls back into the overrides
 * below to prepare, create or update the record with the repository. The picked picture stays in
 * the state as bytes until a save passes it on beside the offer.
 */
#include "features/offers/blocs/add_offer_bloc.h"

#include <stdexcept>

#include <QFile>

#include "core/bloc/replace_if_given.h"
#include "core/utils/shown_error.h"
#include "offer_repository/offer_repository.h"

namespace offers {

AddOfferState AddOfferState::copyWith(AddOfferStatus nextStatus) const
{
    return copyWith(nextStatus, Changes{});
}

// Status and `messageOverride` are overwritten on every copy, while the rest changes only when
// given. An error's message text can thus remain in the state afterwards, but its override flag is
// gone with the next copy that does not set it.
AddOfferState AddOfferState::copyWith(AddOfferStatus nextStatus, Changes changes) const
{
    AddOfferState next = *this;
    next.status = nextStatus;
    replaceIfGiven(next.offer, std::move(changes.offer));
    replaceIfGiven(next.firstColor, changes.fields.firstColor);
    replaceIfGiven(next.secondColor, changes.fields.secondColor);
    replaceIfGiven(next.textColor, changes.fields.textColor);
    replaceIfGiven(next.disableJobCount, changes.fields.disableJobCount);
    replaceIfGiven(next.enabled, changes.fields.enabled);
    replaceIfGiven(next.line1, std::move(changes.fields.line1));
    replaceIfGiven(next.line2, std::move(changes.fields.line2));
    replaceIfGiven(next.line3, std::move(changes.fields.line3));
    replaceIfGiven(next.image, std::move(changes.image));
    replaceIfGiven(next.imageName, std::move(changes.imageName));
    replaceIfGiven(next.imageUrl, std::move(changes.imageUrl));
    replaceIfGiven(next.message, std::move(changes.message));
    next.messageOverride = changes.messageOverride;
    return next;
}

// The theme colours count only without an offer; an existing offer brings its own. The status
// stays `initial` in both cases, and `image` stays empty because a stored picture is known by name
// and address, not by bytes.
AddOfferState AddOfferState::initial(const std::optional<Offer> &offer, quint32 primary, quint32 secondary)
{
    AddOfferState state;
    state.offer = offer;
    if (!offer) {
        state.firstColor = primary;
        state.secondColor = secondary;
        return state;
    }
    state.firstColor = offer->color1;
    state.secondColor = offer->color2;
    state.textColor = offer->textColor;
    state.disableJobCount = offer->disableJobCount;
    state.enabled = offer->enabled;
    state.line1 = offer->line1;
    state.line2 = offer->line2;
    state.line3 = offer->line3;
    state.imageName = offer->backgroundImage;
    state.imageUrl = offer->backgroundImageUrl;
    return state;
}

// The base is built before the members, so the delete call takes its copy of the repository
// pointer before the member initialiser moves it away. The member pointer tells the base where the
// state keeps its record.
AddOfferBloc::AddOfferBloc(quint32 primary, quint32 secondary, std::shared_ptr<OfferRepository> repository,
                           std::optional<Offer> offer, QObject *parent)
    : EditorBloc(QStringLiteral("AddOfferBloc"), AddOfferState::initial(offer, primary, secondary),
                 &AddOfferState::offer,
                 {.remove = {.shown = QStringLiteral("Beim Löschen des Angebots ist ein Fehler aufgetreten")}},
                 {.remove = callOf(repository, &OfferRepository::deleteOffer)}, parent)
    , m_repository(std::move(repository))
{
}

// An event carrying only `line1` replaces that line and keeps the other values. The status becomes
// `loaded`, which also ends an earlier error state.
void AddOfferBloc::add(const offer_editor::ChangeData &event)
{
    emitState(state().copyWith(AddOfferStatus::loaded, {.fields = event}));
}

void AddOfferBloc::add(const InitializedOffers &)
{
    emitState(state().copyWith(AddOfferStatus::loaded));
}

// Reads the whole file within this call, so `loading` is followed by `loaded` or `error` before it
// returns. A failure keeps the picture held before, because the error state gives no picture
// fields.
void AddOfferBloc::add(const UploadImage &event)
{
    emitState(state().copyWith(AddOfferStatus::loading));
    try {
        if (event.path.isEmpty())
            throw std::runtime_error("Es wurde keine Datei ausgewählt.");
        QFile file(event.path);
        if (!file.open(QIODevice::ReadOnly))
            throw unreadableFile(file);
        const QByteArray bytes = file.readAll();
        if (bytes.isEmpty())
            throw std::runtime_error("Die Datei ist leer.");
        // The empty optionals are given values meaning "none", so the stored name and address are
        // cleared; leaving them out would keep them beside the new picture.
        emitState(state().copyWith(AddOfferStatus::loaded, {.image = std::optional<QByteArray>(bytes),
                                                            .imageName = std::optional<QString>(),
                                                            .imageUrl = std::optional<QString>()}));
    } catch (const std::exception &error) {
        const QString text = logError(QString(), error);
        // The override flag marks the message as complete, with the logged error text in brackets
        // at its end.
        emitState(state().copyWith(
            AddOfferStatus::error,
            {.messageOverride = true,
             .message = QStringLiteral("Ausgewähltes Bild kann nicht verwendet werden (") + text + u')'}));
    }
}

// Drops the picked picture if there is one, otherwise the stored one. Since picking already
// cleared the stored name and address, removing a freshly picked picture leaves the offer with
// none and does not bring the stored one back.
void AddOfferBloc::add(const RemoveImage &)
{
    if (state().image) {
        emitState(state().copyWith(AddOfferStatus::loaded, {.image = std::optional<QByteArray>()}));
        return;
    }
    // Name and address go together: the name is what withPicture writes into the offer, so
    // clearing it is what makes the next save carry no picture.
    if (state().imageUrl) {
        emitState(state().copyWith(AddOfferStatus::loaded,
                                   {.imageName = std::optional<QString>(), .imageUrl = std::optional<QString>()}));
        return;
    }
    emitState(state().copyWith(AddOfferStatus::loaded));
}

// With a picked picture the offer's own `backgroundImage` is left as it came, and the bytes travel
// separately through createRecord or updateRecord.
Offer AddOfferBloc::withPicture(Offer offer) const
{
    if (!state().image)
        offer.backgroundImage = state().imageName;
    return offer;
}

void AddOfferBloc::add(const AddOffer &event)
{
    save(event.offer, true, QStringLiteral("AddOffer"));
}

void AddOfferBloc::add(const EditOffer &event)
{
    save(event.offer, false, QStringLiteral("EditOffer"));
}

// The flag for creating is ignored, as the picture name is filled in the same way for new and
// existing offers.
QCoro::Task<Offer> AddOfferBloc::prepareRecord(Offer offer, bool)
{
    co_return withPicture(std::move(offer));
}

// Hands back the repository's task directly. The picture is read from the state when this is
// called, not when the save event arrived.
QCoro::Task<Offer> AddOfferBloc::createRecord(Offer offer)
{
    return m_repository->createOffer(std::move(offer), state().image);
}

// Passes both the offer as loaded and the edited one to the repository, along with the picked
// picture, which is none when the stored one stays or was removed.
QCoro::Task<Offer> AddOfferBloc::updateRecord(Offer loaded, Offer edited)
{
    return m_repository->updateOffer(std::move(loaded), std::move(edited), state().image);
}

void AddOfferBloc::add(const DeleteOffer &event)
{
    remove(event.offer, QStringLiteral("DeleteOffer"));
}

// The base's hook for a finished deletion, passed on as a signal rather than as a state.
void AddOfferBloc::recordDeleted()
{
    Q_EMIT deleted();
}

} // namespace offers
