#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "cash_register_repository/models/receipt_position.h"
#include "components/field_table.h"
#include "features/pos/dialogs/till_form_dialog.h"
#include "part_repository/models/individual_part.h"
#include "part_repository/models/part.h"

class CustomTextField;
class QLabel;
class QVBoxLayout;

namespace pos {

class PosBloc;

// Names a free line priced on the till's numpad and adds it to the sale.
class PositionNameDialog : public TillFormDialog {
    Q_OBJECT

public:
    explicit PositionNameDialog(PosBloc &bloc, QWidget *parent = nullptr);
    void add();

private:
    // A new line of one piece; the till's numpad prices it.
    RecordDraft<ReceiptPosition> m_draft;
};

// Changes one value of a line of the sale in one field, saved with "Speichern" or Enter.
class PositionFieldDialog : public TillFormDialog {
    Q_OBJECT

public:
    virtual void save() = 0;

protected:
    PositionFieldDialog(PosBloc &bloc, ReceiptPosition position, QWidget *parent);

    // Puts the field of `row` (bound to the draft) and the save button into `layout`.
    void addField(QVBoxLayout *layout, FieldRow row);
    // Sends the line as `change` leaves it when the sale still holds it, and finishes.
    void sendChanged(const std::function<void(ReceiptPosition &)> &change);

    ReceiptPosition m_position;
    // The line as the field changes it; m_position stays as the sale holds it, to be found there.
    RecordDraft<ReceiptPosition> m_draft{m_table, m_position};
    CustomTextField *m_field = nullptr;
};

// Changes a line's unit price (negative allowed); unreadable text is refused, empty text is 0.
class PositionPriceDialog : public PositionFieldDialog {
    Q_OBJECT

public:
    PositionPriceDialog(PosBloc &bloc, ReceiptPosition position, QWidget *parent = nullptr);
    void save() override;
};

// Changes a line's quantity: whole pieces for parts without fractions, never beyond the part's stock.
class PositionQuantityDialog : public PositionFieldDialog {
    Q_OBJECT

public:
    PositionQuantityDialog(PosBloc &bloc, ReceiptPosition position, QWidget *parent = nullptr);
    void save() override;
};

// Asks for the short id of the serial-numbered piece of `part` that is sold and checks it.
class ReceiptPositionPositionSerialDialog : public QWidget {
    Q_OBJECT

public:
    ReceiptPositionPositionSerialDialog(PosBloc &bloc, Part part, QWidget *parent = nullptr);
    void add();
    bool notFound() const { return m_notFound; }

Q_SIGNALS:
    void finished(std::optional<IndividualPart> piece);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<PosBloc> m_bloc;
    Part m_part;
    bool m_notFound = false;
    bool m_done = false;
    CustomTextField *m_serial = nullptr;
    QLabel *m_notFoundLabel = nullptr;
};

// The first line in `cart` equal to `position` in every field; -1 when there is none.
int positionIndexIn(const QList<ReceiptPosition> &cart, const ReceiptPosition &position);
// "12,50" for 12.5, "-3,00" for -3: how a field shows an amount or quantity.
QString positionFieldText(double value);

} // namespace pos
