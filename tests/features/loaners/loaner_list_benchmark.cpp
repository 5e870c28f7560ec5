// The loaner list over 10,000 loaners: paging redraws one page of 25 at a time, and no redraw holds the
// UI thread longer than a frame.

#include <QTest>

#include "components/page_stack.h"
#include "features/loaners/blocs/loaner_bloc.h"
#include "features/loaners/screens/loaners_screen.h"
#include "support/fakes/fake_record_repositories.h"
#include "support/list_paging_benchmark.h"
#include "support/test_main.h"

using namespace loaners;

namespace {

class LoanerBenchmarkRepository : public FakeLoanerRepository {
public:
    QCoro::Task<std::pair<qint64, QList<Loaner>>> queryLoaners(QString, int offset, bool) override
    {
        co_return std::pair<qint64, QList<Loaner>>{loaners.size(), loaners.mid(offset, listPageSize)};
    }
};

} // namespace

class LoanerListBenchmark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagingThroughTenThousandLoanersStaysWithinAFrame()
    {
        auto repository = std::make_shared<LoanerBenchmarkRepository>();
        repository->loaners.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            Loaner loaner;
            loaner.loanerId = QStringLiteral("l%1").arg(i);
            loaner.name = QStringLiteral("Leihgerät %1").arg(i);
            loaner.imei = QStringLiteral("3567121109%1").arg(i, 5, 10, QLatin1Char('0'));
            loaner.device.model = QStringLiteral("Galaxy S%1").arg(i % 30);
            if (i % 3 == 0)
                loaner.jobNumber = QString::number(120000 + i);
            repository->loaners.append(loaner);
        }
        LoanerBloc bloc(repository);
        PageStack window;
        window.resize(1400, 900);
        auto *page = new LoanersScreen(bloc, {}, {}, true, true, false);
        window.setRoot(page);
        window.show();
        reportListPaging(
            QStringLiteral("LoanerListBenchmark"),
            [&](int offset) {
                bloc.add(LoadLoaner{offset, std::nullopt});
            },
            [&](int offset) {
                return bloc.state().offset == offset && bloc.state().status == LoanerStatus::loaded &&
                       page->recordCount() == 25;
            });
    }
};

MORVANTIS_TEST(LoanerListBenchmark)
#include "loaner_list_benchmark.moc"
