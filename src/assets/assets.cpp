#include "assets/assets.h"

QPixmap assetPixmap(const QString &path)
{
    return QPixmap(QStringLiteral(":/") + path);
}
