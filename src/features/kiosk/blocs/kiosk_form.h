#pragma once

#include <QList>
#include <QObject>

#include "core/bloc/text_controller.h"

namespace kiosk {

// The fifteen inputs of the kiosk, one object for the holder's whole life: every state of one kiosk
// points at the same form, so typing emits no new state and screens read the current texts on redraw.
class KioskForm : public QObject {
    Q_OBJECT

public:
    explicit KioskForm(QObject *parent = nullptr);

    TextController *errorNotesController;
    TextController *serialNumberController;
    TextController *kvaFromController;
    TextController *codeController;
    TextController *additionsController;
    TextController *referenceController;
    TextController *notesController;
    TextController *salutationController;
    TextController *firstNameController;
    TextController *lastNameController;
    TextController *streetController;
    TextController *plzController;
    TextController *cityController;
    TextController *telephoneController;
    TextController *emailController;

    QList<TextController *> all() const;
    void clear();
};

} // namespace kiosk
