#pragma once

// Lets go of the cached line drawings (components/icons.h) that nothing else holds any more (an icon, a
// label, a button): those of pages that are gone, which would otherwise pile up over a session. Painted
// again, a drawing is drawn again, the same.
void releaseUnheldLineDrawings();
