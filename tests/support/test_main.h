#pragma once

// Registers a QtTest class with the shared test runner (test_runner.cpp) instead of giving each test
// its own main, so that the tests of one folder link into one executable:
//
//     MORVANTIS_TEST(JobListBlocTest)          // runs under a QApplication (or QGuiApplication)
//     MORVANTIS_GUILESS_TEST(JobRecordTest)    // runs under a QCoreApplication
//
// The runner runs the class named by "-class Name" (ctest gives it), or every registered class.

#include <QTest>
#include <QtGlobal>

// QTRY_COMPARE and QTRY_VERIFY look at their condition again only every 50 ms once it is not true at
// once, so every await of a reply that comes a millisecond later costs 50 ms; across the suite's
// thousands of awaits that was a large part of its run time. They look every 5 ms here. The timeout and
// the report of a condition that came true only after it stay Qt's.
// clang-format off
#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout) \
    const int qt_test_step = timeout < 35 ? timeout / 7 + 1 : 5; \
    const int qt_test_timeoutValue = timeout; \
    { QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step) } \
    QTRY_TIMEOUT_DEBUG_IMPL(expr, qt_test_timeoutValue, qt_test_step)
// clang-format on

namespace morvantis_test {

enum class AppKind { Core, Gui, Widgets };

using TestRun = int (*)(int argc, char *argv[]);

struct Registration {
    Registration(const char *className, AppKind app, TestRun run);
};

// A gallery: a program that draws a folder's pages into PNG files for people to look at. It is compiled
// into the folder's test executable rather than on its own and runs only when asked for by name:
// `<folder>_tests -gallery <name> [output folder]`. It makes its own application.
using GalleryMain = int (*)(int argc, char *argv[]);

struct GalleryRegistration {
    GalleryRegistration(const char *name, GalleryMain main);
};

} // namespace morvantis_test

#if defined(QT_WIDGETS_LIB)
#define MORVANTIS_TEST_GUI_APP morvantis_test::AppKind::Widgets
#elif defined(QT_GUI_LIB)
#define MORVANTIS_TEST_GUI_APP morvantis_test::AppKind::Gui
#else
#define MORVANTIS_TEST_GUI_APP morvantis_test::AppKind::Core
#endif

#define MORVANTIS_TEST_REGISTER(TestClass, App)                                                                        \
    static const morvantis_test::Registration morvantisTestRegistration##TestClass(                                    \
        #TestClass, App, [](int argc, char *argv[]) {                                                                  \
            TestClass test;                                                                                            \
            QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
            return QTest::qExec(&test, argc, argv);                                                                    \
        });

#define MORVANTIS_TEST(TestClass) MORVANTIS_TEST_REGISTER(TestClass, MORVANTIS_TEST_GUI_APP)
#define MORVANTIS_GUILESS_TEST(TestClass) MORVANTIS_TEST_REGISTER(TestClass, morvantis_test::AppKind::Core)

#define MORVANTIS_GALLERY(name, main)                                                                                  \
    static const morvantis_test::GalleryRegistration morvantisGalleryRegistration##name(#name, main);
