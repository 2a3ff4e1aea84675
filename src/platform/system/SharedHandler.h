// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An event handler set like a std::function, whose call holds it by a shared reference:
// it stays alive while it runs even when it is replaced or its owner is destroyed
// meanwhile, and a call costs no copy of the function (a handler that captures more than
// a pointer allocates on every copy).
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

template <class Signature> class SharedHandler;

template <class... Args> class SharedHandler<void(Args...)> {
public:
    using Function = std::function<void(Args...)>;

    SharedHandler() = default;
    SharedHandler(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, SharedHandler> &&
                                                std::is_invocable_v<F&, Args...>>>
    SharedHandler(F&& f) {
        Function function(std::forward<F>(f));
        if (function) function_ = std::make_shared<const Function>(std::move(function));
    }

    explicit operator bool() const { return function_ != nullptr; }
    void operator()(Args... args) const {
        const std::shared_ptr<const Function> held = function_;
        (*held)(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<const Function> function_;
};
