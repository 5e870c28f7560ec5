#include "features/parts/blocs/add_part_bloc.h"

#include <QFile>
#include <QFileInfo>

#include "core/logging/logger.h"
#include "core/utils/pdf_printer.h"
#include "device_repository/device_repository.h"
#include "features/parts/blocs/part_details_bloc.h"
#include "part_repository/part_repository.h"

namespace parts {

namespace {

// Positions and dates: what a stored delivery consists of.
bool addPartSameGoods(const AddPartState &a, const AddPartState &b)
{
    return a.parts.value_or(QList<Part>()) == b.parts.value_or(QList<Part>()) &&
           a.partsCount.value_or(QList<int>()) == b.partsCount.value_or(QList<int>()) &&
           a.purchasePrices.value_or(QList<double>()) == b.purchasePrices.value_or(QList<double>()) &&
           a.orderedOn == b.orderedOn && a.deliveredOn == b.deliveredOn && a.deliveryNoteBytes == b.deliveryNoteBytes;
}

// The rows of a delivery are four lists kept in step: the part, its count, its purchase price and
// the devices it fits.
struct DeliveryRows {
    QList<Part> parts;
    QList<int> counts;
    QList<double> prices;
    QList<QList<Device>> devices;

    static DeliveryRows of(const AddPartState &state)
    {
        return {state.parts.value_or(QList<Part>()), state.partsCount.value_or(QList<int>()),
                state.purchasePrices.value_or(QList<double>()), state.devices.value_or(QList<QList<Device>>())};
    }

    void put(qsizetype row, const Part &part, int count, double price, const QList<Device> &fits)
    {
        parts[row] = part;
        counts[row] = count;
        prices[row] = price;
        devices[row] = fits;
    }

    void append(const Part &part, int count, double price, const QList<Device> &fits)
    {
        parts.append(part);
        counts.append(count);
        prices.append(price);
        devices.append(fits);
    }

    void removeAt(qsizetype row)
    {
        parts.removeAt(row);
        counts.removeAt(row);
        prices.removeAt(row);
        devices.removeAt(row);
    }

    void storeIn(AddPartState &state) const
    {
        state.parts = parts;
        state.partsCount = counts;
        state.purchasePrices = prices;
        state.devices = devices;
    }
};

} // namespace

AddPartBloc::AddPartBloc(bool isDelivery, std::shared_ptr<DeviceRepository> devices,
                         std::shared_ptr<PartRepository> parts, std::shared_ptr<PdfPrinter> printer,
                         std::function<QDateTime()> clock, QObject *parent)
    : Bloc<AddPartState>(QStringLiteral("AddPartBloc"), AddPartState{}, parent)
    , m_devices(std::move(devices))
    , m_parts(std::move(parts))
    , m_printer(std::move(printer))
    , m_clock(std::move(clock))
{
    AddPartState initial;
    initial.isDelivery = isDelivery;
    initial.orderedOn = now().addSecs(-86'400);
    emitState(initial);
}

QDateTime AddPartBloc::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

AddPartState AddPartBloc::edited() const
{
    const AddPartStatus status = state().status;
    if (status == AddPartStatus::error || status == AddPartStatus::saved)
        return state().with(AddPartStatus::loaded);
    return state().with(status);
}

void AddPartBloc::add(const PartChanged &event)
{
    AddPartState next = edited();
    DeliveryRows rows = DeliveryRows::of(next);

    Part part = event.part;
    part.devices = event.devices;
    if (part.partNumber.isEmpty())
        part.partNumber = generatedPartNumber(part);

    if (event.index && *event.index >= 0 && *event.index < rows.parts.size())
        rows.put(*event.index, part, event.count, event.purchasePrice, event.devices);
    else
        rows.append(part, event.count, event.purchasePrice, event.devices);
    rows.storeIn(next);
    emitState(next);
}

void AddPartBloc::add(const ChangeData &event)
{
    if (!event.orderedOn && !event.deliveredOn)
        return;
    AddPartState next = edited();
    if (event.orderedOn)
        next.orderedOn = *event.orderedOn;
    if (event.deliveredOn)
        next.deliveredOn = event.deliveredOn;
    emitState(next);
}

void AddPartBloc::add(const ChangedDeliveryNotePdf &event)
{
    if (!event.file)
        return;
    emitState(state().with(AddPartStatus::loading));
    const QFileInfo info(*event.file);
    if (info.size() > maxPdfBytes) {
        emitState(
            state().with(AddPartStatus::error,
                         QStringLiteral("Die Datei ist zu groß. Wählen Sie eine Datei mit einer Größe von unter 1 "
                                        "MB aus"),
                         true));
        return;
    }
    QFile file(*event.file);
    if (!file.open(QIODevice::ReadOnly)) {
        logger().error(QStringLiteral("Fehler beim Lesen des Lieferscheins ") + file.errorString());
        emitState(state().with(AddPartStatus::error,
                               QStringLiteral("Der Lieferschein konnte nicht gelesen werden. Bitte prüfen Sie, ob die "
                                              "Datei noch vorhanden ist und geöffnet werden darf."),
                               true));
        return;
    }
    AddPartState next = state().with(AddPartStatus::loaded);
    next.deliveryNoteFile = info.absoluteFilePath();
    next.deliveryNoteBytes = file.readAll();
    emitState(next);
}

void AddPartBloc::add(const RemovePartFromDelivery &event)
{
    AddPartState next = state().with(AddPartStatus::loaded);
    DeliveryRows rows = DeliveryRows::of(next);
    if (event.index < 0 || event.index >= rows.parts.size())
        return;
    rows.removeAt(event.index);
    rows.storeIn(next);
    emitState(next);
}

void AddPartBloc::add(const AddDelivery &event)
{
    // One delivery per press and per set of goods: a second press while the first save runs, or a
    // press after these goods were stored, must not book the stock twice.
    if (m_saving)
        return;
    if (m_stored && addPartSameGoods(*m_stored, state())) {
        logger().info(QStringLiteral("Lieferung bereits gespeichert"));
        return;
    }
    m_saving = true;
    run(onSave(event), QStringLiteral("AddDelivery"));
}

QCoro::Task<void> AddPartBloc::onSave(AddDelivery event)
{
    emitState(state().with(AddPartStatus::loading));
    const AddPartState saving = state();
    try {
        std::optional<PartDeliveryNote> note;
        std::optional<QByteArray> bytes;
        if (saving.isDelivery) {
            PartDeliveryNote delivery;
            delivery.partDeliveryNoteNumber = event.deliveryNoteNumber;
            delivery.supplier = event.supplier;
            delivery.orderedOn = saving.orderedOn;
            delivery.deliveredOn = saving.deliveredOn.value_or(now());
            note = delivery;
            bytes = saving.deliveryNoteBytes;
        }
        QList<Part> parts = saving.parts.value_or(QList<Part>());
        QList<int> counts = saving.partsCount.value_or(QList<int>());
        QList<double> prices = saving.purchasePrices.value_or(QList<double>());
        const std::optional<PartDeliveryNote> stored =
            co_await guard(m_parts->createDelivery(parts, counts, prices, note, bytes));
        m_saving = false;
        m_stored = saving;
        emitState(state().with(AddPartStatus::saved));
        if (stored && !stored->partDeliveryNoteNumber.isEmpty())
            add(GenerateNewPartLabelPdf{stored->partDeliveryNoteNumber});
    } catch (const std::exception &error) {
        m_saving = false;
        const QString text = logError(QStringLiteral("Fehler beim Erstellen einer Lieferung "), error);
        emitState(state().with(AddPartStatus::error, text));
    }
}

void AddPartBloc::add(const GenerateNewPartLabelPdf &event)
{
    run(onLabels(event.deliveryNoteNumber), QStringLiteral("GenerateNewPartLabelPdf"));
}

QCoro::Task<void> AddPartBloc::onLabels(QString number)
{
    emitState(state().with(AddPartStatus::loading));
    try {
        std::optional<QString> delivery = number;
        const std::optional<QStringList> noShorts;
        const QString path = co_await guard(m_parts->getLabelPdf(noShorts, delivery));
        if (!path.isEmpty()) {
            if (!m_printer)
                throw std::runtime_error("Es ist kein Drucker eingerichtet");
            // The print dialog is modal: the page must not wait under its busy overlay meanwhile.
            emitState(state().with(AddPartStatus::loaded));
            printSavedPdf(*m_printer, path, QStringLiteral("Etiketten ") + number);
        }
        emitState(state().with(AddPartStatus::loaded));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim erstellen der PDF in den Teilen "), error);
        emitState(
            state().with(AddPartStatus::error, QStringLiteral("Fehler bei der PDF Erstellung (") + text + u')', true));
    }
}

} // namespace parts
