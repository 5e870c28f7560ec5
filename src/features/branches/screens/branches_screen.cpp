#include "features/branches/screens/branches_screen.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_data_table.h"
#include "components/flush_bar.h"
#include "components/icons.h"
#include "components/theme.h"
#include "features/branches/blocs/branch_bloc.h"
#include "features/branches/blocs/branch_coordinates.h"

namespace branches {

BranchesScreen::BranchesScreen(BranchBloc &bloc, OpenEditor openEditor, std::optional<int> ownBranch, bool narrow,
                             QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_openEditor(std::move(openEditor))
    , m_ownBranch(ownBranch)
{
    setObjectName(QStringLiteral("branchsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DataTableOptions options;
    options.singular = QStringLiteral("Filiale");
    options.plural = QStringLiteral("Filialen");
    options.article = QStringLiteral("einer");
    options.backButton = true;
    options.hideCsvActions = true;
    options.narrowLayout = narrow;
    m_table = new CustomDataTable(*this, options);
    m_table->setObjectName(QStringLiteral("branchesTable"));
    connect(m_table, &CustomDataTable::settingsRequested, this, &BranchesScreen::settingsRequested);
    layout->addWidget(m_table);
    connect(&m_bloc, &BlocBase::stateChanged, this, &BranchesScreen::onState);
    m_table->refresh();
}

void BranchesScreen::onState()
{
    m_table->refresh();
    const BranchState &state = m_bloc.state();
    if (state.status == BranchStatus::error)
        generateCustomFlushBar(this,
                               state.message.value_or(QStringLiteral("Es ist ein unbekannter Fehler aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
}

ListPageState BranchesScreen::listState() const
{
    const BranchState &state = m_bloc.state();
    return {state.offset.value_or(0), int(state.totalDocumentCount.value_or(0)), state.query.value_or(QString()),
            state.status == BranchStatus::loading};
}

int BranchesScreen::recordCount() const
{
    return m_bloc.state().data ? int(m_bloc.state().data->size()) : 0;
}

QStringList BranchesScreen::dataColumns() const
{
    return {QStringLiteral("Nummer"),  QStringLiteral("Name"),         QStringLiteral("Mitarbeiter"),
            QStringLiteral("Adresse"), QStringLiteral("GPS-Standort"), QString()};
}

std::optional<QString> BranchesScreen::positionText(const Branch &branch)
{
    if (!branch.latitude || !branch.longitude)
        return std::nullopt;
    return BranchCoordinates::formatCoordinate(*branch.latitude) + QStringLiteral("; ") +
           BranchCoordinates::formatCoordinate(*branch.longitude);
}

QList<TableCell> BranchesScreen::cells(int record) const
{
    const Branch &branch = m_bloc.state().data->at(record);
    const bool own = m_ownBranch && *m_ownBranch == branch.branchNumber;
    TableCell number{.text = QString::number(branch.branchNumber)};
    number.widget = [own, text = number.text](QWidget *parent) {
        auto *badge = new QLabel(text, parent);
        badge->setObjectName(own ? QStringLiteral("ownBranchBadge") : QStringLiteral("branchBadge"));
        badge->setFixedSize(60, 30);
        badge->setAlignment(Qt::AlignCenter);
        const ThemeColors &colors = themeColors();
        badge->setStyleSheet(QStringLiteral("QLabel { border-radius: 4px; background: %1; color: %2; }")
                                 .arg((own ? colors.primary : colors.surfaceContainerHighest).name(QColor::HexArgb),
                                      (own ? colors.onPrimary : colors.onSurface).name(QColor::HexArgb)));
        return badge;
    };
    TableCell position;
    if (const auto text = positionText(branch)) {
        position.text = *text;
    } else {
        position.text = QStringLiteral("nicht hinterlegt");
        position.foreground = themeColors().muted;
    }
    TableCell edit;
    QPointer<BranchesScreen> self(const_cast<BranchesScreen *>(this));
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
    return {number,
            {.text = branch.name},
            {.text = QString::number(branch.users.size())},
            {.text = branch.street + u' ' + branch.plz + u' ' + branch.city},
            position,
            edit};
}

bool BranchesScreen::canAdd() const
{
    return m_bloc.state().status != BranchStatus::error;
}

void BranchesScreen::changePage(int offset, const QString &query)
{
    m_bloc.add(LoadBranch{offset, query});
}

void BranchesScreen::queryData(const QString &text, bool)
{
    m_bloc.add(LoadBranch{std::nullopt, text});
}

void BranchesScreen::addElement(std::optional<int> record)
{
    std::optional<Branch> branch;
    if (record && m_bloc.state().data && *record < m_bloc.state().data->size())
        branch = m_bloc.state().data->at(*record);
    openEditor(branch);
}

QCoro::Task<void> BranchesScreen::openEditor(std::optional<Branch> branch)
{
    QPointer<BranchesScreen> self(this);
    co_await m_openEditor(this, std::move(branch));
    if (self)
        self->m_bloc.add(LoadBranch{});
}

} // namespace branches
