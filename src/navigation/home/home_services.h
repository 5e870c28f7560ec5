#pragma once

#include <memory>

namespace authentication {
class AuthenticationBloc;
}
class DialogService;
class ExpressApiRepository;
class FileOpener;
class PdfPrinter;
namespace authentication {
class MyUserBloc;
}
namespace authentication {
class PartnerBloc;
}
namespace authentication {
class SignInBloc;
}
namespace store {
class StoreBloc;
}

namespace home {

class HomeBloc;

// What the home screen and its pages are built with: the shared client, the app-wide state holders
// of the signed-in session and the desktop services. The holders belong to the application frame; a
// page never closes them.
struct HomeServices {
    std::shared_ptr<ExpressApiRepository> api{};
    store::StoreBloc *store = nullptr;
    authentication::AuthenticationBloc *authentication = nullptr;
    authentication::SignInBloc *signIn = nullptr;
    authentication::MyUserBloc *myUser = nullptr;
    authentication::PartnerBloc *partner = nullptr;
    HomeBloc *home = nullptr;
    std::shared_ptr<DialogService> dialogs{};
    std::shared_ptr<FileOpener> files{};
    std::shared_ptr<PdfPrinter> printer{};
};

} // namespace home
