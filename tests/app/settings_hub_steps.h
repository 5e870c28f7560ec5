#pragma once

// The general settings hub in the whole-program tests of the shop's settings: its pages opened from its
// tiles and left again, and the notices they show.

#include <QPointer>
#include <QStringList>

#include "app_test_support.h"
#include "components/page_stack.h"
#include "features/settings/general_settings/screens/general_settings_screen.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"

class SettingsHubSteps : public DemoProgramTest {
protected:
    settings::GeneralSettingsScreen *hub()
    {
        return qobject_cast<settings::GeneralSettingsScreen *>(homeScreen()->currentPage());
    }

    // The page of the hub's tile `index`, once it is on top; a page left before may wait for its
    // deletion.
    template <typename Page> Page *openTile(int index)
    {
        QTest::mouseClick(hub()->tileButtons().at(index), Qt::LeftButton);
        Page *page = nullptr;
        [&] {
            QTRY_VERIFY((page = qobject_cast<Page *>(PageStack::of(homeScreen())->top())));
        }();
        return page;
    }

    void leave(settings::SettingsPageFrame *page)
    {
        QPointer<settings::SettingsPageFrame> gone(page);
        Q_EMIT page->leaveRequested();
        QTRY_VERIFY(!gone || !gone->isVisible());
        QTRY_VERIFY(hub() && hub()->isVisible());
    }
};
