#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// Stored enumerations are written as their value names and read back by exact, case-sensitive
// match. Each enumeration gives its names, in declaration order, by specialising EnumNames.
template <typename E> struct EnumNames;

template <typename E> QString nameOf(E value)
{
    return EnumNames<E>::names[static_cast<std::size_t>(value)].toString();
}

template <typename E> std::optional<E> enumNamed(QStringView name)
{
    const auto& names = EnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <typename E> E enumNamed(const std::optional<QString>& name, E fallback)
{
    return name ? enumNamed<E>(*name).value_or(fallback) : fallback;
}
