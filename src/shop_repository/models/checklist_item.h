#pragma once

#include <QString>

#include "shop_repository/models/record_identity.h"

// One criterion of the intake and exit checklist of jobs. Equal only to copies of itself.
class ChecklistItem {
public:
    ChecklistItem() = default;
    ChecklistItem(QString checklistItemId, int shopNumber, QString criteria);

    const QString &checklistItemId() const { return m_checklistItemId; } // empty until stored
    int shopNumber() const { return m_shopNumber; }
    const QString &criteria() const { return m_criteria; }

    // Id and shop number stay.
    ChecklistItem copyWith(QString criteria) const;

    bool operator==(const ChecklistItem &) const = default;

private:
    QString m_checklistItemId;
    int m_shopNumber = 0;
    QString m_criteria;
    RecordIdentity m_identity;
};
