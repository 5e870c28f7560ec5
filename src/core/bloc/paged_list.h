#pragma once

#include <optional>

#include <QtGlobal>

// Mechanics shared by every paged list holder (jobs, invoices, customers and the catalogue lists), so
// that paging and stale answers behave the same on every list page.

// Records per page; lists never hold more than one page.
inline constexpr int listPageSize = 25;

// The offset a list load asks for. `requested` is the wanted offset (none: the first page);
// `previousTotal` the total the previous load reported (none counts as 0). A negative offset gives 0;
// an offset beyond that total (and at least one page) steps back one page, once; any other offset is
// used unchanged. So paging on after records were deleted lands on the last page that had records.
int clampListOffset(std::optional<int> requested, std::optional<int> previousTotal);

// The newest request wins: every load takes a ticket when it starts and applies its answer only while
// its ticket is still the newest, so an older answer arriving late never replaces a newer page.
class LatestRequest {
public:
    quint64 start() { return ++m_latest; }
    bool isLatest(quint64 ticket) const { return ticket == m_latest; }
    // Makes every running request stale (a holder that resets its list).
    void invalidate() { ++m_latest; }

private:
    quint64 m_latest = 0;
};
