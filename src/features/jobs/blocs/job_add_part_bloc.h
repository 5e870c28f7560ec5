#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "core/bloc/empty_event.h"
#include "part_repository/models/individual_part.h"
#include "part_repository/models/part.h"

class PartRepository;

namespace jobs {

// `deviceError`: a piece that does not fit the job's device; nothing sets it yet.
enum class AddPartJobStatus { loading, loaded, error, deviceError };

struct AddPartJobState {
    AddPartJobStatus status = AddPartJobStatus::loaded;
    QList<IndividualPart> individualParts; // in the order they were added
    QList<Part> queryResults;              // of the newest stock search
    std::optional<IndividualPart> lastPart;
    std::optional<QString> message;  // of the last failure; stays until the next one
    std::optional<QString> deviceId; // of the job's device, fixed at creation

    bool operator==(const AddPartJobState &) const = default;

    AddPartJobState copyWith(AddPartJobStatus nextStatus, std::optional<QList<IndividualPart>> nextParts = {},
                             std::optional<QList<Part>> nextResults = {},
                             std::optional<IndividualPart> nextLastPart = {},
                             std::optional<QString> nextMessage = {}) const;
};

struct LoadInitialParts {
    QList<IndividualPart> parts{};
    bool operator==(const LoadInitialParts &) const = default;
};
struct QueryParts {
    QString text{};
    bool operator==(const QueryParts &) const = default;
};
struct AddPartByEnteredId {
    QString shortId{};
    bool operator==(const AddPartByEnteredId &) const = default;
};
struct AddPartBySearchedPart {
    Part part{};
    bool operator==(const AddPartBySearchedPart &) const = default;
};
struct RemovePartFromList {
    IndividualPart part{};
    bool operator==(const RemovePartFromList &) const = default;
};
struct RemoveLastPartFromList : EmptyEvent<RemoveLastPartFromList> {};

// The working list of the pieces used in one repair, kept while the used-parts dialog is open. It only
// reads pieces and parts; the dialog hands the list to the job editor.
//
// Handlers run side by side: each add appends to the list current when its answer arrives. Of
// overlapping searches the newest wins.
class AddPartJobBloc : public Bloc<AddPartJobState> {
    Q_OBJECT

public:
    AddPartJobBloc(std::optional<QString> deviceId, std::shared_ptr<PartRepository> parts, QObject *parent = nullptr);

    void add(const LoadInitialParts &event);
    void add(const QueryParts &event);
    void add(const AddPartByEnteredId &event);
    void add(const AddPartBySearchedPart &event);
    void add(const RemovePartFromList &event);
    void add(const RemoveLastPartFromList &event);

private:
    QCoro::Task<void> onQueryParts(QString text);
    // Books the piece `lookup` finds; a failure is logged after `logText` and shown with `messageText`.
    QCoro::Task<void> onAddPiece(std::function<QCoro::Task<IndividualPart>()> lookup, QString logText,
                                 QString messageText);
    void appendPiece(const IndividualPart &piece);
    void fail(const QString &logText, const QString &messageText, const std::exception &error);

    std::shared_ptr<PartRepository> m_parts;
    quint64 m_query = 0;
};

} // namespace jobs
