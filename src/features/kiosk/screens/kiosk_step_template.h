#pragma once

#include <functional>

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include "features/kiosk/screens/kiosk_context.h"

class CustomTextField;
class MasonryLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TextController;

namespace kiosk {

// A tappable box of the kiosk: curved corners, a border in the primary colour while chosen, else a
// faint grey one.
class KioskTile : public QFrame {
    Q_OBJECT

public:
    explicit KioskTile(QWidget *parent = nullptr);
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    void setFillColor(const QColor &color);
    void setTappable(bool tappable) { m_tappable = tappable; }

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    bool m_chosen = false;
    bool m_tappable = true;
    QColor m_fill;
};

struct KioskStepOptions {
    int stepNumber = 1;
    QString title{};
    QString subtitle{};
    bool useGrid = false;
    qreal tileWidth = 0;
    std::function<bool()> isReady{};
    bool greyWhenNotReady = true;
    std::function<void()> onNotReady{};
    std::function<void()> onBack{};
};

// The frame of every kiosk step: the red back arrow, "Schritt <n>: <title>" over the subtitle, the
// forward arrow (green, grey while the step may not go on), and below the step's content: fixed
// content or items that are made anew with every kiosk state (a spinner while the kiosk loads).
class KioskStepTemplate : public QWidget {
    Q_OBJECT

public:
    KioskStepTemplate(KioskContext context, KioskStepOptions options, QWidget *parent = nullptr);

    void setContent(QWidget *content);
    void setItems(std::function<int()> count, std::function<QWidget *(int)> builder);
    // Redraws from the current kiosk state.
    void refresh();

    bool forwardGreen() const { return m_forwardGreen; }
    int columnCount() const;
    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }

private:
    void rebuildItems();
    void pressForward();
    void pressBack();

    KioskContext m_context;
    KioskStepOptions m_options;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_itemsHost = nullptr;
    QWidget *m_spinner = nullptr;
    MasonryLayout *m_grid = nullptr;
    QVBoxLayout *m_list = nullptr;
    std::function<int()> m_count;
    std::function<QWidget *(int)> m_builder;
    QList<QPointer<QWidget>> m_items;
    bool m_forwardGreen = true;
};

// A label that shows plain text and wraps.
QLabel *kioskLabel(const QString &text, qreal scale = 1.0, bool bold = false, QWidget *parent = nullptr);
// A kiosk label in the theme's grey for secondary text, which reads on the kiosk's surfaces in both
// modes (a lighter grey was hard to make out on white).
QLabel *kioskHint(const QString &text, qreal scale = 1.0, QWidget *parent = nullptr);

// Fills `box` for a load the kiosk could not finish: `message` centred in large bold type, a button
// "Erneut versuchen" below it; the caller wires the returned button.
QPushButton *fillKioskRetryBox(QWidget *box, const QString &message, const QString &labelName,
                               const QString &buttonName);

} // namespace kiosk
