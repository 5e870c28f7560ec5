#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QWidget>

#include "features/pos/dialogs/till_form_dialog.h"

class CustomTextField;
class DateTimePickers;
class QLabel;
class QVBoxLayout;

namespace pos {

class PosBloc;

// Asks for the number of the receipt to cancel and starts its annulation.
class AnnulationDialog : public TillFormDialog {
    Q_OBJECT

public:
    explicit AnnulationDialog(PosBloc &bloc, QWidget *parent = nullptr);
    void annulate();

private:
    CustomTextField *m_number = nullptr;
};

// The start and end rows of the range dialogs. The end day is included: a picked end day ends at its
// last millisecond, and a start after the end is refused.
class ReceiptRangeRows : public QWidget {
    Q_OBJECT

public:
    ReceiptRangeRows(std::shared_ptr<DateTimePickers> pickers, const QDateTime &now, QWidget *parent = nullptr);
    QDateTime start() const { return m_start; }
    QDateTime end() const { return m_end; }
    // False (with the reason shown) when the start lies after the end.
    bool check();
    void pickStart();
    void pickEnd();

private:
    // Asks for the day of `bound`, which then starts at `timeOfDay`.
    void pickDay(QDateTime ReceiptRangeRows::*bound, QTime timeOfDay);
    void render();

    std::shared_ptr<DateTimePickers> m_pickers;
    QDateTime m_start;
    QDateTime m_end;
    QLabel *m_startLabel = nullptr;
    QLabel *m_endLabel = nullptr;
    QLabel *m_errorLabel = nullptr;
};

// Has all receipts of a date range printed as one PDF.
class PrintMultipleReceipts : public TillFormDialog {
    Q_OBJECT

public:
    PrintMultipleReceipts(PosBloc &bloc, std::shared_ptr<DateTimePickers> pickers, const QDateTime &now,
                          QWidget *parent = nullptr);
    ReceiptRangeRows *range() const { return m_range; }
    void print();

private:
    ReceiptRangeRows *m_range = nullptr;
};

// Starts fiscal exports for a date range and lists, refreshes and downloads them.
class DsfinVkExportDialog : public TillFormDialog {
    Q_OBJECT

public:
    DsfinVkExportDialog(PosBloc &bloc, std::shared_ptr<DateTimePickers> pickers, const QDateTime &now,
                        QWidget *parent = nullptr);
    ReceiptRangeRows *range() const { return m_range; }
    void startExport();

private:
    void render();

    ReceiptRangeRows *m_range = nullptr;
    QWidget *m_busy = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_listHolder = nullptr;
};

// "2025-03-01 14:03:22.000"; three more digits when the time has microseconds (it never has in Qt).
QString exportCreationText(const QDateTime &time);

} // namespace pos
