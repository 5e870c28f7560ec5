#pragma once

#include <QString>

#include "job_repository/models/job_history.h"

// Whether a history picture is shown as a PDF: by its own bytes when it has them (they start with
// "%PDF"), otherwise by its address ending ".pdf"; a stored file name ending ".pdf" counts either way.
// Letter case does not matter.
bool isShownAsPdf(const JobHistoryImage &image);

// "dd.MM.yyyy", followed by " HH:mm:ss" unless `dateOnly`.
QString historyDateText(const QDateTime &date, bool dateOnly);
