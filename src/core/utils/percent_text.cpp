#include "core/utils/percent_text.h"

#include "core/utils/german_number.h"

QString percentText(double rate)
{
    return formatDecimal(rate) + QStringLiteral(" %");
}
