#pragma once

#include <functional>

#include <QMargins>
#include <QString>

class CustomTextField;
class WindowCloseGuard;
class QFrame;
class QVBoxLayout;
class QWidget;

// The rule of every unattended station's way out: the typed PIN opens it when it is the shop's PIN
// as a whole number, so "0042" opens a PIN stored as 42. Anything that is no whole number never does.
bool stationPinMatches(const QString &typed, int pin);

// The parts of a station's PIN prompt: the hidden layer "<prefix>PinLayer" over `owner`, holding centred
// the card "<prefix>PinCard" with its column (`cardMargins`) and in it the PIN field "<prefix>PinField",
// whose digits show on request. The caller styles the card and adds its buttons.
struct StationPinPrompt {
    QWidget *layer = nullptr;
    QFrame *card = nullptr;
    QVBoxLayout *column = nullptr;
    CustomTextField *pin = nullptr;
};
StationPinPrompt buildStationPinPrompt(QWidget *owner, const QString &prefix, const QMargins &cardMargins);

// The PIN prompt of a station: `content` blurs by `blurRadius` behind `layer`, which covers its parent
// with the PIN field `pin` focused.
void showStationPinLayer(QWidget *content, QWidget *layer, CustomTextField *pin, int blurRadius);

// Takes the prompt away again: the typed PIN is forgotten and `content` is sharp again.
void hideStationPinLayer(QWidget *content, QWidget *layer, CustomTextField *pin);

// Leaves `page` once its PIN opened the way out: its window closes normally again, `announce` runs
// (when given) and the page is taken from its page stack.
void leaveStationPage(QWidget *page, WindowCloseGuard *guard, const std::function<void()> &announce = {});
