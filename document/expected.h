#pragma once
// A value or a message fit for a person: what every fallible document call returns.

#include <string>
#include <utility>
#include <variant>

namespace tessaril {

struct DocumentError {
    std::string message;
    int code = 0;  // the errno behind it, where a system call failed
};

template <class T>
class Expected {
public:
    Expected(T value) : m_state(std::move(value)) {}
    Expected(DocumentError error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const std::string& error() const { return std::get<DocumentError>(m_state).message; }
    int errorCode() const { return std::get<DocumentError>(m_state).code; }
    const DocumentError& failure() const { return std::get<DocumentError>(m_state); }

private:
    std::variant<T, DocumentError> m_state;
};

struct Done {};
using Status = Expected<Done>;

}  // namespace tessaril
