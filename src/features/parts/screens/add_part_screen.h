#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "components/editor_page.h"
#include "components/field_table.h"
#include "features/parts/blocs/add_part_bloc.h"
#include "shop_repository/models/tax.h"

class CustomTextField;
class DateTimePickers;
class DialogService;
class QLabel;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace parts {

class AddPartBloc;

// The goods-in page: a supplier delivery with its note, dates and PDF, or a batch of new products;
// the positions are entered in the product position dialog and saved together.
class AddPartScreen : public EditorPage {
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

private:
    // The order date, or with `delivery` the delivery date, from the date picker.
    QCoro::Task<void> pickDate(bool delivery);
    void onState();
    void rebuildRows();
    void buildDeliverySection(QVBoxLayout *layout);
    void buildPositionsTable();
    QString noun() const;

    AddPartBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    std::shared_ptr<DateTimePickers> m_pickers;
    QList<Tax> m_taxes;
    QWidget *m_form = nullptr;
    // The delivery the page takes in; stays empty without the delivery section.
    RecordDraft<AddDelivery> m_delivery{fieldTable()};
    QLabel *m_orderedLabel = nullptr;
    QLabel *m_deliveredLabel = nullptr;
    QLabel *m_pdfChosen = nullptr;
    QTableWidget *m_table = nullptr;
};

} // namespace parts
