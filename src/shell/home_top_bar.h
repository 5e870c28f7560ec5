#pragma once

#include <optional>

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include "partner_repository/models/partner_connection.h"
#include "shop_repository/models/available_version.h"
#include "user_repository/models/user.h"

class CustomTextField;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace home {

// The signed-in user's picture in a circle of the primary colour, or the initials without one.
class UserAvatar : public QWidget {
    Q_OBJECT

public:
    explicit UserAvatar(QWidget *parent = nullptr);

    void setInitials(const QString &initials);
    QString initials() const { return m_initials; }
    void setPicture(const QImage &picture);
    bool hasPicture() const { return !m_picture.isNull(); }

    QSize sizeHint() const override { return {35, 35}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initials;
    QPixmap m_picture;
};

// The bar above the page of the wide home screen: the scan control, the partner badges, the update
// notice, notifications, the signed-in user and the user menu. It only reports what the user does.
class HomeTopBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 55;

    explicit HomeTopBar(QWidget *parent = nullptr);

    void setUser(const std::optional<User> &user);
    void setUserPicture(const QImage &picture);
    void setPartnerConnections(const QList<PartnerConnection> &connections);
    void setAvailableVersion(const std::optional<AvailableVersion> &available);

    bool isScanFieldOpen() const { return m_scanOpen; }
    // Opens the field (or keeps it open) and gives it the keyboard focus.
    void openScanField();
    // Empties and closes the field without submitting.
    void closeScanField();
    void toggleScanField();
    CustomTextField *scanField() const { return m_scanField; }

Q_SIGNALS:
    void codeSubmitted(const QString &code);
    void partnerBadgeClicked();
    void updateNoticeClicked();
    void editProfileRequested();
    void logoutRequested();

private:
    QWidget *buildScanControl();
    QToolButton *buildUserMenu();
    void submitScan();
    void restyle();
    void applyScanFieldInk();

    bool m_scanOpen = false;
    QWidget *m_scanControl = nullptr;
    QToolButton *m_scanButton = nullptr;
    CustomTextField *m_scanField = nullptr;
    QWidget *m_partnerBadges = nullptr;
    QHBoxLayout *m_partnerLayout = nullptr;
    QToolButton *m_updateNotice = nullptr;
    QToolButton *m_notifications = nullptr;
    UserAvatar *m_avatar = nullptr;
    QLabel *m_userName = nullptr;
    QToolButton *m_userMenu = nullptr;
    std::optional<AvailableVersion> m_available;
};

} // namespace home
