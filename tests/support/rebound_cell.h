#pragma once

// A list cell's widget taken over from another record, checked against one built for its own. Header-only:
// the test support library does not link the widgets.

#include <memory>

#include <QAbstractButton>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "components/list_page.h"

// The widget `from` builds, given `to`'s content through `to.rebind` as a list's next page gives it.
struct ReboundCell {
    std::unique_ptr<QWidget> rebound;
    // What tells it from the widget `to` builds itself (empty: nothing): its name, state, text, tool tip,
    // size or pixels.
    QString difference;
};

// `from`'s widget is shown at `size` before it is given `to`'s content, as a list's cell widget is: what
// changes with the content must follow without a new size.
inline ReboundCell reboundCell(const TableCell &from, const TableCell &to, QWidget *host, QSize size = QSize(160, 36))
{
    ReboundCell result;
    if (!from.widget || !to.widget || !to.rebind || to.reuseKey.isEmpty() || from.reuseKey != to.reuseKey) {
        result.difference = QStringLiteral("not a cell to take over: '%1' / '%2'").arg(from.reuseKey, to.reuseKey);
        return result;
    }
    result.rebound.reset(from.widget(host));
    QWidget *rebound = result.rebound.get();
    rebound->resize(size);
    rebound->show();
    to.rebind(rebound);
    std::unique_ptr<QWidget> built(to.widget(host));
    built->resize(size);
    built->show();
    QStringList differences;
    const auto compare = [&differences](const char *what, const QString &taken, const QString &own) {
        if (taken != own)
            differences << QStringLiteral("%1: '%2' against '%3'").arg(QString::fromUtf8(what), taken, own);
    };
    const auto enabled = [host](QWidget *widget) {
        return widget->isEnabledTo(host) ? QStringLiteral("enabled") : QStringLiteral("disabled");
    };
    const auto sizeHint = [](QWidget *widget) {
        return QStringLiteral("%1x%2").arg(widget->sizeHint().width()).arg(widget->sizeHint().height());
    };
    compare("name", rebound->objectName(), built->objectName());
    compare("state", enabled(rebound), enabled(built.get()));
    auto *reboundButton = qobject_cast<QAbstractButton *>(rebound);
    auto *builtButton = qobject_cast<QAbstractButton *>(built.get());
    if (reboundButton && builtButton)
        compare("text", reboundButton->text(), builtButton->text());
    compare("size hint", sizeHint(rebound), sizeHint(built.get()));
    compare("tool tip", rebound->toolTip(), built->toolTip());
    // Both at rest: whichever of them the window gave its focus to, or the pointer is over, would show it.
    for (QWidget *widget : {rebound, built.get()}) {
        widget->clearFocus();
        widget->setAttribute(Qt::WA_UnderMouse, false);
    }
    if (rebound->grab().toImage() != built->grab().toImage())
        differences << QStringLiteral("pixels");
    result.difference = differences.join(QStringLiteral("; "));
    return result;
}
