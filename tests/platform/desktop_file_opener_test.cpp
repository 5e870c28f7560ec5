#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "platform/desktop_file_opener.h"
#include "support/test_main.h"

// Stands in for the desktop: records what would have been opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

class DesktopFileOpenerTest : public QObject {
    Q_OBJECT

private:
    UrlRecorder m_recorder;

private Q_SLOTS:
    void init()
    {
        m_recorder.urls.clear();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_recorder, "open");
    }
    void cleanup() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void opensTheFileAndSharesItsFolder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Rechnung 12.pdf"));
        DesktopFileOpener opener;
        opener.openFile(path);
        opener.share(path);
        QCOMPARE(m_recorder.urls, (QList<QUrl>{QUrl::fromLocalFile(path), QUrl::fromLocalFile(dir.path())}));
    }
};

MORVANTIS_TEST(DesktopFileOpenerTest)
#include "desktop_file_opener_test.moc"
