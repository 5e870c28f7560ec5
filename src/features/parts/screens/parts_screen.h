#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QVariantList>

#include "components/custom_dialog.h"
#include "components/record_list_screen.h"
#include "features/parts/blocs/part_bloc.h"
#include "navigation/session_holders.h"

class ContainerIconButton;

namespace parts {

// What the parts list opens and writes; each open completes when the opened page was left.
struct PartsScreenActions {
    // Goods-in: a supplier delivery (true) or new products (false).
    std::function<QCoro::Task<void>(QWidget *from, bool delivery)> openGoodsIn{};
    std::function<QCoro::Task<void>(QWidget *from, Part part)> openDetails{};
    std::function<QCoro::Task<void>(QWidget *from, std::optional<QString> deliveryNoteNumber)> openDeliveryNote{};
    // Writes one CSV file into Downloads under the prefix.
    std::function<QCoro::Task<void>(QString prefix, QList<QVariantList> rows)> writeCsv{};
};

// The confirmation before a product out of stock is hidden from the list.
class ToggleVisibilityDialog : public ConfirmationBody {
    Q_OBJECT

public:
    explicit ToggleVisibilityDialog(QWidget *parent = nullptr);

Q_SIGNALS:
    void confirmed();
    void dismissed();
};

// The home screen's page "Warenwirtschaft": the shop's products and services with their stock, its
// filters, the hiding of products out of stock, the exports, goods-in and the product details. It
// also opens the delivery note or product that the home screen hands over (a scanned code).
class PartsScreen : public RecordListScreen<PartBloc, LoadPart, ExportCsvPart> {
    Q_OBJECT

public:
    PartsScreen(PartBloc &bloc, home::HomeBloc *home, std::shared_ptr<DialogService> dialogs,
                PartsScreenActions actions, bool admin, bool narrow, QWidget *parent = nullptr);

    QStringList dataColumns() const override;
    int columnWidth(int column) const override;
    int columnHidePriority(int column) const override;
    QList<TableCell> cells(int record) const override;

    // Asks before hiding a shown product; a hidden one is shown again at once.
    void toggleVisibility(const Part &part);

protected:
    Outcome outcome() const override;
    void stateArrived() override;
    void stateShown() override;

private:
    void addButtons();
    QCoro::Task<void> openGoodsIn(bool delivery);
    QCoro::Task<void> openDeliveryNote(std::optional<QString> number);
    QCoro::Task<void> writeExport(QList<QList<QVariantList>> files);
    QCoro::Task<void> askToHide(Part part);
    void takeHandOver();
    void restyleFilters();

    home::HomeBloc *m_home;
    std::shared_ptr<DialogService> m_dialogs;
    PartsScreenActions m_actions;
    ContainerIconButton *m_availableButton = nullptr;
    ContainerIconButton *m_hiddenButton = nullptr;
};

} // namespace parts
