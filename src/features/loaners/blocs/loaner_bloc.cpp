#include "features/loaners/blocs/loaner_bloc.h"

#include <functional>

#include "core/utils/csv_cells.h"
#include "core/utils/file_helpers.h"
#include "loaner_repository/loaner_repository.h"

namespace loaners {

namespace {

QString loanerCsvHistory(const QList<LoanerHistory> &history)
{
    QStringList lines;
    for (const LoanerHistory &entry : history)
        lines << entry.date.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")) + QStringLiteral(": ") +
                     entry.message;
    return lines.join(QStringLiteral(" | "));
}

} // namespace

LoanerBloc::LoanerBloc(std::shared_ptr<LoanerRepository> repository, CsvWriter writer, QString serialHeading,
                       QObject *parent)
    : PagedListBloc<LoanerState>(QStringLiteral("LoanerBloc"), LoanerState{}, parent)
    , m_repository(std::move(repository))
    , m_writer(writer ? std::move(writer) : CsvWriter([](QList<QVariantList> rows) {
        return saveCsvFile(QStringLiteral("Leihgeräte"), std::move(rows), nullptr);
    }))
    , m_serialHeading(std::move(serialHeading))
{
}

void LoanerBloc::onClose()
{
    stopTopic(m_repository);
}

void LoanerBloc::add(const LoanerSubscribe &)
{
    reloadOnTopic(m_repository->loaner(), [this] { return onLoad(LoadLoaner{state().offset, state().query}); });
}

void LoanerBloc::add(const LoadLoaner &event)
{
    run(onLoad(event), QStringLiteral("LoadLoaner"));
}

QCoro::Task<void> LoanerBloc::onLoad(LoadLoaner event)
{
    const std::function fetch = [repository = m_repository](QString search, int offset) {
        return repository->queryLoaners(std::move(search), offset);
    };
    co_await loadPage(event.offset, event.query, fetch, QString(), KeptListQuery::asked);
}

void LoanerBloc::add(const ExportCsvLoaner &)
{
    run(onExport(), QStringLiteral("ExportCsvLoaner"));
}

QCoro::Task<void> LoanerBloc::onExport()
{
    const auto write = [this]() -> QCoro::Task<LoanerState> {
        const std::function fetchPage = [repository = m_repository](int offset) {
            return repository->queryLoaners(QString(), offset);
        };
        const QList<Loaner> all = co_await fetchEveryPage<Loaner>(fetchPage);
        QList<QVariantList> rows = csvRows(all, m_serialHeading);
        // Success is reported only once the file is written.
        co_await guard(m_writer(rows));
        co_return state().copyWith(LoanerStatus::csvSuccess, std::move(rows));
    };
    return exportCsv(write, QStringLiteral("Fehler beim Exportieren der Leihgeräte "));
}

QList<QVariantList> LoanerBloc::csvRows(const QList<Loaner> &loaners, const QString &serialHeading)
{
    QList<QVariantList> rows;
    rows.append({QStringLiteral("Name"), QStringLiteral("Modell"), serialHeading, QStringLiteral("Auftrag"),
                 QStringLiteral("Gruppe"), QStringLiteral("Hersteller"), QStringLiteral("Historie"),
                 QStringLiteral("Leihgerät-ID")});
    for (const Loaner &loaner : loaners) {
        rows.append({csvTextCell(loaner.name), csvTextCell(loaner.device.model), csvTextCell(loaner.imei),
                     csvTextCell(loaner.jobNumber.value_or(QString())), csvTextCell(loaner.device.group),
                     csvTextCell(loaner.device.manufacturer.name), csvTextCell(loanerCsvHistory(loaner.history)),
                     csvTextCell(loaner.loanerId)});
    }
    return rows;
}

} // namespace loaners
