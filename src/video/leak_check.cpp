/*
 * Goes through the loaded shared objects and reopens those with "_dri.so" in their path under
 * RTLD_NODELETE, so that a later dlclose cannot unmap them.
 */
#include "video/leak_check.h"

#if defined(__SANITIZE_ADDRESS__)
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#endif

namespace tovrak {

#if defined(__SANITIZE_ADDRESS__)
namespace {
int PinDriver(dl_phdr_info *info, size_t, void *) {
    if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // Zero lets dl_iterate_phdr go on to the next object; another value would end the walk.
    return 0;
}
} // namespace

void KeepGraphicsDriversLoaded() {
    dl_iterate_phdr(PinDriver, nullptr);
}
#else
void KeepGraphicsDriversLoaded() {}
#endif

} // namespace tovrak
