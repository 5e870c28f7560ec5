#pragma once

#include <optional>

#include <QWidget>

class CustomTextField;
class QLabel;
class QToolButton;

namespace outside_workshop {

// The sign-in page of an outside workshop: job number and PIN from the delivery note lead to the
// job's page. Nothing is checked here; the job page decides.
class OutsideWorkshopLogin : public QWidget {
    Q_OBJECT

public:
    OutsideWorkshopLogin(QString store, std::optional<QString> errorMessage, QWidget *parent = nullptr);

    // "/frontend/worker/store/<store>/<job number>/<pin>", each part percent-encoded as one path
    // segment, so a "/" or "?" in a job number stays in its segment and decodes back exactly.
    static QString jobLocation(const QString &store, const QString &jobNumber, const QString &pin);

    // Leads on with what is typed ("Anzeigen", Enter in the PIN input).
    void leadOn();

Q_SIGNALS:
    // The location that is to replace this page.
    void leadTo(const QString &location);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void firstShown();
    void restyle();

    QString m_store;
    std::optional<QString> m_errorMessage;
    CustomTextField *m_jobNumber = nullptr;
    CustomTextField *m_pin = nullptr;
    QLabel *m_hint = nullptr;
    QToolButton *m_eye = nullptr;
    bool m_shown = false;
};

} // namespace outside_workshop
