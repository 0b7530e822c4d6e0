#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace platform {

// The failure half of a Result: the message exactly as the system words it,
// ready to be shown to the operator or printed by the command line. shown:
// the operation has shown the message through its reporter already, so the
// caller must not show it again.
struct Error {
    QString message;
    bool shown = false;
};

inline Error Fail(QString message) { return Error{std::move(message)}; }
// A failure whose message the operation has shown itself.
inline Error Shown(QString message) { return Error{std::move(message), true}; }

// A value or the reason there is none. Callers test ok() before value().
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const T* operator->() const { return &value(); }

    // Empty when ok().
    QString error() const { return ok() ? QString() : std::get<1>(m_state).message; }
    // A failure already shown to the operator.
    bool shown() const { return !ok() && std::get<1>(m_state).shown; }
    Error failure() const { return ok() ? Error{} : std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_failed(true), m_shown(error.shown), m_error(std::move(error.message)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }
    bool shown() const { return m_failed && m_shown; }
    Error failure() const { return m_failed ? Error{m_error, m_shown} : Error{}; }

private:
    bool m_failed = false;
    bool m_shown = false;
    QString m_error;
};

using Status = Result<void>;

} // namespace platform
