#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "shop_repository/models/tax.h"

class ContainerIconButton;
class CustomAppBar;
class CustomTextField;
class DateTimePickers;
class DialogService;
class LoadingOverlay;
class QLabel;
class QTableWidget;
class QWidget;

namespace parts {

class AddPartBloc;

// The goods-in page: a supplier delivery with its note, dates and PDF, or a batch of new products;
// the positions are entered in the product position dialog and saved together.
class AddPartScreen : public QWidget {
    Q_OBJECT

public:
    AddPartScreen(AddPartBloc &bloc, std::shared_ptr<DialogService> dialogs, std::shared_ptr<DateTimePickers> pickers,
                  QList<Tax> taxes, QWidget *parent = nullptr);

    QTableWidget *positionsTable() const { return m_table; }

    // The position dialog for `index`, none for a new position.
    QCoro::Task<void> openPosition(std::optional<int> index);
    QCoro::Task<void> pickOrderDate();
    QCoro::Task<void> pickDeliveryDate();
    QCoro::Task<void> pickPdf();
    void save();

Q_SIGNALS:
    void leaveRequested();

private:
    void onState();
    void rebuildRows();
    QString noun() const;

    AddPartBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    std::shared_ptr<DateTimePickers> m_pickers;
    QList<Tax> m_taxes;
    CustomAppBar *m_appBar = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_form = nullptr;
    CustomTextField *m_supplier = nullptr;
    CustomTextField *m_number = nullptr;
    QLabel *m_orderedLabel = nullptr;
    QLabel *m_deliveredLabel = nullptr;
    QLabel *m_pdfChosen = nullptr;
    QTableWidget *m_table = nullptr;
    QPointer<LoadingOverlay> m_overlay;
};

} // namespace parts
