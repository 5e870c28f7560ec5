#pragma once

#include <cstdio>
#include <unistd.h>

#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QtGlobal>

// What the program writes to the terminal while it is installed: standard output and error at the
// descriptor level, and every Qt message. The offscreen platform's own notes about what it cannot do
// are not the program's and are left out.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        s_messages.clear();
        m_previousHandler = qInstallMessageHandler(&ConsoleCapture::collect);
        for (int i = 0; i < 2; ++i) {
            m_files[i].open();
            std::fflush(i == 0 ? stdout : stderr);
            m_saved[i] = dup(i + 1);
            dup2(m_files[i].handle(), i + 1);
        }
    }
    ~ConsoleCapture() { finish(); }

    // Standard output, standard error and the Qt messages, as printed.
    QStringList finish()
    {
        if (m_finished)
            return m_result;
        m_finished = true;
        for (int i = 0; i < 2; ++i) {
            std::fflush(i == 0 ? stdout : stderr);
            dup2(m_saved[i], i + 1);
            close(m_saved[i]);
            m_files[i].seek(0);
            const QByteArray text = m_files[i].readAll();
            if (!text.isEmpty())
                m_result << QString::fromUtf8(text);
        }
        qInstallMessageHandler(m_previousHandler);
        m_result << s_messages;
        return m_result;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (!message.startsWith(QStringLiteral("This plugin does not support")))
            s_messages << message;
    }

    static inline QStringList s_messages;
    QtMessageHandler m_previousHandler = nullptr;
    QTemporaryFile m_files[2];
    int m_saved[2] = {-1, -1};
    bool m_finished = false;
    QStringList m_result;
};
