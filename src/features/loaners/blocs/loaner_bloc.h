#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>

#include "core/bloc/paged_list_bloc.h"
#include "core/bloc/replace_if_given.h"
#include "core/bloc/state_with_status.h"
#include "loaner_repository/models/loaner.h"

class LoanerRepository;

namespace loaners {

enum class LoanerStatus { loading, loaded, error, csvSuccess };

struct LoanerState : SearchedListState<Loaner, LoanerStatus> {
    std::optional<QList<QVariantList>> csvData;

    bool operator==(const LoanerState &) const = default;

    // Keeps records, count, offset and search text; the rows and the message are kept unless given.
    LoanerState copyWith(LoanerStatus nextStatus, std::optional<QList<QVariantList>> nextCsvData = std::nullopt,
                         std::optional<QString> nextMessage = std::nullopt) const
    {
        LoanerState next = stateWithStatus(*this, nextStatus, std::move(nextMessage));
        replaceIfGiven(next.csvData, std::move(nextCsvData));
        return next;
    }
};

struct LoanerSubscribe {};
struct LoadLoaner {
    std::optional<int> offset;
    std::optional<QString> query;
};
struct ExportCsvLoaner {};

// The loaner list's holder: one page of 25 loaners with search, live reload and the CSV of every
// loaner.
class LoanerBloc : public PagedListBloc<LoanerState> {
    Q_OBJECT

public:
    // Writes the rows of the export and returns the file's path (the program: Downloads).
    using CsvWriter = std::function<QCoro::Task<QString>(QList<QVariantList>)>;

    // `serialHeading` names the serial-number column of the export as the list names it.
    explicit LoanerBloc(std::shared_ptr<LoanerRepository> repository, CsvWriter writer = {},
                        QString serialHeading = QStringLiteral("Seriennummer"), QObject *parent = nullptr);

    void add(const LoanerSubscribe &event);
    void add(const LoadLoaner &event);
    void add(const ExportCsvLoaner &event);

    // The export's rows: a heading row, then per loaner the list's columns in order and its other plain
    // fields; text that a spreadsheet would run as a formula is defused.
    static QList<QVariantList> csvRows(const QList<Loaner> &loaners, const QString &serialHeading);

private:
    QCoro::Task<void> onLoad(LoadLoaner event);
    QCoro::Task<void> onExport();
    void onClose() override;

    std::shared_ptr<LoanerRepository> m_repository;
    CsvWriter m_writer;
    QString m_serialHeading;
};

} // namespace loaners
