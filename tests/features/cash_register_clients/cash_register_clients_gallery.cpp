// Draws the terminal pairing dialogs offscreen into PNG files: cash_register_clients_gallery [folder].

#include <QLineEdit>

#include "components/custom_dialog.h"
#include "features/cash_register_clients/dialogs/zvt_terminal_pairing_dialog.h"
#include "support/widget_gallery.h"

namespace {

ZvtPairingServices galleryServices(bool passes)
{
    ZvtPairingServices services;
    services.discoverTerminals = [](int) -> QCoro::Task<QStringList> {
        co_return QStringList{QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.31"),
                              QStringLiteral("192.168.1.45")};
    };
    services.chooseTerminal = [](const QString &, int) {
    };
    services.testTerminal = [passes](QString, int, QString,
                                     std::function<void(const QString &)> progress) -> QCoro::Task<bool> {
        progress(passes ? QStringLiteral("Test erfolgreich! Terminal reagiert korrekt.")
                        : QStringLiteral("Fehler: Connection refused"));
        co_return passes;
    };
    services.readPassword = []() -> QCoro::Task<QString> {
        co_return QStringLiteral("000000");
    };
    services.savePassword = [](QString) -> QCoro::Task<void> {
        co_return;
    };
    return services;
}

void showInFrame(QWidget *body, const QString &name)
{
    CustomDialog frame(body);
    gallery::save(&frame, name, 150);
}

} // namespace

int main(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        auto *scan = new ZvtTerminalPairingDialog(galleryServices(true));
        scan->show();
        QTest::qWait(50);
        if (auto *test = scan->findChild<QWidget *>(QStringLiteral("testTerminalButton")))
            QTest::mouseClick(test, Qt::LeftButton);
        showInFrame(scan, QStringLiteral("zvt_pairing_scan"));

        auto *manual = new ManualZvtTerminalPairingDialog(galleryServices(false));
        manual->show();
        QTest::keyClicks(manual->findChild<QWidget *>(QStringLiteral("addressField"))->findChild<QLineEdit *>(),
                         QStringLiteral("192.168.1.99"));
        QTest::mouseClick(manual->findChild<QWidget *>(QStringLiteral("testButton")), Qt::LeftButton);
        QTest::qWait(50);
        showInFrame(manual, QStringLiteral("zvt_pairing_manual"));
    });
}
