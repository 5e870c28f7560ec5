#pragma once

#include <memory>

#include "navigation/session_services.h"

class FileOpener;
class PdfPrinter;

namespace authentication {
class AuthenticationBloc;
class SignInBloc;
} // namespace authentication

namespace home {

// What the home screen and its pages are built with: the session's services, the holders that sign in
// and out, and the desktop's file opener and printer. The holders belong to the application frame; a
// page never closes them.
struct HomeServices : SessionServices {
    authentication::AuthenticationBloc *authentication = nullptr;
    authentication::SignInBloc *signIn = nullptr;
    std::shared_ptr<FileOpener> files{};
    std::shared_ptr<PdfPrinter> printer{};
};

} // namespace home
