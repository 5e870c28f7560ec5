#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "components/custom_data_table.h"
#include "components/icons.h"
#include "components/list_page.h"
#include "core/bloc/bloc_base.h"

// The look of a row's edit button; the pages differ only in these.
struct EditButtonLook {
    QString objectName = QStringLiteral("editButton");
    bool primaryColour = false;
    // The button's fixed square side; the icon is 20 px wide.
    int size = 32;
};

// The frame of a list page over one record kind's holder: the paged list view with search, paging and
// the optional CSV export, a flush bar for failures and a finished export, and an editor that reloads
// the first page once it was left. The page supplies the columns and cells.
class ContainerIconButton;

// Where a page's own icon button goes: among the search panel's filters or the header's buttons.
enum class TableButtonPlace { filters, header };

class RecordListFrame : public QWidget, public ListPage {
    Q_OBJECT

public:
    // `screenName` and `tableName` are the objectNames of the page and its table (empty: left unset).
    RecordListFrame(BlocBase &holder, DataTableOptions options, const QString &screenName, QString tableName,
                    QWidget *parent = nullptr);

    CustomDataTable *table() const { return m_table; }

Q_SIGNALS:
    void settingsRequested();

protected:
    // What the newest state says besides the redraw.
    enum class Outcome { none, failed, csvWritten };
    virtual Outcome outcome() const = 0;
    // The failure's text; none shows the general one.
    virtual std::optional<QString> failureMessage() const = 0;

    // A cell holding the edit button of the record at `record`, which opens its editor.
    TableCell editCell(int record, const EditButtonLook &look = {}) const;

    // An icon button named `name` whose tooltip is also its accessible name, placed in the built table.
    ContainerIconButton *addTableButton(TableButtonPlace place, const QString &name, IconKind icon,
                                        const QString &tooltip, int verticalPadding = 10, int horizontalPadding = 9);

    // A failure shows its flush bar once, not again while the following states stay failed.
    void reportFailuresOnce() { m_failuresOnce = true; }

    // What the list's redraw reads of a new state beside the records (the filters' looks, the count
    // line's word); called before the list is redrawn.
    virtual void stateArrived() {}
    // What a new state asks the page to do (open a page or dialog, write a file); called after the list
    // was redrawn and its flush bar shown.
    virtual void stateShown() {}

    // Builds the list view and draws the first state. The view reads the page's overrides while it is
    // built, so the most-derived page calls this last in its constructor.
    void buildTable();

private:
    void onState();

    BlocBase &m_holder;
    DataTableOptions m_options;
    QString m_tableName;
    CustomDataTable *m_table = nullptr;
    bool m_failuresOnce = false;
    bool m_wasFailed = false;
};

namespace record_list_detail {

template <typename T> const T &plainValue(const T &value)
{
    return value;
}
template <typename T> T plainValue(const std::optional<T> &value)
{
    return value.value_or(T());
}

} // namespace record_list_detail

// A list page over a holder whose state has `status` (with `loading`, `error` and, where the page
// exports, `csvSuccess`), `data` (the page's records), `offset`, `totalDocumentCount`, `query` and
// `message`. `Load` is the holder's load event ({offset, query}); `Export` its CSV export event, or void.
template <typename Holder, typename Load, typename Export = void> class RecordListScreen : public RecordListFrame {
public:
    using State = std::decay_t<decltype(std::declval<const Holder &>().state())>;
    using Record =
        typename std::decay_t<decltype(record_list_detail::plainValue(std::declval<State>().data))>::value_type;
    using Status = decltype(std::declval<State>().status);
    // Opens the editor (none: a new record) and completes when it was left.
    using OpenEditor = std::function<QCoro::Task<void>(QWidget *from, std::optional<Record>)>;

    RecordListScreen(Holder &holder, OpenEditor openEditor, DataTableOptions options, const QString &screenName,
                     const QString &tableName, QWidget *parent = nullptr)
        : RecordListFrame(holder, std::move(options), screenName, tableName, parent)
        , m_bloc(holder)
        , m_openEditor(std::move(openEditor))
    {
    }

    ListPageState listState() const override
    {
        const State &state = m_bloc.state();
        return {int(record_list_detail::plainValue(state.offset)),
                int(record_list_detail::plainValue(state.totalDocumentCount)),
                record_list_detail::plainValue(state.query), state.status == Status::loading};
    }

    int recordCount() const override { return int(records().size()); }

    void changePage(int offset, const QString &query) override { m_bloc.add(Load{offset, query}); }

    bool hasQuery() const override { return true; }
    void queryData(const QString &text, bool) override { m_bloc.add(Load{std::nullopt, text}); }

    bool hasCsvExport() const override { return !std::is_void_v<Export>; }
    void csvExport() override
    {
        if constexpr (!std::is_void_v<Export>)
            m_bloc.add(Export{});
    }

    void addElement(std::optional<int> record) override
    {
        std::optional<Record> chosen;
        if (record && *record >= 0 && *record < records().size())
            chosen = records().at(*record);
        openEditor(std::move(chosen));
    }

protected:
    Outcome outcome() const override
    {
        const Status status = m_bloc.state().status;
        if (status == Status::error)
            return Outcome::failed;
        if constexpr (requires { Status::csvSuccess; }) {
            if (status == Status::csvSuccess)
                return Outcome::csvWritten;
        }
        return Outcome::none;
    }
    std::optional<QString> failureMessage() const override { return m_bloc.state().message; }

    // The records of the page on screen (none loaded: empty).
    const QList<Record> &records() const
    {
        static const QList<Record> none;
        const auto &data = m_bloc.state().data;
        if constexpr (requires { data.has_value(); })
            return data ? *data : none;
        else
            return data;
    }

    Holder &bloc() const { return m_bloc; }

    // Opens the editor of `record` (none: a new one) and reloads the first page once it was left.
    QCoro::Task<void> openEditor(std::optional<Record> record)
    {
        if (!m_openEditor)
            co_return;
        QPointer<RecordListScreen> self(this);
        co_await m_openEditor(this, std::move(record));
        if (self && !self->m_bloc.isClosed())
            self->m_bloc.add(Load{});
    }

private:
    Holder &m_bloc;
    OpenEditor m_openEditor;
};
