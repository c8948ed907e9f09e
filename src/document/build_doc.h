// Building a new chart document from a hand-off file: the document-side core
// of the frame's build sequence, shared by the desktop program, the headless
// command line and the tests.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/memory.h"

namespace q {

// Allocates a document, makes it current, gives it its starting values from
// the preferences, creates its four empty lists (boxes 500 slots and 150000
// bytes, the others 10 slots and 1000 bytes), sets its chart file to `path`
// and imports the file. On success returns 0 with the new document in
// `docOut`, still current; the caller then sets up printing, measures and
// lays the chart out. On failure returns 3 (memory) or 5 (unreadable or not
// a hand-off file), frees everything it made and makes the previous document
// current again; `docOut` is 0.
int16_t BuildDocumentFromHandoff(const std::string& path, MemHandle& docOut);

}  // namespace q
