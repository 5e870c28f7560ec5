#pragma once

#include <QList>
#include <QWidget>

#include "job_repository/models/job_checklist.h"

class QToolButton;

namespace jobs {

// The goods-in and goods-out inspection of a job: per criterion the intake and exit marks (0 a check
// mark, 1 a cross, 2 a dash) and a remark. Rows are addressed by position, so two equal entries of an
// unsaved job change one at a time.
class Checklist : public QWidget {
    Q_OBJECT

public:
    explicit Checklist(QList<JobChecklist> items, QWidget *parent = nullptr);

    const QList<JobChecklist> &items() const { return m_items; }

Q_SIGNALS:
    // The page is left (back button): the list as it stands, changed or not.
    void left(const QList<JobChecklist> &items);

private:
    QWidget *checklistTile(int index);
    void choose(int index, bool intake, int mark);
    void paintMarks(int index);

    QList<JobChecklist> m_items;
    // Per row: the intake boxes, then the exit boxes.
    QList<QList<QToolButton *>> m_marks;
};

} // namespace jobs
