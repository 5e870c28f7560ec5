#pragma once

class QFont;
class QPixmap;
class QString;
class QWidget;

// The user avatars of the top bar and the dashboard's ranking share their look: the picture cut to a
// circle of the primary colour, or without one the initials in white in `initialsFont`. Called from
// the avatar's paintEvent.
void paintRoundAvatar(QWidget *avatar, const QPixmap &picture, const QString &initials, const QFont &initialsFont);
