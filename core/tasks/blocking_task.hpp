#pragma once
// The runner that command handlers use for their heavy bodies. A body is a callable without
// arguments that owns what it needs and returns std::expected<T, E>, E being an error type built
// from its Portuguese text (std::string, TextError, ...). The body runs once on the blocking pool;
// the caller waits without holding a task worker. The body's result comes back unchanged; a body
// that crashes answers "tarefa bloqueante falhou: " followed by the crash's text, after the crash
// has been recorded, and leaves the pool ready for the next call.
#include "core/crash/panic.hpp"
#include "core/tasks/pools.hpp"

#include <expected>
#include <future>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>

namespace ondrel::tasks {

namespace detail {
template <class R>
struct is_expected : std::false_type {};
template <class T, class E>
struct is_expected<std::expected<T, E>> : std::true_type {};
}  // namespace detail

inline constexpr std::string_view kBlockingTaskFailed = "tarefa bloqueante falhou: ";

// `where` names the caller in crash records of exceptions that carry no place of their own.
template <class F>
std::invoke_result_t<F&> run_blocking_task(
    BlockingPool& pool, F body, std::source_location where = std::source_location::current()) {
    using R = std::invoke_result_t<F&>;
    static_assert(detail::is_expected<R>::value, "a body returns std::expected<T, E>");
    using E = typename R::error_type;

    std::promise<R> promise;
    std::future<R> answer = promise.get_future();
    pool.spawn([body = std::move(body), promise = std::move(promise), where]() mutable {
        auto outcome = catch_panic(body, where);
        if (outcome) {
            promise.set_value(std::move(*outcome));
        } else {
            promise.set_value(std::unexpected(
                E(std::string(kBlockingTaskFailed) + outcome.error().message())));
        }
    });
    return block_in_place([&] { return answer.get(); });
}

template <class F>
std::invoke_result_t<F&> run_blocking_task(
    F body, std::source_location where = std::source_location::current()) {
    return run_blocking_task(blocking_pool(), std::move(body), where);
}

}  // namespace ondrel::tasks
