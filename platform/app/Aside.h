#pragma once
// Work started on a thread of its own while the caller goes on. Where no
// thread can be started, the work runs when its result is first asked for,
// on the thread that asks.

#include <future>
#include <system_error>
#include <type_traits>

namespace platform {

template <class F>
std::future<std::invoke_result_t<F>> runAside(F work)
{
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(work));
    }
}

}
