#pragma once

#include <memory>
#include <optional>

#include <QHash>
#include <QWidget>

#include "device_repository/models/device.h"
#include "features/master_data/screens/master_data_widgets.h"

class ContainerIconButton;
class CustomTextField;
class DialogService;
class FlowLayout;
class QCheckBox;
class QLineEdit;
class QTimer;
class QVBoxLayout;

namespace master_data {

class AddDeviceBloc;
class ErrorPriceCard;

// The device editor: group, brand, subgroups, model and picture, and a card with the B2C and B2B price
// of every error of the catalogue. A new device may start as a copy of a stored one.
class AddDeviceScreen : public EditorPage {
    Q_OBJECT

public:
    AddDeviceScreen(AddDeviceBloc &bloc, std::shared_ptr<DialogService> dialogs, bool closeOnSave,
                    QWidget *parent = nullptr);
    ~AddDeviceScreen() override;

    // The cards by error index, once built (they are built in small batches after a load).
    ErrorPriceCard *card(int errorIndex) const { return m_cards.value(errorIndex); }
    int cardCount() const { return int(m_cards.size()); }
    bool cardsComplete() const;

private:
    void buildCopyField(QVBoxLayout *layout);
    void buildDeviceFields(QVBoxLayout *layout);
    void buildPriceHeading(QVBoxLayout *layout);
    void onState();
    void fillFromDevice();
    void render();
    void syncCards();
    void processCards();
    void save();
    void copyDevice();
    QCoro::Task<void> confirmDelete();
    void commitPrice(int errorIndex, bool b2c, QLineEdit *input);
    void setPriceEnabled(int errorIndex, bool enabled);

    AddDeviceBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    bool m_closeOnSave = false;
    std::optional<Device> m_shownDevice;
    CustomTextField *m_copy = nullptr;
    CustomTextField *m_group = nullptr;
    CustomTextField *m_brand = nullptr;
    CustomTextField *m_tags = nullptr;
    CustomTextField *m_model = nullptr;
    CustomTextField *m_imageUrl = nullptr;
    UrlPicture *m_preview = nullptr;
    QWidget *m_copyChosenIcon = nullptr;
    QWidget *m_editButton = nullptr;
    QWidget *m_cardArea = nullptr;
    FlowLayout *m_cardLayout = nullptr;
    QHash<int, ErrorPriceCard *> m_cards;
    QList<int> m_cardOrder; // error indexes in the catalogue's order
    int m_built = 0;
    int m_updated = 0; // cards (in order) that show the current state
    QTimer *m_batchTimer = nullptr;
    std::optional<Device> m_copySource;
};

// One error's prices on the device: the switch, the error's name and either the two price boxes or the
// two price inputs.
class ErrorPriceCard : public QWidget {
    Q_OBJECT

public:
    explicit ErrorPriceCard(QWidget *parent = nullptr);

    // Shows the entry; false when it already showed it.
    bool display(const ErrorPrice &price, bool editing);
    QCheckBox *enabledSwitch() const { return m_switch; }
    QLineEdit *b2cInput() const { return m_b2cInput; }
    QLineEdit *b2bInput() const { return m_b2bInput; }
    QString b2cText() const;
    QString b2bText() const;
    // Marks a price input whose text is no number; true when both read.
    bool validatePrices();
    // The first input whose text is no amount; none when both read.
    QLineEdit *firstUnreadablePrice() const;

Q_SIGNALS:
    void enabledChanged(bool enabled);
    void priceCommitted(bool b2c, QLineEdit *input);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *priceInput(const QString &label, const QString &name, bool b2c, QWidget *into);

    QCheckBox *m_switch = nullptr;
    QLabel *m_name = nullptr;
    QWidget *m_boxes = nullptr;
    QWidget *m_inputs = nullptr;
    QWidget *m_b2cBoxSlot = nullptr;
    QWidget *m_b2bBoxSlot = nullptr;
    QLineEdit *m_b2cInput = nullptr;
    QLineEdit *m_b2bInput = nullptr;
    QLabel *m_inputError = nullptr;
    std::optional<ErrorPrice> m_shown;
    std::optional<bool> m_shownEditing;
};

// "12,50": two decimals with a decimal comma.
QString devicePriceText(double price);
// Reads a price input with every comma taken as a point; none for text that is no number.
std::optional<double> readDevicePrice(const QString &text);

} // namespace master_data
