#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QElapsedTimer>
#include <QLabel>
#include <QWidget>

#include "features/invoices/blocs/add_invoice_state.h"

class QHBoxLayout;
class QVBoxLayout;

class QToolButton;

namespace invoices {

// The "Produkt" cell of a line: name in bold, description and pieces below; a click opens the line.
class PositionProductCell : public QLabel {
    Q_OBJECT

public:
    explicit PositionProductCell(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A part of the invoice editor drawn anew from each state: the drawn content is replaced as a whole.
class InvoiceRedrawnPart : public QWidget {
public:
    InvoiceRedrawnPart(const QString &objectName, QWidget *parent);

protected:
    // Drops the drawn content; `draw` builds the new one, which then takes its place.
    void redraw(const std::function<QWidget *()> &draw);

private:
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_content = nullptr;
};

// What the positions view shows of an editor state: a state that differs in nothing of it changes nothing.
struct InvoicePositionsShown {
    QList<InvoicePosition> positions;
    bool b2b = false;
    bool editable = true;
    bool mobile = false;
    std::optional<double> storedNet;
    std::optional<double> storedGross;
    bool operator==(const InvoicePositionsShown &) const = default;
};

// The lower half of the invoice editor: the lines with their edit and delete controls, the add
// button and the sums block. Drawn from the editor's state; a stored invoice's lines are inert.
class InvoicePositionsView : public InvoiceRedrawnPart {
    Q_OBJECT

public:
    explicit InvoicePositionsView(QWidget *parent = nullptr);

    void setContent(const AddInvoiceState &state, bool mobile);

    // "Nettobetrag:   …", the tax lines and "Summe:   …" as the sums block shows them.
    static QString netLine(const AddInvoiceState &state);
    static QString grossLine(const AddInvoiceState &state);

Q_SIGNALS:
    // None: a new line.
    void editRequested(std::optional<int> index);
    void removeRequested(int index);

protected:
    bool event(QEvent *event) override;

private:
    // A line of the desktop table: the block of lines it is laid out in and its cells in column order.
    struct DesktopLine {
        QWidget *block = nullptr;
        QList<QWidget *> cells;
    };

    QWidget *buildDesktop(const AddInvoiceState &state);
    // A block of lines of its own at the end of the desktop table, not shown yet.
    QWidget *addLinesBlock();
    // The desktop table's lines from `from` on are built anew from the shown positions; the lines
    // before it stay.
    void buildDesktopLines(qsizetype from);
    // Builds the next slice of the shown lines not built yet, and has the rest built in later turns.
    // `turnNs`: how long the turns of the event loop between the last slice and this one took, if this
    // one follows it.
    void buildPendingDesktopLines(qint64 turnNs = 0);
    // The line `index` in place, its widgets replaced.
    void replaceDesktopLine(const InvoicePosition &position, qsizetype index, bool b2b, bool editable);
    void showDesktopLines(qsizetype from, qsizetype to);
    void dropDesktopLine(qsizetype index);
    void replaceSums(const AddInvoiceState &state);
    QWidget *buildMobile(const AddInvoiceState &state);
    QWidget *buildSums(const AddInvoiceState &state);
    QWidget *buildAddButton(bool enabled);
    // The edit and remove buttons of position `index`; they only react while the invoice is not stored.
    std::pair<QToolButton *, QToolButton *> positionButtons(int index, bool editable, QWidget *parent);

    std::optional<InvoicePositionsShown> m_shown;
    // The desktop table: the headings and the lines in blocks one below the other, each line in
    // order, and the row holding the add button and the sums.
    QWidget *m_desktop = nullptr;
    QVBoxLayout *m_blocks = nullptr;
    QList<DesktopLine> m_lines;
    bool m_linesPending = false;
    // Started when the last slice was in.
    QElapsedTimer m_sinceSlice;
    QWidget *m_addButton = nullptr;
    QHBoxLayout *m_below = nullptr;
    QWidget *m_sums = nullptr;
};

// The payments of a stored invoice: their sum and one row per payment.
class InvoicePaymentsView : public InvoiceRedrawnPart {
    Q_OBJECT

public:
    explicit InvoicePaymentsView(QWidget *parent = nullptr);
    void setInvoice(const Invoice &invoice);
};

// The badge over a cancelled invoice: "Storniert", turned 15 degrees, with the cancellation date of an
// invoice that is not kept in Lexware Office.
class CenterBadge : public QWidget {
    Q_OBJECT

public:
    explicit CenterBadge(QWidget *parent = nullptr);
    void setInvoice(const Invoice &invoice);
    QString dateText() const { return m_date; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_date;
};

} // namespace invoices
