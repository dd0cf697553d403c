// Pins the loaded OpenGL drivers.
#include "support/keep_gl_driver_loaded.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

void keepGlDriverLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *found) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so")) {
                static_cast<std::vector<std::string> *>(found)->emplace_back(name);
            }
            return 0;
        },
        &drivers);
    for (const std::string &driver : drivers) {
        // Only a library already loaded, from now on never unloaded; the
        // handle is kept on purpose.
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}
