#include "core/utils/german_noun.h"

#include <QStringList>

namespace {

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// The attribute with `ending` and a blank, or nothing without an attribute.
QString attributeWith(const GermanNoun &noun, const QString &ending)
{
    return noun.attribute.isEmpty() ? QString() : noun.attribute + ending + u' ';
}

// The ending an attribute takes where no article or only "ein" stands before it and so the attribute
// shows the gender: angekaufter Kunde, angekaufte Kasse, angekauftes Gerät.
QString genderEnding(GermanNoun::Gender gender)
{
    static const QString endings[] = {QStringLiteral("er"), QStringLiteral("e"), QStringLiteral("es")};
    return endings[int(gender)];
}

} // namespace

QString GermanNoun::nominative() const
{
    return capitalised(attributeWith(*this, genderEnding(gender)) + singular);
}

QString GermanNoun::nominativePlural() const
{
    return capitalised(attributeWith(*this, QStringLiteral("e")) + plural);
}

QString GermanNoun::indefiniteNominative() const
{
    const QString article = gender == Gender::feminine ? QStringLiteral("eine ") : QStringLiteral("ein ");
    return article + attributeWith(*this, genderEnding(gender)) + singular;
}

QString GermanNoun::noneNominative() const
{
    // "kein", "keine" are "ein", "eine" behind a "k".
    return QStringLiteral("K") + indefiniteNominative();
}

QString GermanNoun::indefiniteDative() const
{
    const QString article = gender == Gender::feminine ? QStringLiteral("einer ") : QStringLiteral("einem ");
    return article + attributeWith(*this, QStringLiteral("en")) +
           (dativeSingular.isEmpty() ? singular : dativeSingular);
}

QString GermanNoun::pluralAfter(const QString &word) const
{
    static const QStringList determiners{QStringLiteral("alle"), QStringLiteral("keine"), QStringLiteral("die"),
                                         QStringLiteral("diese")};
    const bool determiner = determiners.contains(word.toLower());
    return word + u' ' + attributeWith(*this, determiner ? QStringLiteral("en") : QStringLiteral("e")) + plural;
}
