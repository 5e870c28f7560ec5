#include <QTest>
#include "support/test_main.h"
class GeneralSettingsScreensTest : public QObject { Q_OBJECT };
MORVANTIS_TEST(GeneralSettingsScreensTest)
#include "general_settings_screens_test.moc"
