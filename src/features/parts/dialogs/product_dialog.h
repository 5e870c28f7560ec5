#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include "components/field_table.h"
#include "device_repository/models/device.h"
#include "part_repository/models/part.h"
#include "shop_repository/models/tax.h"

class ContainerIconButton;
class DeviceRepository;
class DialogService;
class PartRepository;
class QCheckBox;
class QComboBox;
class QLabel;

namespace parts {

class AddPartBloc;
class PartDetailsBloc;

// What the product form hands over: the product as typed, with the position's count and purchase
// price (goods-in only) and the chosen devices.
struct ProductDialogResult {
    Part part;
    int count = 1;
    double purchasePrice = 0;
    QList<Device> devices;
};

// The body of the two product dialogs. In goods-in ("Produkt hinzufügen") it enters one position: an
// existing product found by its name, whose master data is then locked, or a new one, with count and
// purchase price. As editor ("Produkt bearbeiten") it changes a stored product's master data.
class ProductDialogBody : public QWidget {
    Q_OBJECT

public:
    enum class Mode { position, editor };

    struct Setup {
        Mode mode = Mode::position;
        QList<Tax> taxes{};           // the shop's rates, in the shop's order
        std::optional<Part> source{}; // the position's product, or the product to edit
        std::optional<int> count{};   // the position's count
        std::optional<double> purchasePrice{};
        std::optional<QList<Device>> devices{}; // the position's or the product's devices
        std::shared_ptr<PartRepository> parts{};
        std::shared_ptr<DeviceRepository> devicesRepository{};
        std::shared_ptr<DialogService> dialogs{}; // the error notification's window
    };

    explicit ProductDialogBody(Setup setup, QWidget *parent = nullptr);

    // Called with the result when the form was valid; the caller closes the dialog.
    std::function<void(ProductDialogResult)> onSubmit;

    std::optional<Part> chosenProduct() const { return m_chosen; }
    QList<Device> chosenDevices() const { return m_devices; }
    std::optional<Tax> chosenTax() const;
    bool service() const { return m_service; }
    bool fractions() const { return m_fractions; }
    bool serial() const { return m_serial; }

    // Applies the switch rules: the "Dienstleistung", "Seriennummer nutzen" or "Anteilige
    // Stückzahlen" switch set to `value`. Ignored while an existing product is chosen, and in the
    // editor for turning serial numbers on when the stored product has none.
    void setSwitch(int which, bool value);
    enum Switch { serviceSwitch = 0, serialSwitch = 1, fractionsSwitch = 2 };

    // Validates and hands the product over; false when something is missing.
    bool submit();
    // An existing product chosen in the name search (none: the empty-choice row).
    void chooseProduct(const std::optional<Part> &product);
    void toggleDevice(const Device &device);

Q_SIGNALS:
    void closeRequested();

private:
    void buildNameField(QWidget *form);
    void buildProductFields(QWidget *form);
    void buildTaxAndSwitches(QWidget *form);
    void fill(const std::optional<Part> &product);
    void applyLock();
    void syncSwitches();
    void addCreatedDevice();
    QCoro::Task<void> createDevice();
    void showError(const QString &message);

    Setup m_setup;
    std::optional<Part> m_chosen;
    QList<Device> m_devices;
    bool m_service = false;
    bool m_fractions = false;
    bool m_serial = true;

    // The product's texts; count and purchase price belong to the position, not the product.
    FieldTable *m_table = new FieldTable(this);
    RecordDraft<Part> m_draft{m_table};
    CustomTextField *m_name = nullptr;
    CustomTextField *m_number = nullptr;
    CustomTextField *m_description = nullptr;
    CustomTextField *m_deviceSearch = nullptr;
    CustomTextField *m_quality = nullptr;
    CustomTextField *m_colour = nullptr;
    CustomTextField *m_storage = nullptr;
    CustomTextField *m_warn = nullptr;
    CustomTextField *m_count = nullptr;
    CustomTextField *m_purchase = nullptr;
    QWidget *m_productOnly = nullptr;
    QLabel *m_chosenBadge = nullptr;
    QComboBox *m_tax = nullptr;
    QCheckBox *m_serviceBox = nullptr;
    QCheckBox *m_serialBox = nullptr;
    QCheckBox *m_fractionsBox = nullptr;
    QLabel *m_serialWarning = nullptr;
};

// Opens the position dialog of goods-in over `from`; `index` changes that position, none adds one.
// Completes with true when a position was handed to the holder.
QCoro::Task<bool> showPartInfoDialog(QWidget *from, AddPartBloc &bloc, std::optional<int> index, QList<Tax> taxes,
                                     std::shared_ptr<DialogService> dialogs);

// Opens the product editor over `from` for the details holder's product. Completes with true when
// the edited product was handed to the holder.
QCoro::Task<bool> showEditPartDialog(QWidget *from, PartDetailsBloc &bloc, QList<Tax> taxes,
                                     std::shared_ptr<DialogService> dialogs);

} // namespace parts
