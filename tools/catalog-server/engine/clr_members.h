#pragma once

// The methods and properties of SQL Server's CLR types (hierarchyid, geography, geometry) and of
// xml, typed as SQL Server types them, for views and computed columns that use them:
// OrganizationNode.GetLevel() is a smallint, Location.Lat a float, Shape.STAsText() an
// nvarchar(max).

#include <optional>
#include <string_view>

#include "model.h"

namespace catalog_server {

// The type of value.member (a property) or value.member(...) (a method, call set) for a value of
// type `on`; nullopt when the type has no such member. xml's value() is typed by its second
// argument, which the caller reads.
std::optional<DataType> MemberType(const DataType& on, std::string_view member, bool call);

// The type of type::member(...), a static method such as geography::Point or
// hierarchyid::GetRoot; nullopt when there is none.
std::optional<DataType> StaticMemberType(std::string_view type, std::string_view member);

}  // namespace catalog_server
