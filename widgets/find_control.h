#pragma once
// The pages find the window's controls by their design names ("txtName", "optItems(3)").
// A missing control is a fault of the window's description, caught when the window is built.

#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>

namespace tessaril {

template <class T>
T* NeedControl(QWidget* window, const QString& name)
{
    T* control = window->findChild<T*>(name);
    if (!control)
        qFatal("the window has no control named %s", qPrintable(name));
    return control;
}

// The members 0..N-1 of a control array.
template <class T, std::size_t N>
std::array<T*, N> NeedControlArray(QWidget* window, const char* name)
{
    std::array<T*, N> controls{};
    for (std::size_t i = 0; i < N; ++i)
        controls[i] = NeedControl<T>(window, QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
    return controls;
}

}  // namespace tessaril
