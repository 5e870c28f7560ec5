#pragma once

#include <optional>

#include <QColor>
#include <QDialog>

class QLineEdit;
class SaturationValueArea;
class ColorSlider;

// Picks a colour with a saturation-value area, a hue and an alpha slider and a hexadecimal line
// (#AARRGGBB). "Speichern" and closing it otherwise (Escape) give the current colour; "Abbrechen"
// gives none, so the caller keeps its colour.
class ColorPickerDialog : public QDialog {
    Q_OBJECT

public:
    enum class Outcome { saved, cancelled, dismissed };

    ColorPickerDialog(const QString &title, std::optional<QColor> initial, QWidget *parent = nullptr);

    std::optional<QColor> currentColor() const { return m_current; }
    Outcome outcome() const { return m_outcome; }
    // What the dialog hands back for its outcome.
    std::optional<QColor> result() const;

    // Moves the picker as the user would; becomes the current colour.
    void pickColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void reject() override;

private:
    void showColor(const QColor &color, bool updateHex);

    std::optional<QColor> m_current;
    Outcome m_outcome = Outcome::dismissed;
    SaturationValueArea *m_area = nullptr;
    ColorSlider *m_hue = nullptr;
    ColorSlider *m_alpha = nullptr;
    QLineEdit *m_hex = nullptr;
    QWidget *m_preview = nullptr;
    bool m_syncing = false;
};
