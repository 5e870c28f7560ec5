#pragma once

#include <QPixmap>
#include <QString>

// The program's pictures are addressed by their fixed paths, "assets/logo.png" and the like. Loading
// one through here also makes sure the library that carries them is loaded.
QPixmap assetPixmap(const QString &path);
