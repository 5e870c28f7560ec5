#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QString>

// One option of a cost-estimate group.
//
// While an estimate is edited, the position also carries the texts the user is typing into its three
// fields; they start as the position's values (prices with two decimals and a decimal comma) and only
// `applyTextEditingControllers` turns them back into values.
class KvaPosition {
public:
    QString positionId; // empty on a new option
    // The 0-based place of its group; on writing the group's place counts, not this value.
    int index = 0;
    QString optionDescription;
    double optionPrice = 0;
    std::optional<double> regularPrice;
    bool selected = false;

    QString descriptionText;
    QString optionPriceText;
    QString regularPriceText;

    KvaPosition() = default;
    // A position whose editing texts show its values.
    KvaPosition(QString positionId, int index, QString optionDescription, double optionPrice,
                std::optional<double> regularPrice, bool selected);

    // The id comes from "required_position_id", else "optional_position_id". Throws wire::ReadError.
    static KvaPosition fromJson(const nlohmann::ordered_json &json);
    // The id goes under "required_position_id" or "optional_position_id"; left out while empty.
    nlohmann::ordered_json toJson(bool requiredPosition = false) const;

    // A copy with a new index and selection when given; the editing texts are carried over.
    KvaPosition copyWith(std::optional<int> index = std::nullopt, std::optional<bool> selected = std::nullopt) const;
    // The position rebuilt from what the user typed: an unreadable price counts 0, an unreadable or
    // empty regular price none; the selection is cleared.
    KvaPosition applyTextEditingControllers() const;

    // The group index takes no part.
    bool operator==(const KvaPosition &other) const;

    static QString priceText(double price);
};
