#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QString>

#include "core/bloc/empty_event.h"
#include "core/bloc/paged_list_bloc.h"

class TopicStream;

namespace master_data {

// The statuses of every master-data list page (devices, errors, statuses, conditions, processes and
// storage places).
enum class CatalogListStatus { loading, loaded, error, csvSuccess };

// One page of a master-data list. `totalDocumentCount` and `offset` are none after a failed load,
// which the list view shows as an empty first page.
template <typename Record> struct CatalogListState {
    CatalogListStatus status = CatalogListStatus::loading;
    std::optional<QList<Record>> data{};
    std::optional<int> totalDocumentCount = 0;
    std::optional<int> offset = 0;
    std::optional<QString> query{};
    std::optional<QString> message{};

    // Every other field stays; an absent message keeps the old one.
    CatalogListState copyWith(CatalogListStatus nextStatus, std::optional<QString> nextMessage = std::nullopt) const
    {
        CatalogListState next = *this;
        next.status = nextStatus;
        if (nextMessage)
            next.message = std::move(nextMessage);
        return next;
    }

    bool operator==(const CatalogListState &) const = default;
};

// Loads the page at `offset` (none: the first) under `query` (none: the state's search).
struct LoadCatalogPage {
    std::optional<int> offset{};
    std::optional<QString> query{};
    bool operator==(const LoadCatalogPage &) const = default;
};
// Reloads the page on screen on every message of the entity's topic.
struct CatalogSubscribe : EmptyEvent<CatalogSubscribe> {};
struct ExportCatalogCsv : EmptyEvent<ExportCatalogCsv> {};

// What one list page reads from its repository.
template <typename Record> struct CatalogListSource {
    std::function<QCoro::Task<std::pair<qint64, QList<Record>>>(QString search, int offset)> query;
    std::function<TopicStream *()> topic;
    std::function<QCoro::Task<void>()> downloadCsv;
    std::function<QCoro::Task<void>()> cancelSubscription;
    // Logged before a failed load's error; empty logs the error's text alone.
    QString loadLogSentence{};
    // "Fehler beim Exportieren der " + this + " " + the error.
    QString exportLogWord{};
};

// The list holder shared by the master-data pages: one page of 25 records with search, paging, live
// reload and CSV export. The newest load wins; an older answer arriving later is dropped.
template <typename Record> class CatalogListBloc : public PagedListBloc<CatalogListState<Record>> {
public:
    using State = CatalogListState<Record>;

    CatalogListBloc(QString name, CatalogListSource<Record> source, QObject *parent = nullptr);
    ~CatalogListBloc() override;

    void add(const LoadCatalogPage &event);
    void add(const CatalogSubscribe &event);
    void add(const ExportCatalogCsv &event);

protected:
    void onClose() override;

private:
    QCoro::Task<void> onLoad(LoadCatalogPage event);
    QCoro::Task<void> onExport();

    CatalogListSource<Record> m_source;
    QMetaObject::Connection m_listener;
};

} // namespace master_data
