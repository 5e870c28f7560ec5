#pragma once

#include <memory>

#include <QWidget>

#include "features/settings/ai_assistants/blocs/ai_assistants_bloc.h"

class DialogService;
class LoadingOverlay;
class QScrollArea;

namespace settings {

// "KI-Assistenten": the MCP server's address to copy into an assistant, the connected assistants and
// their removal after a confirmation. Administrators also see whose assistant each one is.
class AiAssistantsScreen : public QWidget {
    Q_OBJECT

public:
    AiAssistantsScreen(AiAssistantsBloc &bloc, bool isAdmin, std::shared_ptr<DialogService> dialogs,
                       QWidget *parent = nullptr);

Q_SIGNALS:
    void closeRequested();

private:
    void onState();
    void rebuild();
    QWidget *connectSection(const McpConnectionInfo &info);
    QWidget *connectionsSection();
    QWidget *connectionCard(const McpConnection &connection);
    void confirmDisconnect(const McpConnection &connection);

    AiAssistantsBloc &m_bloc;
    bool m_isAdmin;
    std::shared_ptr<DialogService> m_dialogs;
    QScrollArea *m_scroll = nullptr;
    LoadingOverlay *m_overlay = nullptr;
};

} // namespace settings
