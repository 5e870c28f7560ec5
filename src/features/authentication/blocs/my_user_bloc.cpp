#include "features/authentication/blocs/my_user_bloc.h"

#include "core/topics/topic_stream.h"
#include "user_repository/user_repository.h"

namespace authentication {

MyUserBloc::MyUserBloc(std::shared_ptr<UserRepository> userRepository, QObject *parent)
    : Bloc(QStringLiteral("MyUserBloc"), {}, parent)
    , m_userRepository(std::move(userRepository))
{
}

MyUserBloc::~MyUserBloc() = default;

void MyUserBloc::add(const GetMyUser &)
{
    run(onGetMyUser(), QStringLiteral("GetMyUser"));
}

void MyUserBloc::add(const MyUserChanged &event)
{
    run(onMyUserChanged(event), QStringLiteral("MyUserChanged"));
}

QCoro::Task<void> MyUserBloc::onGetMyUser()
{
    const quint64 request = ++m_request;
    try {
        const User user = co_await guard(m_userRepository->getCurrentUser());
        if (!m_userListener) {
            m_followedEmail = user.email;
            m_userListener = connect(m_userRepository->user(), &TopicStream::message, this, &MyUserBloc::onUserMessage);
        }
        if (takeAnswer(request))
            emitState({MyUserStatus::success, user});
    } catch (const std::exception &error) {
        logError(QStringLiteral("Aktueller Nutzer konnte nicht geladen werden "), error);
        if (takeAnswer(request))
            emitState({MyUserStatus::failure, std::nullopt});
    }
}

void MyUserBloc::onUserMessage(const TopicMessage &message)
{
    if (message.data.metaType() != QMetaType::fromType<User>())
        return;
    const User user = message.data.value<User>();
    if (user.email == m_followedEmail)
        add(MyUserChanged{user});
}

QCoro::Task<void> MyUserBloc::onMyUserChanged(MyUserChanged event)
{
    if (state().user && state().user->email != event.user.email)
        co_return;
    const quint64 request = ++m_request;
    try {
        const User user = co_await guard(m_userRepository->getCurrentUser());
        if (takeAnswer(request))
            emitState({MyUserStatus::success, user});
    } catch (const std::exception &error) {
        logError(QStringLiteral("Aktueller Nutzer konnte nicht aktualisiert werden "), error);
    }
}

bool MyUserBloc::takeAnswer(quint64 request)
{
    if (request <= m_answered)
        return false;
    m_answered = request;
    return true;
}

void MyUserBloc::onClose()
{
    disconnect(m_userListener);
    m_userListener = {};
}

} // namespace authentication
