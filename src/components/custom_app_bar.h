#pragma once

#include <QWidget>

class ContainerIconButton;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The top bar of pushed pages: back arrow, title, an optional button 30 to its right, actions at the end.
class CustomAppBar : public QWidget {
    Q_OBJECT

public:
    explicit CustomAppBar(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // The bar takes ownership; placed 30 right of the title.
    void setButton(ContainerIconButton *button);
    void addAction(QWidget *action);
    void setBackVisible(bool visible);

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QToolButton *m_backButton = nullptr;
    QLabel *m_title = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_actions = nullptr;
    ContainerIconButton *m_button = nullptr;
};
