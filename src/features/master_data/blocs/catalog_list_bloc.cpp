/*
 * Implements the shared list holder once for five record types and binds each type to its
 * repository through a set of functions. A load, a topic message and an export all end in those
 * functions, so the template itself knows no repository. Subscribing connects the topic to a
 * reload of the current page; closing cuts that connection and then cancels the repository's
 * subscription. The concrete holders at the end only choose a name and a source and keep their
 * repositories.
 */
#include "features/master_data/blocs/catalog_list_bloc.h"

#include "condition_repository/condition_repository.h"
#include "core/topics/topic_stream.h"
#include "device_repository/device_repository.h"
#include "error_repository/error_repository.h"
#include "features/master_data/blocs/master_data_list_blocs.h"
#include "process_repository/process_repository.h"
#include "status_repository/status_repository.h"

namespace master_data {

template <typename Record>
CatalogListBloc<Record>::CatalogListBloc(QString name, CatalogListSource<Record> source, QObject *parent)
    : PagedListBloc<State>(std::move(name), State{}, parent)
    , m_source(std::move(source))
{
}

// Disconnects before the members and base parts are destroyed, since the listener's lambda uses
// this object's state. If nothing was ever connected, the call does nothing.
template <typename Record> CatalogListBloc<Record>::~CatalogListBloc()
{
    QObject::disconnect(m_listener);
}

template <typename Record> void CatalogListBloc<Record>::add(const LoadCatalogPage &event)
{
    // The event is passed on by value, so the coroutine owns its copy even when the caller's event
    // was a temporary that is gone by the time the page arrives.
    this->run(onLoad(event), QStringLiteral("Load"));
}

template <typename Record> void CatalogListBloc<Record>::add(const CatalogSubscribe &)
{
    // A second subscribe while connected is ignored; otherwise one topic message would start two
    // reloads. A source without a topic function has no live reload, and calling the empty
    // function would throw.
    if (m_listener || !m_source.topic)
        return;
    // The message's content is not read: any message means the page may be out of date. Passing
    // this as context also ties the connection to the object's lifetime.
    m_listener = QObject::connect(m_source.topic(), &TopicStream::message, this, [this](const TopicMessage &) {
        // Offset and query are read when the message arrives, not when subscribing, so the reload
        // follows the user's latest page and search. After a failed load the offset is none, and
        // the next message loads the first page.
        if (!this->isClosed())
            add(LoadCatalogPage{.offset = this->state().offset, .query = this->state().query});
    });
}

template <typename Record> void CatalogListBloc<Record>::add(const ExportCatalogCsv &)
{
    this->run(onExport(), QStringLiteral("ExportCsv"));
}

template <typename Record> void CatalogListBloc<Record>::onClose()
{
    // The listener goes first, so no message arriving during the cancellation can start another
    // load.
    QObject::disconnect(m_listener);
    if (!m_source.cancelSubscription)
        return;
    // The lambda captures nothing and takes the function as a parameter on purpose. The closure
    // dies at the end of this statement, while a parameter taken by value is copied into the
    // coroutine's frame and stays valid until the cancellation finishes.
    this->run(
        [](std::function<QCoro::Task<void>()> cancel) -> QCoro::Task<void> {
            co_await cancel();
        }(m_source.cancelSubscription),
        QStringLiteral("cancelSubscription"));
}

template <typename Record> QCoro::Task<void> CatalogListBloc<Record>::onLoad(LoadCatalogPage event)
{
    // The source's query function does the fetching and the base class the paging, so this step
    // only joins the two with the sentence for the log.
    co_await this->loadPage(event.offset, event.query, m_source.query, m_source.loadLogSentence,
                            KeptListQuery::searched);
}

template <typename Record> QCoro::Task<void> CatalogListBloc<Record>::onExport()
{
    // Produces the state to show once the download is done; it is handed to the base class, which
    // runs the export.
    const auto download = [this]() -> QCoro::Task<CatalogListState<Record>> {
        // If the download throws, the next line is not reached and no success state is built.
        co_await this->guard(m_source.downloadCsv());
        // The state is read after the wait and copied, so a page that loaded during the download
        // stays on screen and only the status changes.
        co_return this->state().copyWith(CatalogListStatus::csvSuccess);
    };
    return this->exportCsv(download, QStringLiteral("Fehler beim Exportieren der ") + m_source.exportLogWord + u' ');
}

// The member definitions are in this source file, so each record type needs its own instantiation
// here; a type without one would fail at link time.
template class CatalogListBloc<Device>;
template class CatalogListBloc<Error>;
template class CatalogListBloc<Status>;
template class CatalogListBloc<Condition>;
template class CatalogListBloc<Process>;

namespace {

// Every source function holds its own reference to the repository, so a copy of the source stays valid
// as long as the holder.
CatalogListSource<Device> deviceListSource(const std::shared_ptr<DeviceRepository> &devices)
{
    // Building a source sends no request: query runs on a load, topic on subscribing, downloadCsv
    // on an export and cancelSubscription on closing. The lambda owns its search text and can
    // therefore move it on.
    return {.query = [devices](QString search, int offset) { return devices->queryDevices(std::move(search), offset); },
            .topic = [devices] { return devices->device(); },
            .downloadCsv = [devices] { return devices->downloadCsv(); },
            .cancelSubscription = [devices] { return devices->cancelSubscription(); },
            .loadLogSentence = QStringLiteral("Fehler beim Laden der Geräte "),
            .exportLogWord = QStringLiteral("Geräte")};
}

CatalogListSource<Error> errorListSource(const std::shared_ptr<ErrorRepository> &errors)
{
    return {.query =
                [errors](QString search, int offset) {
                    // The page size is passed along explicitly, as in the status source; the other
                    // three sources pass just the offset.
                    return errors->queryErrors(std::move(search), ErrorQuery{.count = listPageSize, .offset = offset});
                },
            .topic = [errors] { return errors->error(); },
            .downloadCsv = [errors] { return errors->downloadCsv(); },
            .cancelSubscription = [errors] { return errors->cancelSubscription(); },
            .loadLogSentence = QStringLiteral("Fehler beim Laden der Fehler "),
            .exportLogWord = QStringLiteral("Fehler")};
}

CatalogListSource<Status> statusListSource(const std::shared_ptr<StatusRepository> &statuses)
{
    // The argument order differs from the holder's own query signature: the count comes before the
    // offset, and both are numbers, so the compiler would not notice a swap.
    return {.query = [statuses](QString search,
                                int offset) { return statuses->queryStatus(std::move(search), listPageSize, offset); },
            .topic = [statuses] { return statuses->status(); },
            .downloadCsv = [statuses] { return statuses->downloadCsv(); },
            .cancelSubscription = [statuses] { return statuses->cancelSubscription(); },
            .loadLogSentence = QString(),
            .exportLogWord = QStringLiteral("Status")};
}

CatalogListSource<Condition> conditionListSource(const std::shared_ptr<ConditionRepository> &conditions)
{
    // The search text comes in by value and is moved into the repository call, which spares a
    // second copy.
    return {.query = [conditions](QString search,
                                  int offset) { return conditions->queryConditions(std::move(search), offset); },
            .topic = [conditions] { return conditions->condition(); },
            .downloadCsv = [conditions] { return conditions->downloadCsv(); },
            .cancelSubscription = [conditions] { return conditions->cancelSubscription(); },
            .loadLogSentence = QStringLiteral("Fehler beim Laden der Zustände "),
            .exportLogWord = QStringLiteral("Zustände")};
}

CatalogListSource<Process> processListSource(const std::shared_ptr<ProcessRepository> &processes)
{
    return {.query = [processes](QString search,
                                 int offset) { return processes->queryProcesses(std::move(search), offset); },
            .topic = [processes] { return processes->process(); },
            .downloadCsv = [processes] { return processes->downloadCsv(); },
            .cancelSubscription = [processes] { return processes->cancelSubscription(); },
            .loadLogSentence = QString(),
            .exportLogWord = QStringLiteral("Abwicklungen")};
}

} // namespace

// The source is built in the base initialiser, where its functions copy the devices pointer; only
// afterwards is the parameter moved into m_devices. Swapping that order would leave the functions
// with a null repository. The error repository plays no part in the list and is just kept.
DeviceBloc::DeviceBloc(std::shared_ptr<DeviceRepository> devices, std::shared_ptr<ErrorRepository> errors,
                       QObject *parent)
    : CatalogListBloc<Device>(QStringLiteral("DeviceBloc"), deviceListSource(devices), parent)
    , m_devices(std::move(devices))
    , m_errors(std::move(errors))
{
}

// The repository is held twice, by the source's functions and by m_repository, and lives at least
// until both are gone.
ErrorBloc::ErrorBloc(std::shared_ptr<ErrorRepository> errors, QObject *parent)
    : CatalogListBloc<Error>(QStringLiteral("ErrorBloc"), errorListSource(errors), parent)
    , m_repository(std::move(errors))
{
}

StatusBloc::StatusBloc(std::shared_ptr<StatusRepository> statuses, QObject *parent)
    : CatalogListBloc<Status>(QStringLiteral("StatusBloc"), statusListSource(statuses), parent)
    , m_repository(std::move(statuses))
{
}

ConditionBloc::ConditionBloc(std::shared_ptr<ConditionRepository> conditions, QObject *parent)
    : CatalogListBloc<Condition>(QStringLiteral("ConditionBloc"), conditionListSource(conditions), parent)
    , m_repository(std::move(conditions))
{
}

// The same order holds here: the functions copy processes before the member takes it over.
ProcessBloc::ProcessBloc(std::shared_ptr<ProcessRepository> processes, QObject *parent)
    : CatalogListBloc<Process>(QStringLiteral("ProcessBloc"), processListSource(processes), parent)
    , m_repository(std::move(processes))
{
}

} // namespace master_data
