#include "features/dashboard/screens/user_stats_card.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "components/round_avatar.h"
#include "components/theme.h"
#include "core/logging/logger.h"
#include "core/utils/file_helpers.h"
#include "platform/picture_bytes.h"

namespace dashboard {

namespace {

// Pictures fetched this session by address; a failed fetch is remembered as a null picture so that it
// is not asked again on every redraw.
QHash<QString, QPixmap> &pictureCache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

QCoro::Task<QPixmap> fetchPicture(QString url)
{
    QPixmap picture;
    try {
        const QByteArray bytes = co_await urlDownloadBinary(url);
        loadPicture(picture, bytes);
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Profilbild konnte nicht geladen werden"), QString::fromUtf8(error.what()));
    }
    co_return picture;
}

QString initialsOf(const User &user)
{
    QString initials;
    if (!user.firstName.isEmpty())
        initials += user.firstName.at(0);
    if (!user.lastName.isEmpty())
        initials += user.lastName.at(0);
    return initials.toUpper();
}

} // namespace

RankingAvatar::RankingAvatar(const User &user, int size, QWidget *parent)
    : QWidget(parent)
    , m_initials(initialsOf(user))
{
    setObjectName(QStringLiteral("avatar"));
    setFixedSize(size, size);
    const QString url = user.profilePictureUrl.value_or(QString());
    if (url.isEmpty())
        return;
    const auto cached = pictureCache().constFind(url);
    if (cached != pictureCache().cend()) {
        m_picture = *cached;
        return;
    }
    QCoro::connect(fetchPicture(url), this, [this, url](QPixmap picture) {
        pictureCache().insert(url, picture);
        m_picture = picture;
        update();
    });
}

void RankingAvatar::paintEvent(QPaintEvent *)
{
    paintRoundAvatar(this, m_picture, m_initials, scaledFont(font(), 1.0, QFont::Bold));
}

UserStatsCard::UserStatsCard(const User &user, int position, int repairs, int year, QWidget *parent)
    : ShadowBox(parent)
    , m_position(position)
{
    setObjectName(QStringLiteral("userStatsCard"));
    setFixedSize(350 + 2 * shadowMargin, 135 + 2 * shadowMargin);
    setPadding(20);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    row->addWidget(new RankingAvatar(user, 50, this));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    for (const QString &name : {user.firstName, user.lastName}) {
        auto *label = new QLabel(name, this);
        label->setObjectName(names->count() == 0 ? QStringLiteral("firstNameLabel") : QStringLiteral("lastNameLabel"));
        label->setFont(scaledFont(font(), 1.4, QFont::Bold));
        names->addWidget(label);
    }
    row->addLayout(names, 1);
    column->addLayout(row);
    column->addSpacing(15);
    auto *repairsLabel = new QLabel(repairsText(repairs, year), this);
    repairsLabel->setObjectName(QStringLiteral("repairsLabel"));
    column->addWidget(repairsLabel);
    column->addStretch();
}

QString UserStatsCard::repairsText(int repairs, int year)
{
    // The count is the worker's repairs in the statistics' year, not in the current month.
    return QStringLiteral("Reparaturen ") + QString::number(year) + QStringLiteral(": ") + QString::number(repairs);
}

void UserStatsCard::paintEvent(QPaintEvent *event)
{
    ShadowBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor faint(0x9e, 0x9e, 0x9e);
    faint.setAlphaF(0.3f);
    painter.setPen(faint);
    painter.setFont(scaledFont(font(), 4.5, QFont::Bold));
    const QRect area = rect().adjusted(shadowMargin + 10, shadowMargin, -shadowMargin - 10, -shadowMargin);
    painter.drawText(area, Qt::AlignRight | Qt::AlignBottom, u'#' + QString::number(m_position));
}

} // namespace dashboard
