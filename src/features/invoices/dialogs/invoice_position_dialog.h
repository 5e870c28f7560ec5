#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "components/field_table.h"
#include "features/invoices/screens/invoice_services.h"
#include "invoice_repository/models/invoice_position.h"
#include "part_repository/models/part.h"
#include "shop_repository/models/tax.h"

class CustomTextField;
class HoverPriceBox;
class QComboBox;
class QDialog;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace invoices {

class AddInvoiceBloc;
class PositionCountFilter;

// Adds a line to the editor's invoice or changes one: a product of the catalogue (its name, prices
// and tax fill the line) or a free line, with its count and, for stock products, the pieces it sells.
// Saving adds EditPosition; the dialog never sends the line itself.
class InvoicePositionDialog : public QWidget {
    Q_OBJECT

public:
    InvoicePositionDialog(AddInvoiceBloc &bloc, InvoiceServices services, std::optional<InvoicePosition> position,
                          std::optional<int> index, QDialog *frame);

    const std::optional<Part> &selectedProduct() const { return m_product; }
    const std::optional<Tax> &selectedTax() const { return m_tax; }
    // What picking a row of the product field does; none drops the product.
    void selectProduct(const std::optional<Part> &product);

    // The "Speichern" flow: validates, collects the pieces, adds the line and closes with true.
    QCoro::Task<void> save();

private:
    void chooseInitialTax();
    void buildProductRow(QVBoxLayout *column, QWidget *content);
    void buildProductBoxes(QVBoxLayout *column, QWidget *content);
    void buildFreeSection(QVBoxLayout *column, QWidget *content);
    void buildPriceFields(QVBoxLayout *layout);
    void buildCountField();
    void updateCountFilter();
    void convertPartner(CustomTextField *changed, CustomTextField *partner, bool fromNet);
    void showProductState();
    double rate() const;
    QCoro::Task<std::optional<QList<IndividualPart>>> collectPieces(double count);

    QPointer<AddInvoiceBloc> m_bloc;
    InvoiceServices m_services;
    std::optional<InvoicePosition> m_position;
    std::optional<int> m_index;
    QPointer<QDialog> m_frame;
    std::optional<Part> m_product;
    std::optional<Tax> m_tax;
    QList<IndividualPart> m_pieces;
    bool m_saving = false;

    CustomTextField *m_part = nullptr;
    QLabel *m_productBadge = nullptr;
    QWidget *m_productBoxes = nullptr;
    HoverPriceBox *m_availableBox = nullptr;
    HoverPriceBox *m_b2bBox = nullptr;
    HoverPriceBox *m_b2cBox = nullptr;
    QWidget *m_free = nullptr;
    CustomTextField *m_name = nullptr;
    CustomTextField *m_b2bNet = nullptr;
    CustomTextField *m_b2cNet = nullptr;
    CustomTextField *m_b2bGross = nullptr;
    CustomTextField *m_b2cGross = nullptr;
    QComboBox *m_taxChoice = nullptr;
    QVBoxLayout *m_countSlot = nullptr;
    CustomTextField *m_count = nullptr;
    PositionCountFilter *m_countFilter = nullptr;
    FieldTable *m_table = new FieldTable(this);
    // The line as the free fields show it: the stored position, a new one, or a chosen product's
    // values taken over. The count and the tax have inputs of their own.
    RecordDraft<InvoicePosition> m_draft{m_table};
};

// Shows the dialog over the editor; true when the line was saved.
QCoro::Task<bool> showInvoicePositionDialog(QWidget *context, AddInvoiceBloc &bloc, InvoiceServices services,
                                            std::optional<InvoicePosition> position = std::nullopt,
                                            std::optional<int> index = std::nullopt);

// Asks for the individual id of unit `n` of `product` and checks it against the backend. An id in
// `taken` (already on this invoice) is refused without asking. None when closed without a piece.
QCoro::Task<std::optional<IndividualPart>> showInvoicePositionSerialDialog(QWidget *context, AddInvoiceBloc &bloc,
                                                                           InvoiceServices services, Part product,
                                                                           int n, std::optional<IndividualPart> preset,
                                                                           QStringList taken);

} // namespace invoices
