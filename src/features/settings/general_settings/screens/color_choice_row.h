#pragma once

#include <memory>

#include <QColor>
#include <QWidget>

class DialogService;
class QToolButton;

namespace settings {

// The colour row of the settings pages: a filled circle in the current colour, a colour-lens button
// that opens the colour picker, and "Zurücksetzen" that proposes the default colour.
class ColorChoiceRow : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString pickerTitle{};
        QString tooltip{};
        quint32 resetColor = 0; // ARGB
        QString namePrefix{};   // object names: "<prefix>PickButton", "<prefix>ResetButton"
    };

    ColorChoiceRow(Options options, std::shared_ptr<DialogService> dialogs, QWidget *parent = nullptr);

    void setColor(quint32 argb);
    quint32 color() const { return m_color; }
    void pick();

Q_SIGNALS:
    // A colour chosen in the picker or by "Zurücksetzen"; the row shows it once `setColor` is called.
    void colorChosen(quint32 argb);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
    std::shared_ptr<DialogService> m_dialogs;
    quint32 m_color = 0;
};

} // namespace settings
