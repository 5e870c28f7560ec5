#pragma once

#include <memory>

class DialogService;
class ExpressApiRepository;

namespace settings {

class AiAssistantsScreen;

// The page as the settings hub pushes it: a new holder over the MCP connections, loading at once.
// The page asks its stack to close it from its back arrow.
AiAssistantsScreen *buildAiAssistantsPage(std::shared_ptr<ExpressApiRepository> api, bool isAdmin,
                                          std::shared_ptr<DialogService> dialogs);

} // namespace settings
