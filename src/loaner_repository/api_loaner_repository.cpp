/*
 * Serves the shop's loaners from the backend by handing routes, topic and record parsing to
 * ApiRecordRepository. The methods here choose the path and pass the record on; the base class's
 * task is returned as it is, without a coroutine of their own.
 */
#include "loaner_repository/api_loaner_repository.h"

#include "api_repository/entity_reader.h"
#include "loaner_repository/entities/loaner_entity.h"

namespace {

// Answers are read as LoanerEntity and handed out as Loaner.
constexpr auto readLoaner = &readThroughEntity<Loaner, LoanerEntity>;

} // namespace

ApiLoanerRepository::ApiLoanerRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api),
                          {QStringLiteral("/loaners"), QStringLiteral("loaners"), QStringLiteral("loaner"),
                           QStringLiteral("Failed to parse loaner data: "), readLoaner})
{
}

TopicStream *ApiLoanerRepository::loaner()
{
    return recordStream();
}

QCoro::Task<std::pair<qint64, QList<Loaner>>> ApiLoanerRepository::queryLoaners(QString search, int offset,
                                                                                bool showOnlyFree)
{
    // The two routes differ in the path alone: offset and search are applied to both in the same
    // way.
    const QString route = showOnlyFree ? QStringLiteral("/free-loaners") : QStringLiteral("/loaners");
    return queryRecords(recordSearchPath(route, offset, search));
}

QCoro::Task<Loaner> ApiLoanerRepository::createLoaner(Loaner loaner)
{
    return createRecord(std::move(loaner));
}

QCoro::Task<Loaner> ApiLoanerRepository::updateLoaner(Loaner loaded, Loaner edited)
{
    // The path comes from the loaded loaner and the body from the edited one, so an id changed
    // while editing cannot redirect the request.
    return updateRecord(recordPath(loaded.loanerId), std::move(edited));
}

QCoro::Task<void> ApiLoanerRepository::deleteLoaner(Loaner loaner)
{
    return deleteRecord(recordPath(loaner.loanerId));
}
