#pragma once

// Snapshots of the floor plan: "floor_table" and "floor_section".

#include <nlohmann/json_fwd.hpp>

namespace venquil {

using Json = nlohmann::ordered_json;

namespace schema {
struct FloorTable;
struct FloorTableSection;
} // namespace schema

// A stored tables row; its source text as stored.
Json bouwTafelSnapshot(const schema::FloorTable& table);
// A stored table_sections row; its record number is not carried.
Json bouwSectieSnapshot(const schema::FloorTableSection& section);

} // namespace venquil
