#pragma once

#include <optional>

#include <QString>
#include <QWidget>

class DialogService;
class QLabel;
class QToolButton;

// The choice of one file to read: an upload icon ("fileButton") that opens the file picker, a caption
// and, below it, the chosen file's path ("filePathLabel"), shown once a file is chosen. The caption is
// also the picker's title. Shown, it has the picker made ahead (DialogService::prepareFilePick).
class FileChoiceRow : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString caption;
        QString filter; // the picker's file types, e.g. "CSV-Dateien (*.csv)"
        bool boldCaption = false;
    };

    FileChoiceRow(DialogService &dialogs, Options options, QWidget *parent = nullptr);

    // Shows `path`; none hides the path line.
    void setFile(const std::optional<QString> &path);
    // Whether the icon opens the picker; the caption and the path stay as they are.
    void setPickEnabled(bool enabled);

Q_SIGNALS:
    // A file was picked (a cancelled picker says nothing).
    void fileChosen(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void pick();

    DialogService &m_dialogs;
    Options m_options;
    QToolButton *m_button = nullptr;
    QLabel *m_path = nullptr;
    bool m_pickPrepared = false;
};
