/*
 * Small till dialogs that add a named position to the receipt, change the price or quantity of an
 * existing one, or ask for the individual ID of a part. The form dialogs bind their fields to a
 * draft position, and confirming turns the typed text into an event for the bloc, followed by
 * `finished`. The edit dialogs share one path: they lay out a field with `addField`, check it in
 * `save` and send it through `sendChanged`, which finds the row again by its value. The ID dialog
 * touches no receipt itself: it looks the ID up asynchronously and hands the piece found, or none,
 * to whoever listens to `finished`.
 */
#include "features/pos/dialogs/position_dialogs.h"

#include <cmath>

#include <QCoroTask>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "core/utils/german_number.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/till_screen_logic.h"
#include "features/pos/screens/pos_ui.h"
#include "part_repository/part_repository.h"

namespace pos {

namespace pos_position_dialogs {

ContainerIconButton *button(QWidget *owner, const QString &text, const QString &name)
{
    auto *button = new ContainerIconButton({.text = text}, owner);
    button->setObjectName(name);
    return button;
}

// Starting value of the name dialog's draft, which gives its quantity field 1 to begin with.
ReceiptPosition onePiece()
{
    ReceiptPosition position;
    position.quantity = 1;
    return position;
}

} // namespace pos_position_dialogs

using namespace pos_position_dialogs;

// Matches by equality, so of two equal rows the first one's index comes back; -1 when no row
// equals the position.
int positionIndexIn(const QList<ReceiptPosition> &cart, const ReceiptPosition &position)
{
    return int(cart.indexOf(position));
}

// Fixed two decimals with a decimal comma and no grouping: 1234.5 becomes "1234,50". Further
// decimals are lost in the text, so 0.128 reads "0,13".
QString positionFieldText(double value)
{
    return QString::number(value, 'f', 2).replace(u'.', u',');
}

namespace pos_position_dialogs {

// The quantity as both dialogs that ask for it describe it; an unreadable quantity is one piece.
FieldRow quantityRow(RecordDraft<ReceiptPosition> &draft)
{
    return {.label = QStringLiteral("Menge"),
            .objectName = QStringLiteral("quantityField"),
            .keyboardType = CustomKeyboardType::decimal,
            .required = true,
            .bind = draft.bind([](const ReceiptPosition &position) { return positionFieldText(position.quantity); },
                               [](ReceiptPosition &position, const QString &text) {
                                   position.quantity = parseGermanNumber(text).value_or(1);
                               })};
}

} // namespace pos_position_dialogs

PositionNameDialog::PositionNameDialog(PosBloc &bloc, QWidget *parent)
    : TillFormDialog(bloc, parent)
    , m_draft(m_table, onePiece())
{
    setObjectName(QStringLiteral("positionNameDialog"));
    QVBoxLayout *layout = pos_ui::explainedDialogColumn(
        this, 450, QStringLiteral("Positionsbezeichnung:"),
        QStringLiteral("Geben Sie eine Bezeichnung für die Position an. Diese Bezeichnung "
                       "erscheint auch auf dem Kassenbon."),
        [this] { Q_EMIT finished(); });
    const QList<CustomTextField *> fields = m_table->add(layout, {{.label = QStringLiteral("Bezeichnung"),
                                                                   .objectName = QStringLiteral("nameField"),
                                                                   .required = true,
                                                                   .bind = m_draft.bind(&ReceiptPosition::name)},
                                                                  quantityRow(m_draft)});
    setFirstField(fields.first());
    auto *add = button(this, QStringLiteral("Hinzufügen"), QStringLiteral("addButton"));
    layout->addWidget(add, 0, Qt::AlignRight);
    connect(add, &ContainerIconButton::clicked, this, [this] { this->add(); });
    // Submitting either field does the same as the button.
    for (CustomTextField *field : fields)
        connect(field, &CustomTextField::submitted, this, [this] { this->add(); });
}

// Combines the draft's name and quantity with the price typed on the till's numpad, which is read
// from the bloc's state at this moment. If the draft or the price yields nothing, no event is sent
// and the dialog stays open.
void PositionNameDialog::add()
{
    if (!m_bloc)
        return;
    std::optional<ReceiptPosition> position = m_draft.read();
    if (!position)
        return;
    // The numpad entry counts cents; an entry that is no amount is never taken as 0.
    const std::optional<double> unitPrice = till_screen::priceOfEntry(m_bloc->state().price);
    if (!unitPrice)
        return;
    position->unitPrice = *unitPrice;
    // Rounded after multiplying: 0.3 pieces at 1.99 give 0.597, which is stored as 0.60.
    position->totalPrice = roundToCents(*unitPrice * position->quantity);
    // The dialog has no field for the rate, so every position added here gets 19.
    position->taxRate = 19;
    m_bloc->add(AddReceiptPosition{*position, std::nullopt});
    Q_EMIT finished();
}

// Keeps its own copy of the position as it was at opening; `sendChanged` later uses that copy to
// find the row.
PositionFieldDialog::PositionFieldDialog(PosBloc &bloc, ReceiptPosition position, QWidget *parent)
    : TillFormDialog(bloc, parent)
    , m_position(std::move(position))
{
}

void PositionFieldDialog::addField(QVBoxLayout *layout, FieldRow row)
{
    // Has to be set before the row is added: `add` stores the created field in `m_field` through
    // this pointer, and the lines below use it.
    row.keep = &m_field;
    m_table->add(layout, {row});
    setFirstField(m_field);
    auto *save = button(this, QStringLiteral("Speichern"), QStringLiteral("saveButton"));
    layout->addWidget(save, 0, Qt::AlignRight);
    connect(save, &ContainerIconButton::clicked, this, [this] { this->save(); });
    connect(m_field, &CustomTextField::submitted, this, [this] { this->save(); });
}

// Applies `change` to a copy, so everything else in the position stays as it was at opening.
// Callers must have checked `m_bloc` first, as it is dereferenced here without a test.
void PositionFieldDialog::sendChanged(const std::function<void(ReceiptPosition &)> &change)
{
    // Looked up now instead of remembered from opening, because rows may have moved since. If the
    // row was removed or altered meanwhile, nothing equals `m_position`, no edit is sent and the
    // dialog just finishes.
    const int index = positionIndexIn(m_bloc->state().receiptPositions, m_position);
    if (index >= 0) {
        ReceiptPosition changed = m_position;
        change(changed);
        m_bloc->add(EditReceiptPosition{index, changed});
    }
    Q_EMIT finished();
}

PositionPriceDialog::PositionPriceDialog(PosBloc &bloc, ReceiptPosition position, QWidget *parent)
    : PositionFieldDialog(bloc, std::move(position), parent)
{
    setObjectName(QStringLiteral("positionPriceDialog"));
    QVBoxLayout *layout =
        pos_ui::explainedDialogColumn(this, 450, QStringLiteral("Preis:"),
                                      QStringLiteral("Geben Sie hier den Preis für eine Einheit an, den Sie in dieser "
                                                     "Position aufführen möchten."),
                                      [this] { Q_EMIT finished(); });
    addField(layout, {.label = QStringLiteral("Preis"),
                      .objectName = QStringLiteral("priceField"),
                      .keyboardType = CustomKeyboardType::decimal,
                      .amount = true,
                      .allowNegative = true,
                      .required = true,
                      .bind = m_draft.bind(
                          [](const ReceiptPosition &position) { return positionFieldText(position.unitPrice); },
                          [](ReceiptPosition &position, const QString &text) {
                              // Unreadable text also ends up as 0 in the draft, so `save` has to
                              // test the text itself before it uses this value.
                              position.unitPrice = parseGermanAmount(text).value_or(0);
                          })});
}

void PositionPriceDialog::save()
{
    if (!m_bloc)
        return;
    // Empty is 0; an unreadable price, or one with more than whole cents, is never taken but shows why.
    if (!m_field->text().trimmed().isEmpty() && !parseGermanAmount(m_field->text())) {
        m_field->validate();
        return;
    }
    // `typed` gives a position without the refusal `read` can return, so an empty field gets
    // through as 0 although it is marked required.
    const double unitPrice = m_draft.typed().unitPrice;
    sendChanged([unitPrice](ReceiptPosition &changed) { changed.unitPrice = unitPrice; });
}

PositionQuantityDialog::PositionQuantityDialog(PosBloc &bloc, ReceiptPosition position, QWidget *parent)
    : PositionFieldDialog(bloc, std::move(position), parent)
{
    setObjectName(QStringLiteral("positionQuantityDialog"));
    QVBoxLayout *layout = pos_ui::explainedDialogColumn(
        this, 450, QStringLiteral("Menge:"),
        QStringLiteral("Geben Sie hier eine Menge an, die Sie in dieser Position aufführen möchten."),
        [this] { Q_EMIT finished(); });
    addField(layout, quantityRow(m_draft));
}

void PositionQuantityDialog::save()
{
    if (!m_bloc)
        return;
    const std::optional<ReceiptPosition> typed = m_draft.read();
    if (!typed)
        return;
    double quantity = typed->quantity;
    // Parts sold only whole lose the fraction, towards zero: 2.7 becomes 2 and -2.7 becomes -2.
    // Positions without a part keep it. This comes before the stock check so that 2.7 typed with 2
    // available counts as 2 and passes.
    if (m_position.part && !m_position.part->useFractions)
        quantity = std::trunc(quantity);
    // Taking exactly what is available is allowed: 3 of 3 leaves 0, while 4 of 3 leaves -1 and is
    // refused. Services and positions without a part have no stock limit here. After a refusal the
    // dialog stays open for another quantity.
    if (m_position.part && !m_position.part->service && m_position.part->availableCount - quantity < 0) {
        generateCustomFlushBar(this, QStringLiteral("Es sind nicht mehr genug Teile verfügbar."),
                               QStringLiteral("Fehler"), true)
            ->show();
        return;
    }
    sendChanged([quantity](ReceiptPosition &changed) { changed.quantity = quantity; });
}

ReceiptPositionPositionSerialDialog::ReceiptPositionPositionSerialDialog(PosBloc &bloc, Part part, QWidget *parent)
    : QWidget(parent)
    , m_bloc(&bloc)
    , m_part(std::move(part))
{
    setObjectName(QStringLiteral("serialDialog"));
    QVBoxLayout *layout = pos_ui::explainedDialogColumn(
        this, 450, QStringLiteral("ID"),
        QStringLiteral("Geben Sie die individuelle ID des Produkts mit der Artikelnummer ") + m_part.partNumber +
            QStringLiteral(" ein,\nwelches Sie verkaufen möchten."),
        [this] {
            // Set before the signal so that a lookup still running cannot emit `finished` a second
            // time.
            m_done = true;
            Q_EMIT finished(std::nullopt);
        });
    m_serial = makeField({.label = QStringLiteral("Produkt-ID"), .objectName = QStringLiteral("serialField")}, this);
    layout->addWidget(m_serial);
    m_notFoundLabel =
        new QLabel(QStringLiteral("Die eingegebene individuelle ID konnte nicht gefunden werden\noder passt nicht zu "
                                  "dem Produkt mit der Artikelnummer ") +
                       m_part.partNumber,
                   this);
    m_notFoundLabel->setObjectName(QStringLiteral("notFoundLabel"));
    pos_ui::setTextColor(m_notFoundLabel, pos_ui::red);
    m_notFoundLabel->hide();
    layout->addWidget(m_notFoundLabel);
    auto *add = new ContainerIconButton(
        {.text = QStringLiteral("Hinzufügen"), .tooltip = QStringLiteral("Die individuelle ID\nwird hinzugefügt")},
        this);
    add->setObjectName(QStringLiteral("addButton"));
    layout->addWidget(add, 0, Qt::AlignRight);
    connect(add, &ContainerIconButton::clicked, this, [this] { this->add(); });
}

// Starts the lookup and returns at once; the answer arrives in the last lambda. Pressing the
// button again meanwhile starts another lookup, and the first hit wins because it sets `m_done`.
void ReceiptPositionPositionSerialDialog::add()
{
    if (!m_bloc)
        return;
    const std::shared_ptr<PartRepository> parts = m_bloc->partRepository();
    const QPointer<ReceiptPositionPositionSerialDialog> self(this);
    const QString partNumber = m_part.partNumber;
    const QString shortId = m_serial->text();
    // The coroutine lambda captures nothing and takes its data as parameters by value. Those are
    // copied into the coroutine's frame and survive each suspension, whereas captures would die
    // with the temporary lambda. The shared pointer also keeps the repository alive until the
    // answer is there.
    QCoro::connect(
        [](std::shared_ptr<PartRepository> repository, QString number,
           QString id) -> QCoro::Task<std::optional<IndividualPart>> {
            try {
                co_return co_await repository->validateIndividualPartId(number, id);
            } catch (const std::exception &) {
                co_return std::nullopt; // any failure looks like an unknown id
            }
        }(parts, partNumber, shortId),
        this,
        [self](std::optional<IndividualPart> piece) {
            // The dialog may have been destroyed, closed or already answered by the time the
            // result arrives.
            if (!self || self->m_done)
                return;
            if (piece) {
                // Marked done before emitting, since a receiver may close or delete the dialog;
                // nothing touches `self` afterwards.
                self->m_done = true;
                Q_EMIT self->finished(piece);
                return;
            }
            // A miss leaves `m_done` false, so the ID can be corrected and tried again.
            self->m_notFound = true;
            self->m_notFoundLabel->show();
        });
}

void ReceiptPositionPositionSerialDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Delayed until control is back in the event loop, so the focus is set after the show event
    // has been handled. With `this` as context the call is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { m_serial->focusInput(); });
}

} // namespace pos
