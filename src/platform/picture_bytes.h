#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>

// Pictures from bytes without a file name: the backend's files, pictures the user picked, the cache.

// The picture format the bytes begin with, named as Qt's image reader names it ("PNG", "JPEG", "GIF",
// "WEBP", "BMP", "SVG"), or null when they begin like none of them.
const char *pictureFormat(const QByteArray &bytes);

// The picture the bytes hold; null when they hold none. Left to guess, Qt's image reader loads every
// image plugin installed, with the libraries behind them, to ask each about the bytes, even before its
// own PNG reader; told the format and to take it at its word, it uses its own reader or that one plugin.
// Bytes of no known beginning are still left to its guess.
QImage imageFromBytes(const QByteArray &bytes);

// As QImage::loadFromData and QPixmap::loadFromData, through the reader above: the target becomes the
// picture, or null; false when the bytes hold none.
bool loadPicture(QImage &target, const QByteArray &bytes);
bool loadPicture(QPixmap &target, const QByteArray &bytes);
