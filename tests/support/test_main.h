#pragma once

// One test executable for several test classes, so that a feature's tests link once instead of once per
// class:
//
//     MORVANTIS_TEST_MAIN(QApplication, JobListBlocTest, JobEditorBlocTest)
//
// Each class runs with the command-line arguments; the exit code is non-zero when any of them failed.
// "-class Name" (given first) runs only that class.

#include <QTest>

namespace morvantis_test {

template <typename App, typename... Tests> int runTests(int argc, char *argv[])
{
    App app(argc, argv);
    QByteArray only;
    if (argc >= 3 && qstrcmp(argv[1], "-class") == 0) {
        only = argv[2];
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    int failed = 0;
    // One class at a time, so that no test object outlives its own run.
    auto run = [&]<typename Test>() {
        if (!only.isEmpty() && only != Test::staticMetaObject.className())
            return;
        Test test;
        failed |= QTest::qExec(&test, argc, argv);
    };
    (run.template operator()<Tests>(), ...);
    return failed;
}

} // namespace morvantis_test

#define MORVANTIS_TEST_MAIN(App, ...)                                                                                  \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        return morvantis_test::runTests<App, __VA_ARGS__>(argc, argv);                                                 \
    }
