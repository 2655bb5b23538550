#pragma once

namespace Vesk {

// Called once on the main thread before any other engine call: installs the
// environment's locale as the global locale and starts the XML parser.
int BasesInit();

// Called once on the main thread after the last engine call.
void BasesRelease();

// Sets libxml2 up once per process. Its own lazy set-up races when two threads use it first at the same time, so
// every XML reader and writer calls this, whether or not the program called BasesInit.
void XmlLibraryReady();

} // namespace Vesk
