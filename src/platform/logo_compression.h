#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QSize>

// The largest logo the shop record takes, in bytes.
inline constexpr qsizetype logoByteLimit = 1572816;

// Brings a logo under the limit: returned unchanged when it already is; otherwise encoded again, as
// JPEG at falling quality (90 down to 40) when it has no transparency, then shrunk step by step
// (never below 64 pixels a side, at most by half a step) with area averaging; a transparent logo
// stays PNG until it cannot shrink further. Throws std::runtime_error with "Das Logo konnte nicht
// verarbeitet werden." for bytes that are no image, "Das Logo darf maximal 2 MB groß sein." when it
// cannot be brought under the limit.
QByteArray compressImageIfNeeded(const QByteArray &input);

// The same, on a worker thread: large pictures take long to encode.
QCoro::Task<QByteArray> compressImageOffThread(QByteArray input);

// Area-averaging resize: every target pixel is the coverage-weighted mean of the source pixels under
// it (in premultiplied colour, so transparent pixels lend no colour). Smooth scaling of the toolkit
// samples a few pixels and aliases when shrinking a lot.
QImage areaAverageResize(const QImage &image, QSize size);
