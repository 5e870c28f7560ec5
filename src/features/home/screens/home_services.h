#pragma once

#include <memory>

class AuthenticationBloc;
class DialogService;
class ExpressApiRepository;
class FileOpener;
class PdfPrinter;
class HomeBloc;
class MyUserBloc;
class PartnerBloc;
class SignInBloc;
class StoreBloc;

// What the home screen and its pages are built with: the shared client, the app-wide state holders
// of the signed-in session and the desktop services. The holders belong to the application frame; a
// page never closes them.
struct HomeServices {
    std::shared_ptr<ExpressApiRepository> api{};
    StoreBloc *store = nullptr;
    AuthenticationBloc *authentication = nullptr;
    SignInBloc *signIn = nullptr;
    MyUserBloc *myUser = nullptr;
    PartnerBloc *partner = nullptr;
    HomeBloc *home = nullptr;
    std::shared_ptr<DialogService> dialogs{};
    std::shared_ptr<FileOpener> files{};
    std::shared_ptr<PdfPrinter> printer{};
};
