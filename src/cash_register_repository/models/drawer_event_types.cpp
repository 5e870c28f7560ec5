/*
 * Holds the fixed reasons for opening the drawer: a list to pick from and two single types for the
 * start and end of the day. Each is a function-local static, built on the first call and handed
 * out by const reference, so callers may keep the reference while the program runs.
 */
#include "cash_register_repository/models/drawer_event_types.h"

// The two flags that end each entry are movesCash and withdrawal, and withdrawal is set only
// together with movesCash. Taking out 50 as "Privatentnahme" is therefore entered as -50, putting
// in 50 as "Wechselgeld-Einlage" as 50, and "Reinigung" records no amount. Names travel as
// event_type, so changing one changes what the backend receives.
const QList<DrawerEventType> &drawerEventTypes()
{
    // "Auzahlung" is the name the backend stores; it is a key, not a text to correct.
    static const QList<DrawerEventType> types{
        {QStringLiteral("Wechselgeld-Tausch"),
         QStringLiteral("Wenn Scheine in Münzen (oder umgekehrt) innerhalb der Schublade getauscht werden, um "
                        "passend herausgeben zu können."),
         false, false},
        {QStringLiteral("Zahlungsmittelprüfung"),
         QStringLiteral("Prüfung eines großen Geldscheins auf Echtheit (z. B. unter UV-Licht), wobei der Schein "
                        "kurz abgelegt oder die Lade für das Prüfgerät geöffnet werden muss."),
         false, false},
        {QStringLiteral("Wechselgeld-Einlage"),
         QStringLiteral("Zufuhr von zusätzlichem Kleingeld oder Scheinen aus dem Tresor/Bank, um die "
                        "Herausgabefähigkeit zu sichern."),
         true, false},
        {QStringLiteral("Privatentnahme"),
         QStringLiteral("Der Inhaber entnimmt Bargeld für private Zwecke (muss zwingend separat gebucht werden!)."),
         true, true},
        {QStringLiteral("Auzahlung"),
         QStringLiteral(
             "Der Inhaber entnimmt Bargeld für geschäftliche Zwecke (muss zwingend separat gebucht werden!)."),
         true, true},
        {QStringLiteral("Bankeinzahlung"),
         QStringLiteral("Entnahme von überschüssigem Bargeld zur Einzahlung auf das Geschäftskonto (Abschöpfung)."),
         true, true},
        {QStringLiteral("Prüfung / Kontrolle"),
         QStringLiteral("Kurzer Blick in die Lade zur Sichtprüfung (z. B. bei Schichtübergabe oder Verdacht auf "
                        "Fehler), ohne dass Geld entnommen wird."),
         false, false},
        {QStringLiteral("Reinigung"),
         QStringLiteral("Säuberung des Kassenplatzes und der Schublade von Staub oder Kleingeldresten."), false, false},
        {QStringLiteral("Training / Test"),
         QStringLiteral("Einführung einer Person in die Nutzung der Kasse oder durchführung eines Funktionstests."),
         false, false},
    };
    return types;
}

// Not part of drawerEventTypes(), so a search of that list by event name does not find
// "Tagesbeginn". Both flags are false: no cash movement goes with it.
const DrawerEventType &dayStartDrawerEventType()
{
    static const DrawerEventType type{QStringLiteral("Tagesbeginn"),
                                      QStringLiteral("Öffnen der Kassenschublade für Tagesbeginn"), false, false};
    return type;
}

// Kept apart from the list in the same way, and likewise moves no cash.
const DrawerEventType &dayEndDrawerEventType()
{
    static const DrawerEventType type{QStringLiteral("Tagesabschluss"),
                                      QStringLiteral("Öffnen der Kassenschublade für Tagesabschluss"), false, false};
    return type;
}
