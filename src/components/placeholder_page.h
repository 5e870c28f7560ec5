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

    // Puts `content` under the title of a home page, above the empty rest: what a page that is not
    // built yet already offers (the settings page's list of the settings pages that are built).
    void addContent(QWidget *content);

private:
    QString m_title;
};
