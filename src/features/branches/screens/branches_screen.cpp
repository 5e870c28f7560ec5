#include "features/branches/screens/branches_screen.h"

#include <QLabel>

#include "components/theme.h"
#include "features/branches/blocs/branch_coordinates.h"

namespace branches {

namespace {

DataTableOptions branchTableOptions(bool narrow)
{
    DataTableOptions options;
    options.noun = {.gender = GermanNoun::Gender::feminine,
                    .singular = QStringLiteral("Filiale"),
                    .plural = QStringLiteral("Filialen")};
    options.backButton = true;
    options.hideCsvActions = true;
    options.narrowLayout = narrow;
    return options;
}

} // namespace

BranchesScreen::BranchesScreen(BranchBloc &bloc, OpenEditor openEditor, std::optional<int> ownBranch, bool narrow,
                               QWidget *parent)
    : RecordListScreen(bloc, std::move(openEditor), branchTableOptions(narrow), QStringLiteral("branchsScreen"),
                       QStringLiteral("branchesTable"), parent)
    , m_ownBranch(ownBranch)
{
    buildTable();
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
    const Branch &branch = records().at(record);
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
    return {number,
            {.text = branch.name},
            {.text = QString::number(branch.users.size())},
            {.text = branch.street + u' ' + branch.plz + u' ' + branch.city},
            position,
            editCell(record)};
}

bool BranchesScreen::canAdd() const
{
    return bloc().state().status != BranchStatus::error;
}

} // namespace branches
