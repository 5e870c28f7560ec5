#include "features/workers/screens/workers_screen.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "api_repository/express_api_repository.h"
#include "branch_repository/api_branch_repository.h"
#include "components/icons.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "features/workers/blocs/worker_bloc.h"
#include "features/workers/screens/add_worker_screen.h"
#include "user_repository/api_user_repository.h"

namespace workers {

namespace {

// A painted cell element (branch badge, initials circle): no style sheet, so a page of 25 rows builds
// within a frame.
class WorkersCellBadge : public QWidget {
public:
    WorkersCellBadge(QString text, QColor fill, QColor ink, QSize size, qreal radius, bool bold, QWidget *parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_fill(std::move(fill))
        , m_ink(std::move(ink))
        , m_radius(radius)
        , m_bold(bold)
    {
        setFixedSize(size);
    }

    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(rect(), m_radius, m_radius);
        QFont font = painter.font();
        font.setBold(m_bold);
        painter.setFont(font);
        painter.setPen(m_ink);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_text);
    }

private:
    QString m_text;
    QColor m_fill;
    QColor m_ink;
    qreal m_radius;
    bool m_bold;
};

DataTableOptions workersTableOptions(bool narrow)
{
    return {.noun = {.singular = QStringLiteral("Mitarbeiter"), .plural = QStringLiteral("Mitarbeiter")},
            .backButton = true,
            .hideCsvActions = true,
            .narrowLayout = narrow};
}

} // namespace

WorkersScreen::WorkersScreen(WorkerBloc &bloc, WorkersServices services, OpenEditor openEditor, QWidget *parent)
    : RecordListFrame(bloc, workersTableOptions(services.narrow), QStringLiteral("workersScreen"),
                      QStringLiteral("workersTable"), parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
    , m_openEditor(std::move(openEditor))
{
    reportFailuresOnce();
    buildTable();
}

RecordListFrame::Outcome WorkersScreen::outcome() const
{
    return m_bloc.state().status == WorkerStatus::error ? Outcome::failed : Outcome::none;
}

std::optional<QString> WorkersScreen::failureMessage() const
{
    return m_bloc.state().message;
}

ListPageState WorkersScreen::listState() const
{
    const WorkerState &state = m_bloc.state();
    return {state.offset.value_or(0), int(state.totalDocumentCount.value_or(0)), state.query.value_or(QString()),
            state.status == WorkerStatus::loading};
}

int WorkersScreen::recordCount() const
{
    return m_bloc.state().data ? int(m_bloc.state().data->size()) : 0;
}

QStringList WorkersScreen::dataColumns() const
{
    return {QStringLiteral("#"),
            QString(),
            QStringLiteral("Vorname"),
            QStringLiteral("Nachname"),
            QStringLiteral("E-Mail"),
            QStringLiteral("Admin"),
            QString()};
}

int WorkersScreen::columnWidth(int column) const
{
    static const QList<int> widths{70, 70, 0, 0, 0, 80, 50};
    return widths.value(column);
}

std::optional<Branch> WorkersScreen::branchOf(const User &worker) const
{
    if (!m_bloc.state().branches || !worker.branchNumber)
        return std::nullopt;
    for (const Branch &branch : *m_bloc.state().branches) {
        if (branch.branchNumber == *worker.branchNumber)
            return branch;
    }
    return std::nullopt;
}

QList<TableCell> WorkersScreen::cells(int record) const
{
    const User &worker = m_bloc.state().data->at(record);
    const std::optional<Branch> branch = branchOf(worker);
    const bool own = branch && m_services.signedIn && m_services.signedIn->branchNumber == branch->branchNumber;
    TableCell branchCell{.text = branch ? QString::number(branch->branchNumber) : QStringLiteral("-"),
                         .toolTip = branch ? QStringLiteral("Mitarbeiter in der\nFiliale: ") + branch->name
                                           : QStringLiteral("Mitarbeiter in keiner\nFiliale"),
                         .alignment = Qt::AlignCenter};
    branchCell.widget = [own, text = branchCell.text, tip = branchCell.toolTip](QWidget *parent) -> QWidget * {
        const ThemeColors &colors = themeColors();
        auto *badge = new WorkersCellBadge(text, own ? colors.primary : colors.surfaceContainerHighest,
                                           own ? colors.onPrimary : colors.onSurface, QSize(60, 30), 4, false, parent);
        badge->setObjectName(own ? QStringLiteral("ownBranchBadge") : QStringLiteral("branchBadge"));
        badge->setToolTip(tip);
        return badge;
    };
    const QString initials = worker.firstName.left(1) + worker.lastName.left(1);
    TableCell picture{.text = initials, .alignment = Qt::AlignCenter};
    picture.widget = [initials](QWidget *parent) -> QWidget * {
        auto *circle =
            new WorkersCellBadge(initials, themeColors().primary, Qt::white, QSize(35, 35), 17.5, true, parent);
        circle->setObjectName(QStringLiteral("workerPicture"));
        return circle;
    };
    TableCell admin{.text = worker.admin ? QStringLiteral("Ja") : QStringLiteral("Nein"), .alignment = Qt::AlignCenter};
    const bool isAdmin = worker.admin;
    admin.widget = [isAdmin](QWidget *parent) {
        auto *box = new QLabel(parent);
        box->setObjectName(isAdmin ? QStringLiteral("adminIcon") : QStringLiteral("noAdminIcon"));
        box->setPixmap(
            kitPixmap(IconKind::checkBox, isAdmin ? QColor(0x4C, 0xAF, 0x50) : QColor(0x9E, 0x9E, 0x9E), 22));
        box->setAlignment(Qt::AlignCenter);
        return box;
    };
    return {branchCell, picture,         {.text = worker.firstName}, {.text = worker.lastName}, {.text = worker.email},
            admin,      editCell(record)};
}

bool WorkersScreen::canAdd() const
{
    return m_bloc.state().status != WorkerStatus::error;
}

void WorkersScreen::changePage(int offset, const QString &)
{
    m_bloc.add(LoadWorker{offset});
}

void WorkersScreen::addElement(std::optional<int> record)
{
    std::optional<User> worker;
    if (record && m_bloc.state().data && *record < m_bloc.state().data->size())
        worker = m_bloc.state().data->at(*record);
    openEditor(worker);
}

QCoro::Task<void> WorkersScreen::openEditor(std::optional<User> worker)
{
    QPointer<WorkersScreen> self(this);
    const std::optional<Branch> branch = worker ? branchOf(*worker) : std::nullopt;
    co_await m_openEditor(this, branch, std::move(worker));
    if (!self)
        co_return;
    self->m_bloc.add(LoadBranchesWorker{});
    self->m_bloc.add(LoadWorker{self->m_bloc.state().offset});
}

QWidget *buildWorkersPage(WorkersServices services)
{
    auto *bloc = new WorkerBloc(std::make_shared<ApiBranchRepository>(services.api),
                                std::make_shared<ApiUserRepository>(services.api));
    WorkersServices editorServices = services;
    auto *page = new WorkersScreen(
        *bloc, std::move(services),
        [editorServices](QWidget *from, std::optional<Branch> branch, std::optional<User> worker) -> QCoro::Task<void> {
            PageStack *stack = PageStack::of(from);
            if (!stack)
                co_return;
            QWidget *editor = buildAddWorkerPage(editorServices, std::move(branch), std::move(worker));
            co_await stack->pushAndWait(editor);
        });
    bloc->setParent(page);
    QObject::connect(page, &QObject::destroyed, bloc, [bloc] { bloc->close(); });
    bloc->add(LoadBranchesWorker{});
    bloc->add(LoadWorker{});
    return page;
}

} // namespace workers
