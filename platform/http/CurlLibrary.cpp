// The libcurl functions the downloads call, defined here in place of linking
// libcurl: the first call opens the library (platform/library/LazyLibrary.h)
// and each call is passed on, so that libcurl and the TLS, Kerberos and LDAP
// libraries it brings load only when the first download starts. Without the
// library nothing can be set up, every call fails as libcurl's own do, and
// curl_easy_strerror says why.

#include "platform/library/LazyLibrary.h"

// The header declares the two functions that take a value of any type with
// an enumeration as the last named parameter, which va_start cannot take;
// they are defined below on an int, which is how the enumeration is passed.
#define CURL_DISABLE_TYPECHECK
#define curl_easy_setopt curl_easy_setopt_as_declared
#define curl_easy_getinfo curl_easy_getinfo_as_declared
#include <curl/curl.h>
#undef curl_easy_setopt
#undef curl_easy_getinfo

#include <cstdarg>

extern "C" {
CURLcode curl_easy_setopt(CURL* handle, int option, ...);
CURLcode curl_easy_getinfo(CURL* handle, int info, ...);
}

static_assert(LIBCURL_VERSION_MAJOR == 7 || LIBCURL_VERSION_MAJOR == 8, "libcurl 7 and 8 are libcurl.so.4");

namespace {

#define ZOTA_CURL_FUNCTIONS(X)                                                                                \
    X(global_init) X(slist_append) X(slist_free_all) X(easy_strerror) X(easy_init) X(easy_cleanup) X(multi_init) \
    X(multi_add_handle) X(multi_remove_handle) X(multi_poll) X(multi_wakeup) X(multi_perform) X(multi_info_read) \
    X(multi_cleanup)

struct Curl {
    Curl()
    {
#define ZOTA_CURL_FIND(name) library.find(name, "curl_" #name);
        ZOTA_CURL_FUNCTIONS(ZOTA_CURL_FIND)
#undef ZOTA_CURL_FIND
        library.find(easy_setopt, "curl_easy_setopt");
        library.find(easy_getinfo, "curl_easy_getinfo");
    }
    bool ok() const { return library.loaded(); }

    platform::LazyLibrary library { "libcurl.so.4" };
#define ZOTA_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    ZOTA_CURL_FUNCTIONS(ZOTA_CURL_MEMBER)
#undef ZOTA_CURL_MEMBER
    decltype(&::curl_easy_setopt_as_declared) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo_as_declared) easy_getinfo = nullptr;
};

const Curl& curl()
{
    static const Curl loaded;
    return loaded;
}

using AnyFunction = void (*)();

}

CURLcode curl_global_init(long flags)
{
    const Curl& c = curl();
    return c.ok() ? c.global_init(flags) : CURLE_FAILED_INIT;
}

curl_slist* curl_slist_append(curl_slist* list, const char* data)
{
    const Curl& c = curl();
    return c.ok() ? c.slist_append(list, data) : nullptr;
}

void curl_slist_free_all(curl_slist* list)
{
    if (const Curl& c = curl(); c.ok())
        c.slist_free_all(list);
}

const char* curl_easy_strerror(CURLcode code)
{
    const Curl& c = curl();
    return c.ok() ? c.easy_strerror(code) : c.library.error().c_str();
}

CURL* curl_easy_init()
{
    const Curl& c = curl();
    return c.ok() ? c.easy_init() : nullptr;
}

// The value's type follows from the option's number, as libcurl reads it.
CURLcode curl_easy_setopt(CURL* handle, int option, ...)
{
    const Curl& c = curl();
    if (!c.ok())
        return CURLE_FAILED_INIT;
    const auto tag = static_cast<CURLoption>(option);
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = c.easy_setopt(handle, tag, va_arg(args, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = c.easy_setopt(handle, tag, va_arg(args, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = c.easy_setopt(handle, tag, va_arg(args, AnyFunction));
    else if (option < CURLOPTTYPE_BLOB)
        result = c.easy_setopt(handle, tag, va_arg(args, curl_off_t));
    else
        result = c.easy_setopt(handle, tag, va_arg(args, void*));
    va_end(args);
    return result;
}

// Every kind of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, int info, ...)
{
    const Curl& c = curl();
    if (!c.ok())
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* to = va_arg(args, void*);
    va_end(args);
    return c.easy_getinfo(handle, static_cast<CURLINFO>(info), to);
}

void curl_easy_cleanup(CURL* handle)
{
    if (const Curl& c = curl(); c.ok())
        c.easy_cleanup(handle);
}

CURLM* curl_multi_init()
{
    const Curl& c = curl();
    return c.ok() ? c.multi_init() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle)
{
    const Curl& c = curl();
    return c.ok() ? c.multi_add_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle)
{
    const Curl& c = curl();
    return c.ok() ? c.multi_remove_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int* ret)
{
    const Curl& c = curl();
    return c.ok() ? c.multi_poll(multi, extra_fds, extra_nfds, timeout_ms, ret) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_wakeup(CURLM* multi)
{
    const Curl& c = curl();
    return c.ok() ? c.multi_wakeup(multi) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running)
{
    const Curl& c = curl();
    return c.ok() ? c.multi_perform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued)
{
    const Curl& c = curl();
    return c.ok() ? c.multi_info_read(multi, queued) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi)
{
    const Curl& c = curl();
    return c.ok() ? c.multi_cleanup(multi) : CURLM_INTERNAL_ERROR;
}
