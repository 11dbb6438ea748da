#pragma once
// Internal: the table definitions grouped by where they come from; schema.cpp joins them.
#include "core/schema/schema.h"

namespace wz::core::tables {

inline FieldDefn C(std::string name, int length) {
    return {std::move(name), 'C', length, 0};
}
inline FieldDefn N(std::string name, int length, int decimals = 0) {
    return {std::move(name), 'N', length, decimals};
}
inline FieldDefn D(std::string name) {
    return {std::move(name), 'D', 8, 0};
}
inline FieldDefn L(std::string name) {
    return {std::move(name), 'L', 1, 0};
}

// Money and prices: up to 9 999 999,99 entered, sums of many lines and negative
// corrections need the room of N(12,2).
inline FieldDefn Money(std::string name) {
    return N(std::move(name), 12, 2);
}

// Field lists shared by several tables.
std::vector<FieldDefn> forgFields();
std::vector<FieldDefn> forgtetFields();
std::vector<FieldDefn> cikkekFields();
std::vector<FieldDefn> evenyFields();
// The 44 settlement item fields; wide: the 400-character layout.
std::vector<FieldDefn> settlementItemFields(bool wide);

// Definitions without their tags (schema.cpp adds them from the store's catalog).
void addMainTables(std::vector<TableDefn>& out);
void addOrganisationTables(std::vector<TableDefn>& out);
void addDataTables(std::vector<TableDefn>& out);
void addSettlementTables(std::vector<TableDefn>& out);
void addWorkTables(std::vector<TableDefn>& out);

} // namespace wz::core::tables
