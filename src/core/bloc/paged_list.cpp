#include "core/bloc/paged_list.h"

int clampListOffset(std::optional<int> requested, std::optional<int> previousTotal)
{
    const int offset = requested.value_or(0);
    if (offset < 0)
        return 0;
    if (offset > previousTotal.value_or(0) && offset >= listPageSize)
        return offset - listPageSize;
    return offset;
}
