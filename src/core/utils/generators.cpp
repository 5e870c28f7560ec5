#include "core/utils/generators.h"

#include <stdexcept>

#include <QRandomGenerator>
#include <QStringList>

qint64 generateJobPin(int digitCount)
{
    if (digitCount < 1 || digitCount > 18)
        throw std::invalid_argument("generateJobPin: digit count must be between 1 and 18");
    QRandomGenerator *random = QRandomGenerator::system();
    qint64 pin = 0;
    for (int i = 0; i < digitCount; ++i)
        pin = pin * 10 + random->bounded(1, 9); // upper bound exclusive: 1..8
    return pin;
}

QString firstXCharacter(const QString &text, int count)
{
    return text.size() < count ? text : text.left(count);
}

QString generateSku(const QString &name, const QString &manufacturer, const QString &model, const QString &quality,
                    const QString &colour)
{
    const QStringList pieces{firstXCharacter(name, 3), firstXCharacter(manufacturer, 3), model,
                             firstXCharacter(quality, 3), firstXCharacter(colour, 4)};
    QStringList kept;
    for (const QString &piece : pieces) {
        // A piece of blanks is kept here and only loses its blanks after joining, so it still leaves
        // its separator behind.
        if (!piece.isEmpty())
            kept << piece;
    }
    return kept.join(u'-').remove(u' ').toUpper();
}
