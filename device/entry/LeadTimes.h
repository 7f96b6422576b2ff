#pragma once
// How long before its moment a visit or an intake is reminded: the record's `before` indexes
// this table. The visit dialog offers all eight entries, the intake dialog the first three.

#include <array>
#include <cstdint>

inline constexpr std::array<std::int32_t, 8> kLeadTimeMinutes = {0, 15, 30, 60, 120, 480, 1440, 2880};

// The minutes for a lead-time index, or -1 for an index the table does not have.
constexpr std::int32_t LeadTimeMinutes(std::int32_t index) {
    return index >= 0 && index < static_cast<std::int32_t>(kLeadTimeMinutes.size())
               ? kLeadTimeMinutes[static_cast<std::size_t>(index)]
               : -1;
}
