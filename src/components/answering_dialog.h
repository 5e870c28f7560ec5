#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include "components/custom_dialog.h"
#include "components/dialog_service.h"

// Shows `body` in the shared dialog frame over `context` until the body emits `signal`, and answers
// with what the signal carried (a signal without values answers `dismissed` too); `dismissed` when the
// frame closes otherwise (Escape). `prepare` sees the frame before it opens. Bodies that answer with
// a value of their own, not a yes or no, open through this.
template <typename Body, typename Result, typename Signal>
QCoro::Task<Result> showAnsweringDialog(QWidget *context, Body *body, Signal signal, Result dismissed,
                                        std::function<void(QDialog *)> prepare = {})
{
    auto result = std::make_shared<Result>(dismissed);
    QPointer<CustomDialog> dialog = new CustomDialog(body, context);
    if (prepare)
        prepare(dialog);
    QObject::connect(body, signal, dialog, [dialog, result](auto... values) {
        if constexpr (sizeof...(values) > 0)
            *result = Result(values...);
        if (dialog)
            dialog->done(QDialog::Accepted);
    });
    dialog->open();
    co_await dialogFinished(dialog);
    if (dialog)
        dialog->deleteLater();
    co_return *result;
}
