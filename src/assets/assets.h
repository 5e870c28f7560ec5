#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// The program's pictures are addressed by their fixed paths, "assets/logo.png" and the like. Loading
// one through here also makes sure the library that carries them is loaded.
QPixmap assetPixmap(const QString &path);

// The same picture read afresh and kept by no cache, for a picture drawn once at another size and
// only its scaled copy kept: the program's logo is 1.5 MB of pixels at its own size.
QImage assetImage(const QString &path);
