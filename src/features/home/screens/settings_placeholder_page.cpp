#include "features/home/screens/settings_placeholder_page.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/page_stack.h"
#include "components/placeholder_page.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/home/blocs/home_bloc.h"
#include "features/home/screens/home_pages.h"
#include "features/home/screens/home_services.h"
#include "shop_repository/models/shop.h"
#include "features/store/blocs/store_bloc.h"

namespace {

// Shows the buttons of the entries the signed-in user is offered now; the user or the shop may change
// while the page shows.
void showOfferedEntries(const HomeServices &services, const QList<SettingsPageEntry> &entries,
                        const QList<QPushButton *> &buttons)
{
    for (qsizetype i = 0; i < entries.size(); ++i)
        buttons[i]->setVisible(!entries[i].shown || entries[i].shown(services));
}

} // namespace

bool shownToAdmins(const HomeServices &services)
{
    if (!services.myUser)
        return false;
    const auto &user = services.myUser->state().user;
    return user && user->admin;
}

bool shownWithStoragePlaces(const HomeServices &services)
{
    if (!services.store)
        return false;
    const std::optional<Shop> &shop = services.store->state().store;
    return shop && shop->shopDetails && shop->shopDetails->useStoragePlaces;
}

QString settingsEntryButtonName(const QString &title)
{
    QString name;
    bool upper = false;
    for (const QChar character : title) {
        QString letters;
        switch (character.unicode()) {
        case u'ä': case u'Ä': letters = QStringLiteral("ae"); break;
        case u'ö': case u'Ö': letters = QStringLiteral("oe"); break;
        case u'ü': case u'Ü': letters = QStringLiteral("ue"); break;
        case u'ß': letters = QStringLiteral("ss"); break;
        default:
            if (character.isLetterOrNumber() && character.unicode() < 128)
                letters = character.toLower();
        }
        if (letters.isEmpty()) {
            upper = !name.isEmpty();
            continue;
        }
        if (upper)
            letters[0] = letters[0].toUpper();
        upper = false;
        name += letters;
    }
    return name + QStringLiteral("Button");
}

QWidget *buildSettingsPlaceholderPage(const HomeServices &services, const QList<SettingsPageEntry> &entries)
{
    auto *page = new PlaceholderPage(homePageTitle(HomeStatus::settings), PlaceholderPage::Kind::homePage);
    auto *list = new QWidget(page);
    list->setObjectName(QStringLiteral("settingsPagesList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(10);

    QList<QPushButton *> buttons;
    for (const SettingsPageEntry &entry : entries) {
        auto *button = new QPushButton(entry.title, list);
        button->setObjectName(settingsEntryButtonName(entry.title));
        button->setMinimumWidth(220);
        column->addWidget(button, 0, Qt::AlignLeft);
        buttons << button;
        QObject::connect(button, &QPushButton::clicked, page, [services, entry, page = QPointer<QWidget>(page)] {
            // Found before the switch: leaving the settings page takes this page away.
            PageStack *stack = page ? PageStack::of(page) : nullptr;
            services.home->add(HomeChangeMenu{.status = entry.page});
            if (entry.push && stack)
                stack->push(entry.push(services));
        });
    }
    page->addContent(list);

    showOfferedEntries(services, entries, buttons);
    const auto refresh = [services, entries, buttons] { showOfferedEntries(services, entries, buttons); };
    for (BlocBase *holder : {static_cast<BlocBase *>(services.myUser), static_cast<BlocBase *>(services.store)}) {
        if (holder)
            QObject::connect(holder, &BlocBase::stateChanged, list, refresh);
    }
    return page;
}
