#pragma once

#include <QtGlobal>

// The longest a redraw may hold the UI thread: one frame (16 ms) in an optimised build. The
// unoptimised and sanitised test builds run the same code several times slower on machines shared with
// other work, so there the benchmarks catch only gross regressions, at three frames.
#ifdef NDEBUG
inline constexpr qint64 frameBudgetMs = 16;
#else
inline constexpr qint64 frameBudgetMs = 48;
#endif
