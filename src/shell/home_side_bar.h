#pragma once

#include <optional>

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include "components/hover_button.h"
#include "shell/home_navigation.h"

class QLabel;
class QVBoxLayout;
class QVariantAnimation;
class QToolButton;

namespace home {

// One entry of the side bar: icon, text (only while extended) and an optional count badge.
class SideBarButton : public HoverButton {
    Q_OBJECT

public:
    SideBarButton(const SideBarEntry &entry, QWidget *parent = nullptr);

    const SideBarEntry &entry() const { return m_entry; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setExtended(bool extended);
    void setBadge(std::optional<int> count);
    std::optional<int> badge() const { return m_badge; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SideBarEntry m_entry;
    bool m_selected = false;
    bool m_extended = true;
    std::optional<int> m_badge;
};

// The collapsible navigation on the left of the wide home screen: 220 wide extended, 70 collapsed.
// Extended, its head shows the shop's logo (or the program's) and the workshop number. Choosing an
// entry only reports it: the home screen decides what follows and selects the entry of the page it
// shows, so that a page which stays (its unsaved changes kept) keeps its highlight.
class HomeSideBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int extendedWidth = 220;
    static constexpr int collapsedWidth = 70;

    explicit HomeSideBar(QWidget *parent = nullptr);

    void setEntries(const QList<SideBarEntry> &entries);
    QList<SideBarEntry> entries() const { return m_entries; }
    QList<SideBarButton *> buttons() const { return m_buttons; }

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    // Selects the entry of `page`; a page without an entry changes nothing.
    void selectPage(HomeStatus page);

    // The count badge of "Warenwirtschaft".
    void setWarningPartsCount(int count);
    // The bytes of the logo shown in the head; bytes that hold no picture show the program's own logo.
    // Bytes already shown are taken as they are.
    void setLogo(const QByteArray &logoBytes);
    void setWorkshopText(const QString &text);

    bool isExtended() const { return m_extended; }
    void setExtended(bool extended);

Q_SIGNALS:
    void entryChosen(HomeStatus page);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateHead();
    void drawLogoBox();
    void applyBadge();

    QList<SideBarEntry> m_entries;
    QList<SideBarButton *> m_buttons;
    int m_selected = 0;
    int m_warningPartsCount = 0;
    bool m_extended = true;
    QByteArray m_logoBytes;
    qreal m_logoBoxRatio = 0; // the pixel ratio the shown box was drawn for; 0 before the first
    QWidget *m_head = nullptr;
    QLabel *m_logoLabel = nullptr;
    QFutureWatcher<QImage> *m_logoDrawing = nullptr; // the box being drawn, none once shown
    QLabel *m_workshopLabel = nullptr;
    QVBoxLayout *m_entryLayout = nullptr;
    QToolButton *m_toggle = nullptr;
    QVariantAnimation *m_widthAnimation = nullptr;
};

} // namespace home
