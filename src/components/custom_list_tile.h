#pragma once

#include <QStringList>
#include <QWidget>

#include "components/icons.h"

class QLabel;
class QVBoxLayout;

// A full-width settings tile: icon, title and a trailing element (often a switch); tapping anywhere
// reports `tapped`. An optional heading and grey description stand above it.
class CustomListTile : public QWidget {
    Q_OBJECT

public:
    struct Options {
        IconKind icon = IconKind::settings;
        QString title{};
        QString heading{};
        QString description{};
        bool trailingIsSwitch = false; // a switch gets less vertical space
    };

    CustomListTile(const Options &options, QWidget *trailing = nullptr, QWidget *parent = nullptr);

    QWidget *trailing() const { return m_trailing; }

Q_SIGNALS:
    void tapped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    Options m_options;
    QWidget *m_tile = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_description = nullptr;
    QWidget *m_trailing = nullptr;
};

// A single-choice list in one box: each entry a row, the chosen row marked with a green check.
// Values are positions plus `firstValue` (lists of styles count from 1).
class CustomListTileList : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QStringList entries{};
        int selectedValue = 0;
        QString heading{};
        QString description{};
        int firstValue = 0;
    };

    explicit CustomListTileList(const Options &options, QWidget *parent = nullptr);

    void setSelectedValue(int value);
    int selectedValue() const { return m_options.selectedValue; }

Q_SIGNALS:
    // The caller decides; the list shows the new choice once `setSelectedValue` is called.
    void valueChosen(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuildRows();

    Options m_options;
    QWidget *m_box = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_description = nullptr;
};
