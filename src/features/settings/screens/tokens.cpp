#include "features/settings/screens/tokens.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "components/icons.h"
#include "components/theme.h"
#include "navigation/home/home_bloc.h"

using namespace home;

namespace settings {

Tokens::Tokens(HomeBloc &homeBloc, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tokensScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setIconSize(QSize(24, 24));
    back->setIcon(kitIcon(IconKind::arrowBack, themeColors().onSurface));
    connect(back, &QToolButton::clicked, this,
            [&homeBloc] { homeBloc.add(HomeChangeMenu{.status = HomeStatus::settings}); });
    column->addWidget(back, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch();
}

} // namespace settings
