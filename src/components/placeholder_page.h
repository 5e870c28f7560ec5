#pragma once

#include <QWidget>

// A page whose screen is not built yet: its German title on an otherwise empty page. Pushed pages
// get a back arrow that removes them.
class PlaceholderPage : public QWidget {
    Q_OBJECT

public:
    enum class Kind { homePage, pushedPage };

    PlaceholderPage(const QString &title, Kind kind, QWidget *parent = nullptr);

    QString title() const { return m_title; }

private:
    QString m_title;
};
