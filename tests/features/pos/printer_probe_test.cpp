#include <QTcpServer>
#include <QTest>

#include "features/pos/blocs/printer_probe.h"
#include "support/await.h"
#include "support/test_main.h"

using namespace pos;

using namespace std::chrono_literals;

class PrinterProbeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aListeningPrinterAnswers()
    {
        QTcpServer printer;
        QVERIFY(printer.listen(QHostAddress::LocalHost));
        TcpPrinterProbe probe;
        await(probe.probe(QStringLiteral("127.0.0.1"), printer.serverPort(), 5s));
    }

    // A refused connection is a missing printer at once: the probe does not sit out its limit, and so
    // never outlives the till that started it by that long.
    void aRefusedConnectionFailsAtOnce()
    {
        quint16 port = 0;
        {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        TcpPrinterProbe probe;
        try {
            await(probe.probe(QStringLiteral("127.0.0.1"), port, 1h), 10s);
            QFAIL("a refused connection was taken for a printer");
        } catch (const AwaitTimeout &) {
            QFAIL("the probe sat out its limit");
        } catch (const std::runtime_error &) {
        }
    }
};

MORVANTIS_TEST(PrinterProbeTest)
#include "printer_probe_test.moc"
