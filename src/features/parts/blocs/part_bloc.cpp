#include "features/parts/blocs/part_bloc.h"

#include <functional>

#include "core/bloc/state_with_status.h"
#include "core/utils/csv_cells.h"
#include "core/utils/enum_texts.h"
#include "device_repository/device_repository.h"
#include "part_repository/part_repository.h"

namespace parts {

namespace {

QString partCsvAvailability(PartAvailabilityStatus status)
{
    static constexpr std::array texts{"Verfügbar", "Warnung", "Nicht verfügbar"};
    return enumText(status, texts);
}

QString partCsvDevices(const QList<Device> &devices)
{
    QStringList models;
    for (const Device &device : devices)
        models << device.model;
    return models.join(QStringLiteral(", "));
}

} // namespace

PartBloc::PartBloc(std::shared_ptr<PartRepository> parts, std::shared_ptr<DeviceRepository> devices, QObject *parent)
    : PagedListBloc<PartState>(QStringLiteral("PartBloc"), PartState{}, parent)
    , m_parts(std::move(parts))
    , m_devices(std::move(devices))
{
}

void PartBloc::onClose()
{
    stopTopic(m_parts);
}

void PartBloc::add(const PartSubscribe &)
{
    if (followsTopic())
        return;
    // Whatever product a message carries, the shown page is asked again with its search text; the
    // filters stay as they are.
    reloadOnTopic(m_parts->parts(),
                  [this] { return onLoad(LoadPart{.offset = state().offset, .query = state().query}); });
}

void PartBloc::add(const LoadPart &event)
{
    run(onLoad(event), QStringLiteral("LoadPart"));
}

QCoro::Task<void> PartBloc::onLoad(LoadPart event)
{
    // Asked once the loading state holds the filters.
    const std::function fetch = [this](QString search, int offset) {
        PartQuery query;
        query.offset = offset;
        query.onlyAvailable = state().showOnlyAvailable;
        query.showHidden = state().showHidden;
        return m_parts->queryParts(std::move(search), query);
    };
    // The page's records stay while the next one loads and after a failure.
    ListLoadRules<PartState> rules{.failureSentence = QStringLiteral("Fehler beim Laden der Teile "),
                                   .base = ListLoadBase::current,
                                   .keep = [event](PartState &next) {
                                       if (event.showOnlyAvailable)
                                           next.showOnlyAvailable = *event.showOnlyAvailable;
                                       if (event.showHidden)
                                           next.showHidden = *event.showHidden;
                                   }};
    co_await loadPage(event.offset, event.query, fetch, std::move(rules));
}

void PartBloc::add(const ToggleVisibility &event)
{
    run(onToggle(event.part), QStringLiteral("ToggleVisibility"));
}

QCoro::Task<void> PartBloc::onToggle(Part part)
{
    emitState(stateWithStatus(state(), PartStatus::loading));
    try {
        const Part changed = part.copyWith(std::nullopt, std::nullopt, !part.hidden);
        co_await guard(m_parts->updatePart(part, changed));
        add(LoadPart{});
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Umschalten der Visibility "), error);
        emitState(stateWithStatus(state(), PartStatus::error,
                                  QStringLiteral("Fehler beim ") +
                                      (part.hidden ? QStringLiteral("ein") : QStringLiteral("aus")) +
                                      QStringLiteral("blenden (") + text + u')'));
    }
}

void PartBloc::add(const OpenDeliveryNote &event)
{
    run(onOpenDeliveryNote(event), QStringLiteral("OpenDeliveryNote"));
}

QCoro::Task<void> PartBloc::onOpenDeliveryNote(OpenDeliveryNote event)
{
    PartState next = state();
    next.individualPartId = event.individualPartId ? event.individualPartId : next.individualPartId;
    next.deliveryNoteNumber = event.deliveryNoteNumber ? event.deliveryNoteNumber : next.deliveryNoteNumber;
    const bool hasNumber = event.deliveryNoteNumber && !event.deliveryNoteNumber->isEmpty();
    if (hasNumber || !event.individualPartId || event.individualPartId->isEmpty()) {
        next.status = PartStatus::openDeliveryNote;
        emitState(next);
        co_return;
    }
    // A scanned piece ("pt-" code) comes with its short id only: it opens the delivery note it came
    // with, or its product when it came without one.
    next.status = PartStatus::loading;
    emitState(next);
    try {
        const IndividualPart piece = co_await guard(m_parts->resolveShort(*event.individualPartId));
        PartState opened = state();
        if (piece.deliveryNote && !piece.deliveryNote->partDeliveryNoteNumber.isEmpty()) {
            opened.deliveryNoteNumber = piece.deliveryNote->partDeliveryNoteNumber;
            opened.status = PartStatus::openDeliveryNote;
        } else {
            opened.targetPart = piece.part;
            opened.status = PartStatus::openPart;
        }
        emitState(opened);
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden des Einzelteils "), error);
        emitState(stateWithStatus(state(), PartStatus::error, text));
    }
}

void PartBloc::add(const ExportCsvPart &)
{
    run(onExportParts(), QStringLiteral("ExportCsvPart"));
}

QCoro::Task<void> PartBloc::onExportParts()
{
    const auto collect = [this]() -> QCoro::Task<PartState> {
        // Hidden products included.
        const std::function fetchProducts = [repository = m_parts](int offset) {
            PartQuery query;
            query.showHidden = true;
            query.offset = offset;
            return repository->queryParts(QString(), query);
        };
        const QList<Part> parts = co_await fetchEveryPage<Part>(fetchProducts);
        const std::function fetchPieces = [repository = m_parts](int offset) {
            IndividualPartQuery query;
            query.offset = offset;
            return repository->listIndividualParts(std::nullopt, std::nullopt, query);
        };
        const QList<IndividualPart> pieces = co_await fetchEveryPage<IndividualPart>(fetchPieces);
        PartState done = state();
        done.status = PartStatus::csvSuccess;
        done.csvData = QList<PartCsvRows>{productCsvRows(parts), pieceCsvRows(pieces)};
        co_return done;
    };
    return exportCsv(collect, QStringLiteral("Fehler beim Exportieren der Produkte "));
}

void PartBloc::add(const ExportCsvInventory &)
{
    run(onExportInventory(), QStringLiteral("ExportCsvInventory"));
}

QCoro::Task<void> PartBloc::onExportInventory()
{
    const auto download = [this]() -> QCoro::Task<PartState> {
        co_await guard(m_parts->downloadInventoryCsv());
        // The backend's file is saved already; rows of an earlier product export must not be written
        // again.
        PartState done = state();
        done.status = PartStatus::csvSuccess;
        done.csvData = std::nullopt;
        co_return done;
    };
    return exportCsv(download, QStringLiteral("Fehler beim generieren der Inventur CSV "));
}

PartCsvRows PartBloc::productCsvRows(const QList<Part> &parts)
{
    PartCsvRows rows;
    rows.append({QStringLiteral("Verfügbarkeit"), QStringLiteral("Nummer"), QStringLiteral("Bezeichnung"),
                 QStringLiteral("Farbe"), QStringLiteral("B2B (Netto)"), QStringLiteral("B2C (Brutto)"),
                 QStringLiteral("Verfügbar"), QStringLiteral("Lager"), QStringLiteral("Ausgeblendet"),
                 QStringLiteral("Beschreibung"), QStringLiteral("Qualität"), QStringLiteral("Geräte"),
                 QStringLiteral("Steuersatz"), QStringLiteral("Warnen bei"), QStringLiteral("Dienstleistung"),
                 QStringLiteral("Anteilige Stückzahlen"), QStringLiteral("Seriennummer"), QStringLiteral("Favorit")});
    const auto yesNo = [](bool value) {
        return value ? QStringLiteral("ja") : QStringLiteral("nein");
    };
    for (const Part &part : parts) {
        rows.append({partCsvAvailability(part.partStatus), csvTextCell(part.partNumber), csvTextCell(part.name),
                     csvTextCell(part.color.value_or(QString())), part.priceNettoB2B, part.priceBruttoB2C,
                     part.availableCount, csvTextCell(part.storage), yesNo(part.hidden), csvTextCell(part.description),
                     csvTextCell(part.quality), csvTextCell(partCsvDevices(part.devices)),
                     part.tax ? QVariant(part.tax->taxRate) : QVariant(QString()), part.warnAt, yesNo(part.service),
                     yesNo(part.useFractions), yesNo(part.useSerial), yesNo(part.favorite)});
    }
    return rows;
}

PartCsvRows PartBloc::pieceCsvRows(const QList<IndividualPart> &pieces)
{
    PartCsvRows rows;
    rows.append({QStringLiteral("Produkt-ID"), QStringLiteral("Produktnummer"), QStringLiteral("Produktbezeichnung"),
                 QStringLiteral("Einkaufspreis"), QStringLiteral("Genutzt"), QStringLiteral("Lieferant"),
                 QStringLiteral("Lieferscheinnummer"), QStringLiteral("Bestellt am"), QStringLiteral("Geliefert am"),
                 QStringLiteral("Auftrag"), QStringLiteral("Rechnung")});
    for (const IndividualPart &piece : pieces) {
        const auto &note = piece.deliveryNote;
        rows.append({csvTextCell(piece.shortId), csvTextCell(piece.part.partNumber), csvTextCell(piece.part.name),
                     piece.purchasePrice, piece.used ? QStringLiteral("ja") : QStringLiteral("nein"),
                     csvTextCell(note ? note->supplier : QString()),
                     csvTextCell(note ? note->partDeliveryNoteNumber : QString()),
                     note ? csvDateCell(note->orderedOn) : QString(), note ? csvDateCell(note->deliveredOn) : QString(),
                     csvTextCell(piece.jobNumber.value_or(QString())),
                     csvTextCell(piece.invoiceNumber.value_or(QString()))});
    }
    return rows;
}

} // namespace parts
