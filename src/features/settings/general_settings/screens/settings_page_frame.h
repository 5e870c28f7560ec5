#pragma once

#include <functional>

#include <QColor>
#include <QString>

#include "components/editor_page.h"
#include "core/bloc/bloc_base.h"
#include "core/utils/text_helpers.h"

class QLabel;
class QToolButton;

namespace settings {

// The frame every general settings page shares: the editor frame with the page's title, the save
// button "<title> speichern" below the fields, and the form named for the settings tests.
class SettingsPageFrame : public EditorPage {
    Q_OBJECT

public:
    explicit SettingsPageFrame(const QString &title, QWidget *parent = nullptr);

protected:
    // Wires `page` to its holder: the save button runs `save`, every new state of `holder` runs `show`.
    template <typename Page> void followHolder(Page *page, BlocBase &holder, void (Page::*show)(), void (Page::*save)())
    {
        connect(this, &SettingsPageFrame::saveRequested, page, save);
        connect(&holder, &BlocBase::stateChanged, page, show);
    }

    // A save's outcome as every settings page tells it: `failed` as the error notice when the holder's
    // state is `error`, `saved` as the saved notice when it is `saved`, nothing otherwise.
    template <typename State> void showSaveNotice(const State &state, const QString &failed, const QString &saved)
    {
        using Status = decltype(State::status);
        if (state.status == Status::error)
            showErrorNotice(failed);
        else if (state.status == Status::saved)
            showSavedNotice(saved);
    }
    // The same, worded as most pages word it: the failure to save `thing` (after `prefix`: "beim
    // Speichern der Shop-Daten") with the holder's message.
    template <typename State>
    void showSaveOutcome(const State &state, const QString &thing, const QString &prefix, const QString &saved)
    {
        showSaveNotice(state, generateErrorMessage(thing, state.message, false, prefix), saved);
    }
    // The page busy while the holder saves, then the outcome as showSaveOutcome words it.
    template <typename State>
    void showSaving(const State &state, const QString &thing, const QString &prefix, const QString &saved)
    {
        setBusy(state.status == decltype(State::status)::loading);
        showSaveOutcome(state, thing, prefix, saved);
    }
};

// How a list page's bin icon looks: its name for the tests, its colour, its size (0: the style's) and
// whether it shows the pointing hand.
struct RemoveRowLook {
    QString objectName;
    QColor colour = QColor(0xE5, 0x39, 0x35);
    int iconSize = 0;
    bool pointingCursor = false;
};

// The bin icon that removes one row of a settings list: a click runs `remove` (while `context` lives).
QToolButton *removeRowButton(const RemoveRowLook &look, QObject *context, std::function<void()> remove);

} // namespace settings
