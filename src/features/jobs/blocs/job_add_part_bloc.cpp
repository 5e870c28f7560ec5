#include "features/jobs/blocs/job_add_part_bloc.h"

#include "part_repository/part_repository.h"

namespace jobs {

AddPartJobState AddPartJobState::copyWith(AddPartJobStatus nextStatus, std::optional<QList<IndividualPart>> nextParts,
                                          std::optional<QList<Part>> nextResults,
                                          std::optional<IndividualPart> nextLastPart,
                                          std::optional<QString> nextMessage) const
{
    AddPartJobState next = *this;
    next.status = nextStatus;
    if (nextParts)
        next.individualParts = std::move(*nextParts);
    if (nextResults)
        next.queryResults = std::move(*nextResults);
    if (nextLastPart)
        next.lastPart = std::move(nextLastPart);
    if (nextMessage)
        next.message = std::move(nextMessage);
    return next;
}

AddPartJobBloc::AddPartJobBloc(std::optional<QString> deviceId, std::shared_ptr<PartRepository> parts, QObject *parent)
    : Bloc<AddPartJobState>(QStringLiteral("AddPartJobBloc"), AddPartJobState{}, parent)
    , m_parts(std::move(parts))
{
    AddPartJobState initial = state();
    initial.deviceId = std::move(deviceId);
    emitState(initial);
}

void AddPartJobBloc::fail(const QString &logText, const QString &messageText, const std::exception &error)
{
    const QString text = logError(logText, error);
    emitState(state().copyWith(AddPartJobStatus::error, {}, {}, {}, messageText + text + QStringLiteral(")")));
}

void AddPartJobBloc::add(const LoadInitialParts &event)
{
    emitState(state().copyWith(AddPartJobStatus::loading));
    emitState(state().copyWith(AddPartJobStatus::loaded, event.parts));
}

void AddPartJobBloc::add(const QueryParts &event)
{
    emitState(state().copyWith(AddPartJobStatus::loading));
    run(onQueryParts(event.text), QStringLiteral("QueryParts"));
}

QCoro::Task<void> AddPartJobBloc::onQueryParts(QString text)
{
    const quint64 request = ++m_query;
    try {
        const std::pair<qint64, QList<Part>> page = co_await guard(m_parts->queryParts(text));
        // An older search answering late must not replace the results of a newer one.
        if (request != m_query)
            co_return;
        emitState(state().copyWith(AddPartJobStatus::loaded, {}, page.second));
    } catch (const std::exception &error) {
        if (request != m_query)
            co_return;
        fail(QStringLiteral("Fehler beim Suchen von Teilen "),
             QStringLiteral("Beim Suchen der Produkte ist ein Fehler aufgetreten ("), error);
    }
}

void AddPartJobBloc::add(const AddPartByEnteredId &event)
{
    emitState(state().copyWith(AddPartJobStatus::loading));
    const auto lookup = [parts = m_parts, shortId = event.shortId] {
        return parts->getIndividualPartByShort(shortId);
    };
    run(onAddPiece(lookup, QStringLiteral("Fehler beim hinzufügen von Teilen "),
                   QStringLiteral("Beim Hinzufügen des Produktes ist ein Fehler aufgetreten (")),
        QStringLiteral("AddPartByEnteredId"));
}

void AddPartJobBloc::add(const AddPartBySearchedPart &event)
{
    emitState(state().copyWith(AddPartJobStatus::loading));
    const auto lookup = [parts = m_parts, part = event.part] {
        return parts->getIndividualPartByPart(part);
    };
    run(onAddPiece(lookup, QStringLiteral("Fehler beim hinzufügen von gesuchten Teilen "),
                   QStringLiteral("Beim Hinzufügen des ausgewählten Produktes ist ein Fehler aufgetreten (")),
        QStringLiteral("AddPartBySearchedPart"));
}

QCoro::Task<void> AddPartJobBloc::onAddPiece(std::function<QCoro::Task<IndividualPart>()> lookup, QString logText,
                                             QString messageText)
{
    try {
        const IndividualPart piece = co_await guard(lookup());
        appendPiece(piece);
    } catch (const std::exception &error) {
        fail(logText, messageText, error);
    }
}

void AddPartJobBloc::appendPiece(const IndividualPart &piece)
{
    // The look-up does not know the list: the same label scanned twice would book one piece twice.
    for (const IndividualPart &held : state().individualParts) {
        const bool sameStored = !piece.individualPartId.isEmpty() && held.individualPartId == piece.individualPartId;
        const bool sameLabel = !piece.shortId.isEmpty() && held.shortId == piece.shortId;
        if (sameStored || sameLabel) {
            emitState(state().copyWith(AddPartJobStatus::error, {}, {}, {},
                                       QStringLiteral("Beim Hinzufügen des Produktes ist ein Fehler aufgetreten (") +
                                           QStringLiteral("Das Teil %1 ist bereits in der Liste)").arg(piece.shortId)));
            return;
        }
    }
    QList<IndividualPart> parts = state().individualParts;
    parts.append(piece);
    emitState(state().copyWith(AddPartJobStatus::loaded, parts, {}, piece));
}

void AddPartJobBloc::add(const RemovePartFromList &event)
{
    QList<IndividualPart> parts = state().individualParts;
    const qsizetype index = parts.indexOf(event.part);
    if (index >= 0)
        parts.removeAt(index);
    emitState(state().copyWith(AddPartJobStatus::loaded, parts));
}

void AddPartJobBloc::add(const RemoveLastPartFromList &)
{
    if (state().lastPart)
        add(RemovePartFromList{*state().lastPart});
}

} // namespace jobs
