#include "Bases/Bases.h"

#include <libxml/parser.h>

#include <locale>
#include <mutex>
#include <stdexcept>

namespace Vesk {

int BasesInit()
{
    // A LANG naming a locale that is not installed must not stop the program:
    // fall back to a UTF-8 locale that glibc always has.
    try {
        std::locale::global(std::locale(""));
    } catch (const std::runtime_error&) {
        try {
            std::locale::global(std::locale("C.UTF-8"));
        } catch (const std::runtime_error&) {
            std::locale::global(std::locale::classic());
        }
    }
    XmlLibraryReady();
    return 1;
}

void XmlLibraryReady()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

void BasesRelease()
{
    xmlCleanupParser();
}

} // namespace Vesk
