#pragma once

#include <QPixmap>

#include "components/style.h"
#include "user_repository/models/user.h"

class QLabel;

namespace dashboard {

// A round avatar: the worker's picture, fetched once per address and kept for the session, or the
// initials of first and last name in white on the primary colour.
class RankingAvatar : public QWidget {
    Q_OBJECT

public:
    RankingAvatar(const User &user, int size, QWidget *parent = nullptr);

    QString initials() const { return m_initials; }
    bool showsPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initials;
    QPixmap m_picture;
};

// One worker in the dashboard's ranking: avatar, name, the place as a large faint "#n" and the
// number of repairs in `year`, the year the statistics are for.
class UserStatsCard : public ShadowBox {
    Q_OBJECT

public:
    UserStatsCard(const User &user, int position, int repairs, int year, QWidget *parent = nullptr);

    static QString repairsText(int repairs, int year);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_position;
};

} // namespace dashboard
