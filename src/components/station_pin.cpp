#include "components/station_pin.h"

#include <QFrame>
#include <QGraphicsBlurEffect>
#include <QVBoxLayout>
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

StationPinPrompt buildStationPinPrompt(QWidget *owner, const QString &prefix, const QMargins &cardMargins)
{
    StationPinPrompt prompt;
    prompt.layer = new QWidget(owner);
    prompt.layer->setObjectName(prefix + QStringLiteral("PinLayer"));
    prompt.layer->hide();
    auto *layerLayout = new QVBoxLayout(prompt.layer);
    prompt.card = new QFrame(prompt.layer);
    prompt.card->setObjectName(prefix + QStringLiteral("PinCard"));
    prompt.card->setAttribute(Qt::WA_StyledBackground);
    prompt.column = new QVBoxLayout(prompt.card);
    prompt.column->setContentsMargins(cardMargins);
    prompt.pin = new CustomTextField({.label = QStringLiteral("PIN"),
                                      .keyboardType = CustomKeyboardType::integer,
                                      .obscureText = true,
                                      .revealToggle = true},
                                     prompt.card);
    prompt.pin->setObjectName(prefix + QStringLiteral("PinField"));
    prompt.column->addWidget(prompt.pin);
    layerLayout->addWidget(prompt.card, 0, Qt::AlignCenter);
    return prompt;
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
