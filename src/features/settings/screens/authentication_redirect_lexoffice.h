#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QUrlQuery>
#include <QWidget>

class ExpressApiRepository;
class QLabel;

namespace settings {

// The page of "/authentication/lexoffice", where the browser returns after the Lexware Office sign-in:
// it hands "code" and "state" to the backend once, which checks them and stores the connection. Neither
// value is logged or shown.
class AuthenticationRedirectLexoffice : public QWidget {
    Q_OBJECT

public:
    AuthenticationRedirectLexoffice(std::shared_ptr<ExpressApiRepository> api, const QUrlQuery &query,
                                    QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    bool succeeded() const { return m_success; }

private:
    QCoro::Task<void> processTokenLex(QString code, QString state);
    void redraw();

    std::shared_ptr<ExpressApiRepository> m_api;
    bool m_busy = true;
    bool m_success = false;
    QLabel *m_text = nullptr;
};

} // namespace settings
