#pragma once

#include <QtGlobal>

// How many times slower the sanitised build runs the same code than the plain unoptimised one: it is
// unoptimised too and checks every memory access and allocation on top.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 sanitizerSlowdown = 2;
#else
inline constexpr qint64 sanitizerSlowdown = 1;
#endif

// The longest a redraw may hold the UI thread: one frame (16 ms) in an optimised build. The
// unoptimised and sanitised test builds run the same code several times slower on machines shared with
// other work, so there the benchmarks catch only gross regressions, at three frames (times the
// sanitiser's own cost): still far below what a step quadratic in a benchmark's rows would take.
#ifdef NDEBUG
inline constexpr qint64 frameBudgetMs = 16;
#else
inline constexpr qint64 frameBudgetMs = 48 * sanitizerSlowdown;
#endif
