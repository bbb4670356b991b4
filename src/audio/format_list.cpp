/*
 * Builds the format list as text by asking libsndfile for its major formats and libopenmpt for its
 * extensions, in the item syntax that InitAudioWith splits.
 */
#include "audio/backend.h"

#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <memory>

namespace tovrak::audio {

std::string SupportedFormatList() {
    std::string list;
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0 || !info.name)
            continue;
        std::string name = info.name;
        // A separator inside a name would split the item in the wrong place.
        for (char &c : name)
            if (c == ':' || c == ';') c = '-';
        list += name + ":" + (info.extension ? info.extension : "") + ";";
    }
    if (const char *extensions = openmpt_get_supported_extensions()) {
        // freed however the copy ends: it may run out of memory
        std::unique_ptr<const char, void (*)(const char *)> held(extensions, openmpt_free_string);
        std::string item = extensions;
        // libopenmpt separates extensions with ";", which ends an item here, so "mod;s3m" becomes
        // "mod,s3m".
        for (char &c : item)
            if (c == ';') c = ',';
        list += "Tracker modules:" + item + ";";
    }
    return list;
}

} // namespace tovrak::audio
