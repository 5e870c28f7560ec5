#include "components/station_pin.h"

#include <QGraphicsBlurEffect>
#include <QWidget>

#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "components/window_close_guard.h"

bool stationPinMatches(const QString &typed, int pin)
{
    bool ok = false;
    const qlonglong number = typed.trimmed().toLongLong(&ok);
    return ok && number == pin;
}

void showStationPinLayer(QWidget *content, QWidget *layer, CustomTextField *pin, int blurRadius)
{
    auto *blur = new QGraphicsBlurEffect(content);
    blur->setBlurRadius(blurRadius);
    content->setGraphicsEffect(blur);
    layer->setGeometry(layer->parentWidget()->rect());
    layer->show();
    layer->raise();
    pin->focusInput();
}

void hideStationPinLayer(QWidget *content, QWidget *layer, CustomTextField *pin)
{
    pin->setText(QString());
    layer->hide();
    content->setGraphicsEffect(nullptr);
}

void leaveStationPage(QWidget *page, WindowCloseGuard *guard, const std::function<void()> &announce)
{
    guard->release();
    if (announce)
        announce();
    if (PageStack *stack = PageStack::of(page))
        stack->pop(page);
}
