#include "features/kiosk/blocs/kiosk_form.h"

namespace kiosk {

KioskForm::KioskForm(QObject *parent)
    : QObject(parent)
    , errorNotesController(new TextController({}, this))
    , serialNumberController(new TextController({}, this))
    , kvaFromController(new TextController({}, this))
    , codeController(new TextController({}, this))
    , additionsController(new TextController({}, this))
    , referenceController(new TextController({}, this))
    , notesController(new TextController({}, this))
    , salutationController(new TextController({}, this))
    , firstNameController(new TextController({}, this))
    , lastNameController(new TextController({}, this))
    , streetController(new TextController({}, this))
    , plzController(new TextController({}, this))
    , cityController(new TextController({}, this))
    , telephoneController(new TextController({}, this))
    , emailController(new TextController({}, this))
{
}

QList<TextController *> KioskForm::all() const
{
    return {errorNotesController, serialNumberController, kvaFromController, codeController,
            additionsController,  referenceController,    notesController,   salutationController,
            firstNameController,  lastNameController,     streetController,  plzController,
            cityController,       telephoneController,    emailController};
}

void KioskForm::clear()
{
    for (TextController *controller : all())
        controller->clear();
}

} // namespace kiosk
