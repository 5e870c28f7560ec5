#pragma once

#include <optional>

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QtGlobal>

// How many times slower the sanitised build runs the same code than the plain unoptimised one: it is
// unoptimised too and checks every memory access and allocation on top.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 sanitizerSlowdown = 2;
#else
inline constexpr qint64 sanitizerSlowdown = 1;
#endif

// The longest a redraw may hold the UI thread: one frame (16 ms) in an optimised build. The
// unoptimised and sanitised test builds run the same code several times slower, so there the figure is
// read against three frames (times the sanitiser's own cost): still far below what a step quadratic in
// a benchmark's rows would take.
#ifdef NDEBUG
inline constexpr qint64 frameBudgetMs = 16;
#else
inline constexpr qint64 frameBudgetMs = 48 * sanitizerSlowdown;
#endif

// The machine's load average over the last minute, as the kernel counts it; empty where it cannot be read.
inline QString machineLoad()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(loadavg.readLine().split(' ').value(0));
}

// The command that measures a figure again: the one ctest runs, else the test's own command line (both
// in MORVANTIS_BENCHMARK_COMMAND, see test_runner.cpp).
inline QString benchmarkCommand()
{
    return qEnvironmentVariable("MORVANTIS_BENCHMARK_COMMAND");
}

// A benchmark reports its figures instead of failing on them: a time depends on what else the machine
// does, so a timed pass or fail would be a verdict on the machine, not on the program. Each line gives
// the goal, the machine's load and the command that measures the figure again; where the benchmark
// knows it, also the CPU time the UI thread spent in that longest wait (`uiCpuMs`), which the load moves
// far less than the wait. It is printed and appended to the file ctest names in
// MORVANTIS_BENCHMARK_FIGURES, which scripts/test shows after the run; a figure over its goal is marked
// there for whoever reads the table.
inline void reportFigure(const QString &what, double ms, qint64 goalMs = frameBudgetMs,
                         std::optional<double> uiCpuMs = std::nullopt)
{
    const QString cpu =
        uiCpuMs ? QStringLiteral(", UI thread CPU %1 ms").arg(QString::number(*uiCpuMs, 'f', 1)) : QString();
    const QString line =
        QStringLiteral("%1 (%2): %3 ms%4 (goal %5 ms)%6  [load %7; %8]")
            .arg(what, QLatin1StringView(QTest::currentTestFunction()))
            .arg(QString::number(ms, 'f', 1), cpu)
            .arg(goalMs)
            .arg(ms > goalMs ? QStringLiteral("  << over the goal") : QString(), machineLoad(), benchmarkCommand());
    qInfo().noquote() << line;
    const QByteArray path = qgetenv("MORVANTIS_BENCHMARK_FIGURES");
    if (path.isEmpty())
        return;
    // A benchmark function runs twice (QtTest measures after a warm-up run): the later figure stands.
    QFile file(QString::fromLocal8Bit(path));
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString key = line.left(line.indexOf(QStringLiteral("): ")) + 3);
    QStringList kept;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString &previous : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            if (!previous.startsWith(key))
                kept.append(previous);
        }
        file.close();
    }
    kept.append(line);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        file.write((kept.join(u'\n') + u'\n').toUtf8());
}
