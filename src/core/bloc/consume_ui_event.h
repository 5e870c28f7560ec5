#pragma once

#include "core/bloc/empty_event.h"

// Sent by a screen once it has acted on a one-shot request in its holder's state (a dialog to open, a
// notice to show), so the request is not acted on again after the next emission. One type for every
// holder: two of the same name would be one type to the linker.
struct ConsumeUiEvent : EmptyEvent<ConsumeUiEvent> {};
