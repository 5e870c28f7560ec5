#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "device_repository/models/device.h"
#include "part_repository/models/part.h"

class DeviceRepository;
class PartRepository;
class PdfPrinter;

namespace parts {

enum class AddPartStatus { initial, loading, loaded, saved, error };

struct AddPartState {
    AddPartStatus status = AddPartStatus::initial;
    bool isDelivery = true;
    QDateTime orderedOn;
    std::optional<QDateTime> deliveredOn;
    std::optional<QList<Part>> parts;
    std::optional<QList<int>> partsCount;
    std::optional<QList<double>> purchasePrices;
    std::optional<QList<QList<Device>>> devices;
    std::optional<QString> deliveryNoteFile;
    std::optional<QByteArray> deliveryNoteBytes;
    std::optional<QString> message;
    bool messageOverride = false;

    bool operator==(const AddPartState &) const = default;

    int positionCount() const { return parts ? int(parts->size()) : 0; }

    // A new state of status `next`; `messageOverride` goes back to false unless given, `message`
    // keeps its text unless given.
    AddPartState with(AddPartStatus next, std::optional<QString> nextMessage = std::nullopt,
                      bool override = false) const
    {
        AddPartState state = *this;
        state.status = next;
        if (nextMessage)
            state.message = nextMessage;
        state.messageOverride = override;
        return state;
    }
};

struct PartChanged {
    Part part;
    int count = 1;
    double purchasePrice = 0;
    QList<Device> devices;
    std::optional<int> index{};
};
struct ChangeData {
    std::optional<QDateTime> orderedOn{};
    std::optional<QDateTime> deliveredOn{};
};
// The path of the picked file; none when the pick was cancelled.
struct ChangedDeliveryNotePdf {
    std::optional<QString> file{};
};
struct RemovePartFromDelivery {
    int index = 0;
};
struct AddDelivery {
    QString supplier;
    QString deliveryNoteNumber;
};
struct GenerateNewPartLabelPdf {
    QString deliveryNoteNumber;
};

// Goods-in: the positions of one supplier delivery (with its note and PDF) or of a batch of new
// products, stored on the backend in one request, then the labels of the pieces it created.
class AddPartBloc : public Bloc<AddPartState> {
    Q_OBJECT

public:
    static constexpr qint64 maxPdfBytes = 1'048'576;

    AddPartBloc(bool isDelivery, std::shared_ptr<DeviceRepository> devices, std::shared_ptr<PartRepository> parts,
                std::shared_ptr<PdfPrinter> printer, std::function<QDateTime()> clock = {}, QObject *parent = nullptr);

    std::shared_ptr<DeviceRepository> deviceRepository() const { return m_devices; }
    std::shared_ptr<PartRepository> partRepository() const { return m_parts; }
    QDateTime now() const;

    void add(const PartChanged &event);
    void add(const ChangeData &event);
    void add(const ChangedDeliveryNotePdf &event);
    void add(const RemovePartFromDelivery &event);
    void add(const AddDelivery &event);
    void add(const GenerateNewPartLabelPdf &event);

private:
    QCoro::Task<void> onSave(AddDelivery event);
    QCoro::Task<void> onLabels(QString number);
    // Edits after a failure or a save leave that status: the screen would otherwise report the old
    // failure or success again on every edit.
    AddPartState edited() const;

    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<PartRepository> m_parts;
    // Prints the labels of the pieces a delivery created.
    std::shared_ptr<PdfPrinter> m_printer;
    std::function<QDateTime()> m_clock;
    bool m_saving = false;
    // The positions as last stored: saving them again would take the same goods in twice.
    std::optional<AddPartState> m_stored;
};

} // namespace parts
