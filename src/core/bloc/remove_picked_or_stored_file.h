#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// Removing a file on a page that shows the stored one and lets the user pick another: a file picked on
// the page goes first; only when none is picked is the stored one marked for removal on the next save.
inline void removePickedOrStoredFile(std::optional<QString> &picked, std::optional<QByteArray> &pickedBytes,
                                     std::optional<QByteArray> &storedBytes, std::optional<bool> &removeStored)
{
    if (!picked) {
        storedBytes.reset();
        removeStored = true;
    } else {
        picked.reset();
        pickedBytes.reset();
    }
}
