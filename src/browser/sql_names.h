#pragma once

// How every name the program types is written, so that the server reads it as the object the
// user chose: the object list (tables, views, procedures), the fields and the joins of the
// relations all go through here.
//
// An object is bare in the login's default schema and "Schema.Name" elsewhere; each part is
// bare when SQL Server reads it as a regular identifier, otherwise in brackets with each ]
// doubled. Aliases are written as the user gave them, bracketed when they need it.

#include <string>
#include <string_view>

namespace quillon::browser {

// One part of a name (a schema, a table, a column, an alias): bare when SQL Server reads it as a
// regular identifier, otherwise in brackets with each ] doubled. Brackets are needed for a
// reserved word, a first character other than a letter or "_" (a digit; "@" and "#" would make a
// variable or a temporary table), and any later character other than a letter, a decimal digit,
// "_", "@", "#" or "$" (blanks, dots, quotes, brackets, characters beyond the Basic Multilingual
// Plane). Letters of every script count as letters. Trailing blanks never count.
std::string NamePart(std::string_view name);

// An alias as the user gave it, blanks around it dropped: bracketed when it needs it, left as
// written when the user already wrote it in brackets ("[my alias]"). Empty for no alias.
std::string AliasPart(std::string_view alias);

// The schema a name is qualified with and the object list shows: blank for an object of the
// login's default schema, and for one whose schema is not known; its schema otherwise. An empty
// default schema (the server did not say) qualifies every name, so that the text runs whatever
// the login's default is.
std::string SchemaToShow(std::string_view schema, std::string_view defaultSchema);

// An object's name as typed: "Schema.Name" with a schema to show, else the name; each part by
// NamePart. "sales.Customers", "Orders", "[Order.Archive]", "sales.[Quote Notes]".
std::string TypedName(std::string_view shownSchema, std::string_view name);

// A table or view with its alias, as typed: the typed name, then the keyword and the alias as
// AliasPart writes it: "Orders AS o", "Orders o" with a blank keyword, "sales.Customers AS sc".
std::string TypedObjectText(std::string_view shownSchema, std::string_view name,
                            std::string_view alias, std::string_view asClause);

// A field as typed: "qualifier.field" when there is a qualifier (already typed: an alias by
// AliasPart, a table's name by NamePart), else the field alone: "o.OrderID", "qn.[Note Text]",
// "[Order Date]".
std::string TypedFieldName(std::string_view typedQualifier, std::string_view field);

}  // namespace quillon::browser
