/*
 * Holds an option's values next to the texts being edited for them. The constructor derives the
 * texts from the values, and applyTextEditingControllers goes the other way; in between the two
 * may differ, since copyWith touches neither side.
 */
#include "kva_repository/models/kva_position.h"

#include "core/bloc/replace_if_given.h"
#include "core/utils/german_number.h"

// The parameters hide the members of the same name. The description parameter has been moved from
// by the time descriptionText is set, hence `this->optionDescription`; this relies on
// optionDescription being declared before descriptionText.
KvaPosition::KvaPosition(QString positionId, int index, QString optionDescription, double optionPrice,
                         std::optional<double> regularPrice, bool selected)
    : positionId(std::move(positionId))
    , index(index)
    , optionDescription(std::move(optionDescription))
    , optionPrice(optionPrice)
    , regularPrice(regularPrice)
    , selected(selected)
    , descriptionText(this->optionDescription)
    , optionPriceText(priceText(optionPrice))
    , regularPriceText(regularPrice ? priceText(*regularPrice) : QString())
{
}

QString KvaPosition::priceText(double price)
{
    return formatDecimal(price);
}

KvaPosition KvaPosition::copyWith(std::optional<int> newIndex, std::optional<bool> newSelected) const
{
    KvaPosition copy = *this;
    replaceIfGiven(copy.index, newIndex);
    replaceIfGiven(copy.selected, newSelected);
    return copy;
}

KvaPosition KvaPosition::applyTextEditingControllers() const
{
    // Starting from a copy keeps the id, the group index and the texts exactly as typed.
    KvaPosition applied = *this;
    applied.optionDescription = descriptionText;
    // The option editor refuses unreadable amounts before they get here; what still arrives counts 0.
    applied.optionPrice = parseGermanNumber(optionPriceText).value_or(0);
    applied.regularPrice = parseGermanNumber(regularPriceText);
    applied.selected = false;
    return applied;
}

bool KvaPosition::operator==(const KvaPosition &other) const
{
    // The texts count as well: changing "10,00" to "10" makes the position unequal although its
    // price is still 10.
    return optionDescription == other.optionDescription && optionPrice == other.optionPrice &&
           regularPrice == other.regularPrice && selected == other.selected &&
           descriptionText == other.descriptionText && optionPriceText == other.optionPriceText &&
           regularPriceText == other.regularPriceText && positionId == other.positionId;
}
