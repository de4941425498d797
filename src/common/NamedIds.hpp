#pragma once
// Numbers that other code refers to by name (string-table ids, browser commands) are written as X-macro
// lists: one line per name, expanded once into constants and once into a {name, number} table. The table
// lets a test see every name of every list, so that one number never ends up with two meanings.

#include <string_view>

namespace velmar::common {

struct NamedId {
    std::string_view name;
    int id;
};

}  // namespace velmar::common

// Expands one X(name, number) entry into a constant of the enclosing namespace.
#define VELMAR_ID_CONSTANT(name, number) inline constexpr int name = number;
// Expands one X(name, number) entry into an element of a NamedId table.
#define VELMAR_ID_ENTRY(name, number) ::velmar::common::NamedId{#name, number},
