#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "features/authentication/blocs/my_user_event.h"
#include "features/authentication/blocs/my_user_state.h"

class UserRepository;
struct TopicMessage;

namespace authentication {

// The signed-in user for the pages of a signed-in session: name, branch, admin flag, permissions.
//
// It follows the user loaded by its first successful GetMyUser for its whole life. The user topic
// carries every worker of the shop; only that user's own messages reload it, and then from
// "/users/current", never from the message itself. An answer older than the one shown is dropped.
class MyUserBloc : public Bloc<MyUserState> {
public:
    explicit MyUserBloc(std::shared_ptr<UserRepository> userRepository, QObject *parent = nullptr);
    ~MyUserBloc() override;

    void add(const GetMyUser &event);
    void add(const MyUserChanged &event);

protected:
    void onClose() override;

private:
    QCoro::Task<void> onGetMyUser();
    QCoro::Task<void> onMyUserChanged(MyUserChanged event);
    void onUserMessage(const TopicMessage &message);
    // Whether the answer to `request` is newer than the last one shown; marks it shown.
    bool takeAnswer(quint64 request);

    std::shared_ptr<UserRepository> m_userRepository;
    QMetaObject::Connection m_userListener;
    QString m_followedEmail;
    quint64 m_request = 0;  // the newest load started
    quint64 m_answered = 0; // the newest load whose answer was shown
};

} // namespace authentication
