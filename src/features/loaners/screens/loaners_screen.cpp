#include "features/loaners/screens/loaners_screen.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_data_table.h"
#include "components/flush_bar.h"
#include "components/icons.h"
#include "components/theme.h"
#include "features/loaners/blocs/loaner_bloc.h"

namespace loaners {

LoanersScreen::LoanersScreen(LoanerBloc &bloc, OpenEditor openEditor, OpenJob openJob, bool showImeiLabel, bool admin,
                             bool narrow, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_openEditor(std::move(openEditor))
    , m_openJob(std::move(openJob))
    , m_showImeiLabel(showImeiLabel)
{
    setObjectName(QStringLiteral("loanersScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DataTableOptions options;
    options.singular = QStringLiteral("Leihgerät");
    options.plural = QStringLiteral("Leihgeräte");
    options.backButton = true;
    options.admin = admin;
    options.narrowLayout = narrow;
    m_table = new CustomDataTable(*this, options);
    m_table->setObjectName(QStringLiteral("loanersTable"));
    connect(m_table, &CustomDataTable::settingsRequested, this, &LoanersScreen::settingsRequested);
    layout->addWidget(m_table);
    connect(&m_bloc, &BlocBase::stateChanged, this, &LoanersScreen::onState);
    m_table->refresh();
}

void LoanersScreen::onState()
{
    m_table->refresh();
    const LoanerState &state = m_bloc.state();
    if (state.status == LoanerStatus::error) {
        generateCustomFlushBar(this,
                               state.message.value_or(QStringLiteral("Es ist ein unbekannter Fehler aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
    } else if (state.status == LoanerStatus::csvSuccess) {
        // The holder reports success only after the file was written.
        generateCustomFlushBar(this, QStringLiteral("Die CSV Datei wurde im Downloads Ordner gespeichert"),
                               QStringLiteral("Exportiert"))
            ->show();
    }
}

ListPageState LoanersScreen::listState() const
{
    const LoanerState &state = m_bloc.state();
    return {state.offset.value_or(0), int(state.totalDocumentCount.value_or(0)), state.query.value_or(QString()),
            state.status == LoanerStatus::loading};
}

int LoanersScreen::recordCount() const
{
    return m_bloc.state().data ? int(m_bloc.state().data->size()) : 0;
}

QStringList LoanersScreen::dataColumns() const
{
    return {QStringLiteral("Name"), QStringLiteral("Modell"),
            m_showImeiLabel ? QStringLiteral("IMEI / SN") : QStringLiteral("Seriennummer"), QStringLiteral("Auftrag"),
            QString()};
}

int LoanersScreen::columnWidth(int column) const
{
    return column == 4 ? 50 : 0;
}

QList<TableCell> LoanersScreen::cells(int record) const
{
    const Loaner &loaner = m_bloc.state().data->at(record);
    QPointer<LoanersScreen> self(const_cast<LoanersScreen *>(this));
    TableCell job{.text = loaner.jobNumber.value_or(QString())};
    if (loaner.jobNumber && !loaner.jobNumber->isEmpty()) {
        job.foreground = themeColors().primary;
        job.widget = [self, record, number = *loaner.jobNumber](QWidget *parent) {
            auto *button = new QToolButton(parent);
            button->setObjectName(QStringLiteral("jobButton"));
            button->setText(number);
            button->setAutoRaise(true);
            button->setCursor(Qt::PointingHandCursor);
            QObject::connect(button, &QToolButton::clicked, button, [self, record] {
                if (self)
                    self->openJobOf(record);
            });
            return button;
        };
    }
    TableCell edit;
    edit.widget = [self, record](QWidget *parent) {
        auto *button = new QToolButton(parent);
        button->setObjectName(QStringLiteral("editButton"));
        button->setIcon(kitIcon(IconKind::edit, themeColors().onSurface));
        button->setAutoRaise(true);
        QObject::connect(button, &QToolButton::clicked, button, [self, record] {
            if (self)
                self->addElement(record);
        });
        return button;
    };
    return {{.text = loaner.name}, {.text = loaner.device.model}, {.text = loaner.imei}, job, edit};
}

void LoanersScreen::openJobOf(int record)
{
    if (!m_bloc.state().data || record < 0 || record >= m_bloc.state().data->size())
        return;
    const std::optional<QString> number = m_bloc.state().data->at(record).jobNumber;
    if (!number || number->isEmpty() || !m_openJob)
        return;
    [](LoanersScreen *screen, OpenJob open, QString jobNumber) -> QCoro::Task<void> {
        co_await open(screen, std::move(jobNumber));
    }(this, m_openJob, *number);
}

void LoanersScreen::changePage(int offset, const QString &query)
{
    m_bloc.add(LoadLoaner{offset, query});
}

void LoanersScreen::queryData(const QString &text, bool)
{
    m_bloc.add(LoadLoaner{std::nullopt, text});
}

void LoanersScreen::csvExport()
{
    m_bloc.add(ExportCsvLoaner{});
}

void LoanersScreen::addElement(std::optional<int> record)
{
    std::optional<Loaner> loaner;
    if (record && m_bloc.state().data && *record < m_bloc.state().data->size())
        loaner = m_bloc.state().data->at(*record);
    openEditor(loaner);
}

QCoro::Task<void> LoanersScreen::openEditor(std::optional<Loaner> loaner)
{
    QPointer<LoanersScreen> self(this);
    co_await m_openEditor(this, std::move(loaner));
    if (self)
        self->m_bloc.add(LoadLoaner{});
}

} // namespace loaners
