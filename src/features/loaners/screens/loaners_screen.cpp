#include "features/loaners/screens/loaners_screen.h"

#include <QPointer>
#include <QToolButton>

#include "components/theme.h"

namespace loaners {

LoanersScreen::LoanersScreen(LoanerBloc &bloc, OpenEditor openEditor, OpenJob openJob, bool showImeiLabel, bool admin,
                             bool narrow, QWidget *parent)
    : RecordListScreen(bloc, std::move(openEditor),
                       {.noun = {.gender = GermanNoun::Gender::neuter,
                                 .singular = QStringLiteral("Leihgerät"),
                                 .plural = QStringLiteral("Leihgeräte")},
                        .backButton = true,
                        .admin = admin,
                        .narrowLayout = narrow},
                       QStringLiteral("loanersScreen"), QStringLiteral("loanersTable"), parent)
    , m_openJob(std::move(openJob))
    , m_showImeiLabel(showImeiLabel)
{
    buildTable();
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
    const Loaner &loaner = records().at(record);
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
    return {{.text = loaner.name}, {.text = loaner.device.model}, {.text = loaner.imei}, job, editCell(record)};
}

void LoanersScreen::openJobOf(int record)
{
    if (record < 0 || record >= records().size())
        return;
    const std::optional<QString> number = records().at(record).jobNumber;
    if (!number || number->isEmpty() || !m_openJob)
        return;
    [](LoanersScreen *screen, OpenJob open, QString jobNumber) -> QCoro::Task<void> {
        co_await open(screen, std::move(jobNumber));
    }(this, m_openJob, *number);
}

} // namespace loaners
