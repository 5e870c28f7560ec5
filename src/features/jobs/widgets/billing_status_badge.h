#pragma once

#include <functional>

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include "components/icons.h"

class QLabel;
class QPainter;

namespace jobs {

// The billing states of a job: 0 "Offen", 1 "Berechnet", 2 "Abgerechnet".
struct BillingStatusInfo {
    int value = 0;
    QString label;
    QString tooltip;
    QColor color;
    IconKind sign = IconKind::euro;
    bool crossedOut = false; // the sign is struck through ("not billed")

    static const QList<BillingStatusInfo> &all();
    // Any value but 1 and 2 shows as "Offen".
    static const BillingStatusInfo &of(int value);
};

// The coloured square of one billing state with its white sign.
class BillingStatusBadge : public QWidget {
    Q_OBJECT

public:
    BillingStatusBadge(int billingStatus, int size = 30, bool showTooltip = true, QWidget *parent = nullptr);

    int billingStatus() const { return m_info.value; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

    // Draws the badge of `info` into `rect` (a square), as the badge does and the job list's cells do.
    static void paint(QPainter *painter, const QRect &rect, const BillingStatusInfo &info);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BillingStatusInfo m_info;
    int m_size;
};

// The row of the three states with which a saved job's state is set. It keeps nothing: it shows the
// given value and hands a chosen other value to `onChange`.
class BillingStatusSelector : public QWidget {
    Q_OBJECT

public:
    BillingStatusSelector(int value, bool changed, std::function<void(int)> onChange, QWidget *parent = nullptr);

private:
    std::function<void(int)> m_onChange;
};

// Installs the selector as the editor's entry point.
void installBillingStatusSelector();

} // namespace jobs
