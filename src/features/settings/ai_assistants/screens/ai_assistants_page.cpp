#include "features/settings/ai_assistants/screens/ai_assistants_page.h"

#include "components/page_stack.h"
#include "features/settings/ai_assistants/blocs/mcp_connection_repository.h"
#include "features/settings/ai_assistants/screens/ai_assistants_screen.h"

namespace settings {

AiAssistantsScreen *buildAiAssistantsPage(std::shared_ptr<ExpressApiRepository> api, bool isAdmin,
                                          std::shared_ptr<DialogService> dialogs)
{
    auto *bloc = new AiAssistantsBloc(std::make_shared<McpConnectionRepository>(std::move(api)));
    auto *page = new AiAssistantsScreen(*bloc, isAdmin, std::move(dialogs));
    bloc->setParent(page);
    QObject::connect(page, &AiAssistantsScreen::closeRequested, page, [page] {
        for (BlocBase *holder : page->findChildren<BlocBase *>())
            holder->close();
        if (auto *stack = PageStack::of(page))
            stack->pop(page);
    });
    bloc->load();
    return page;
}

} // namespace settings
