#include "features/settings/screens/tokens.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "components/header_buttons.h"
#include "navigation/home/home_bloc.h"

using namespace home;

namespace settings {

Tokens::Tokens(HomeBloc &homeBloc, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tokensScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    QToolButton *back = pageBackButton(this);
    connect(back, &QToolButton::clicked, this,
            [&homeBloc] { homeBloc.add(HomeChangeMenu{.status = HomeStatus::settings}); });
    column->addWidget(back, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch();
}

} // namespace settings
