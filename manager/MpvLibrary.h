#pragma once
// libmpv, opened when the first video is opened instead of at start
// (platform/library/LazyLibrary.h): it brings the whole video-codec and
// graphics stack with it, which only the AVI preview needs.

#include <mpv/client.h>
#include <mpv/render.h>

#include <QString>

namespace manager {

#define ZOTA_MPV_FUNCTIONS(X)                                                                                   \
    X(create) X(set_option_string) X(initialize) X(terminate_destroy) X(set_wakeup_callback) X(wait_event)     \
    X(observe_property) X(get_property) X(set_property) X(command_async) X(error_string)                      \
    X(render_context_create) X(render_context_free) X(render_context_set_update_callback)                     \
    X(render_context_update) X(render_context_render)

// The functions the media player calls, by their names less "mpv_".
struct MpvLibrary {
#define ZOTA_MPV_MEMBER(name) decltype(&::mpv_##name) name = nullptr;
    ZOTA_MPV_FUNCTIONS(ZOTA_MPV_MEMBER)
#undef ZOTA_MPV_MEMBER
};

// The library, or null when it is missing or lacks one of the functions,
// with the reason in error.
const MpvLibrary* mpvLibrary(QString* error);

}
