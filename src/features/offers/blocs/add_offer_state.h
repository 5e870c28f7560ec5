#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "offer_repository/models/offer.h"

namespace offers {

enum class AddOfferStatus { initial, loading, loaded, saved, error };

// Other editors have a ChangeData of their own; the namespace keeps them apart.
namespace offer_editor {
// The values of the editor's fields; a value not given keeps the one shown. The state's changes carry
// it unchanged.
struct ChangeData {
    std::optional<quint32> firstColor{};
    std::optional<quint32> secondColor{};
    std::optional<quint32> textColor{};
    std::optional<bool> disableJobCount{};
    std::optional<bool> enabled{};
    std::optional<QString> line1{};
    std::optional<QString> line2{};
    std::optional<QString> line3{};
};
} // namespace offer_editor

// The offer editor's state. Colours are 32-bit ARGB values, as the offer stores them.
struct AddOfferState {
    AddOfferStatus status = AddOfferStatus::initial;
    // The offer being edited; none for a new one. After a save the offer as the backend returned it.
    std::optional<Offer> offer;
    quint32 firstColor = 0;
    quint32 secondColor = 0;
    quint32 textColor = 0xff000000;
    bool disableJobCount = false;
    bool enabled = true;
    QString line1;
    QString line2;
    QString line3;
    // A picture picked in this editor and not yet stored.
    std::optional<QByteArray> image;
    // The stored picture's file name and address.
    std::optional<QString> imageName;
    std::optional<QString> imageUrl;
    // `message` is the complete text to show.
    bool messageOverride = false;
    std::optional<QString> message;

    bool operator==(const AddOfferState &) const = default;

    // For the picture fields "not given" (keep) differs from an explicit none (clear); every other
    // field not given keeps its value, except `messageOverride`, which falls back to false.
    struct Changes {
        std::optional<Offer> offer{};
        offer_editor::ChangeData fields{};
        std::optional<std::optional<QByteArray>> image{};
        std::optional<std::optional<QString>> imageName{};
        std::optional<std::optional<QString>> imageUrl{};
        bool messageOverride = false;
        std::optional<QString> message{};
    };
    AddOfferState copyWith(AddOfferStatus nextStatus, Changes changes) const;
    AddOfferState copyWith(AddOfferStatus nextStatus) const;

    // A new editor: the offer's values, or for a new offer the theme's two colours, black text,
    // enabled and empty lines.
    static AddOfferState initial(const std::optional<Offer> &offer, quint32 primary, quint32 secondary);
};

} // namespace offers
