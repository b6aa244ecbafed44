// How every typed name is written: bare in the login's default schema, qualified elsewhere, each
// part bracketed exactly when SQL Server needs it, aliases as the user gave them.

#include "browser/sql_names.h"

#include <gtest/gtest.h>

namespace quillon::browser {
namespace {

// A table (or view) of schema.name, seen by a login of `defaultSchema`, with an alias and one of
// its fields: the text Enter types on the object's row and on the field's.
struct NameCase {
    // typedObject is the expected TypedObjectText with the keyword AS, and typedField is the
    // expected TypedFieldName qualified by the alias part.
    const char* what;
    const char* schema;
    const char* name;
    const char* defaultSchema;
    const char* alias;
    const char* field;
    const char* typedObject;
    const char* typedField;
};

// The schema passes through SchemaToShow with the login's default first. If the two are equal
// after trimming blanks, the name is bare; an empty default keeps every schema, and an empty
// schema also gives the bare name.
TEST(TypedNames, BareInTheDefaultSchemaQualifiedElsewhereBracketedWhereNeeded) {
    // A part stays bare only as a regular identifier that is not a reserved word. It must start
    // with a letter of any script or _, not @ or #, and continue with letters, digits, _, @, # or
    // $. A letter outside the Basic Multilingual Plane still forces brackets. A bracketed alias
    // stays as written, but [a]b] only looks bracketed because its inner ] is not doubled, so it
    // is bracketed whole with each ] doubled: [[a]]b]]].
    const NameCase cases[] = {
        {"a dbo table with a plain name, as ever", "dbo", "Orders", "dbo", "o", "OrderID",
         "Orders AS o", "o.OrderID"},
        {"no alias: the bare field", "dbo", "Orders", "dbo", "", "OrderID", "Orders", "OrderID"},
        {"another schema", "sales", "Customers", "dbo", "sc", "ProspectID", "sales.Customers AS sc",
         "sc.ProspectID"},
        {"another schema, no alias", "Sales", "SalesOrderHeader", "dbo", "", "SalesOrderID",
         "Sales.SalesOrderHeader", "SalesOrderID"},
        {"a login whose default is sales: its tables are bare", "sales", "Customers", "sales", "",
         "ProspectID", "Customers", "ProspectID"},
        {"... and dbo's are qualified", "dbo", "Orders", "sales", "o", "OrderID", "dbo.Orders AS o",
         "o.OrderID"},
        {"a default schema the server did not give: every name qualified", "dbo", "Orders", "", "",
         "OrderID", "dbo.Orders", "OrderID"},
        {"a schema the catalog did not give: the bare name", "", "Orders", "dbo", "", "OrderID",
         "Orders", "OrderID"},
        {"trailing blanks never count", "sales  ", "Customers  ", "dbo ", "sc  ", "ProspectID  ",
         "sales.Customers AS sc", "sc.ProspectID"},
        {"a blank in the name and in the field", "dbo", "Order Details", "dbo", "od", "Unit Price",
         "[Order Details] AS od", "od.[Unit Price]"},
        {"a blank in the schema", "Sales Office", "Leads", "dbo", "", "Lead No",
         "[Sales Office].Leads", "[Lead No]"},
        {"brackets in both parts", "sales office", "Quote Notes", "dbo", "qn", "Note Text",
         "[sales office].[Quote Notes] AS qn", "qn.[Note Text]"},
        {"a dot would name another object", "dbo", "Order.Archive", "dbo", "", "ArchiveID",
         "[Order.Archive]", "ArchiveID"},
        {"] in the names is doubled", "a]b", "Bracket]ed [Table]", "dbo", "", "x]",
         "[a]]b].[Bracket]]ed [Table]]]", "[x]]]"},
        {"a quote needs brackets", "dbo", "O'Neil", "dbo", "", "O'NeilID", "[O'Neil]",
         "[O'NeilID]"},
        {"reserved words, in any case", "user", "Order", "dbo", "", "select", "[user].[Order]",
         "[select]"},
        {"a keyword that is not reserved stays bare", "sales", "Targets", "dbo", "", "Year",
         "sales.Targets", "Year"},
        {"a leading digit", "dbo", "2019Sales", "dbo", "", "1st", "[2019Sales]", "[1st]"},
        {"_, @, # and $ after the first character", "dbo", "_tmp", "dbo", "", "a1_$#@", "_tmp",
         "a1_$#@"},
        {"@ or # first would be a variable or a temporary table", "dbo", "#x", "dbo", "", "@y",
         "[#x]", "[@y]"},
        {"letters of every script are letters", "dbo", "Größen", "dbo", "", "Maß", "Größen", "Maß"},
        {"Greek, in another schema", "πωλήσεις", "Ελλάδα", "dbo", "ελ", "Κωδικός",
         "πωλήσεις.Ελλάδα AS ελ", "ελ.Κωδικός"},
        {"a letter beyond the Basic Multilingual Plane", "dbo", "\xF0\x9D\x90\x80x", "dbo", "",
         "Price€", "[\xF0\x9D\x90\x80x]", "[Price€]"},
        {"an alias that is a reserved word", "dbo", "Orders", "dbo", "order", "OrderID",
         "Orders AS [order]", "[order].OrderID"},
        {"an alias with a blank", "dbo", "Orders", "dbo", "my o", "OrderID", "Orders AS [my o]",
         "[my o].OrderID"},
        {"an alias the user bracketed stays as written", "sales", "Quote Notes", "dbo",
         "[quote note]", "Note Text", "sales.[Quote Notes] AS [quote note]",
         "[quote note].[Note Text]"},
        {"an alias that only looks bracketed", "dbo", "Orders", "dbo", "[a]b]", "OrderID",
         "Orders AS [[a]]b]]]", "[[a]]b]]].OrderID"},
        {"blanks around an alias are not part of it", "dbo", "Orders", "dbo", "  o ", "OrderID",
         "Orders AS o", "o.OrderID"},
    };
    for (const NameCase& c : cases) {
        const std::string shown = SchemaToShow(c.schema, c.defaultSchema);
        EXPECT_EQ(TypedObjectText(shown, c.name, c.alias, "AS"), c.typedObject) << c.what;
        // The field takes AliasPart of the alias, not the raw text, so the alias's trimming and
        // bracketing apply before it qualifies the field; with an empty alias the field stands
        // alone.
        EXPECT_EQ(TypedFieldName(AliasPart(c.alias), c.field), c.typedField) << c.what;
    }
}

// A single name part and the text NamePart should turn it into.
struct PartCase {
    const char* name;
    const char* expected;
};

TEST(NamePart, OnlyNamesThatAreNoRegularIdentifierGetBrackets) {
    // Trailing blanks are trimmed, but a leading blank is part of the name and forces brackets,
    // and an empty name stays empty. Reserved words match in any case (User, order, CURRENT_USER),
    // while Users and Year stay bare. $ is accepted after the first character but not as it.
    const PartCase cases[] = {
        {"Orders", "Orders"},
        {"_tmp", "_tmp"},
        {"a1_$#@", "a1_$#@"},
        {"Größen", "Größen"},  // letters of other scripts are letters
        {"Ελλάδα", "Ελλάδα"},
        {"Orders  ", "Orders"},  // trailing blanks never count
        {"", ""},
        {"Order Lines", "[Order Lines]"},
        {" Orders", "[ Orders]"},
        {"Order.Archive", "[Order.Archive]"},
        {"O'Neil", "[O'Neil]"},
        {"a]b", "[a]]b]"},
        {"[x]", "[[x]]]"},
        {"2019Sales", "[2019Sales]"},
        {"$a", "[$a]"},
        {"@x", "[@x]"},                                // a variable otherwise
        {"#x", "[#x]"},                                // a temporary table otherwise
        {"Price€", "[Price€]"},                        // a symbol is no letter
        {"x\xC2\xA0y", "[x\xC2\xA0y]"},                // a no-break space
        {"\xF0\x9D\x90\x80x", "[\xF0\x9D\x90\x80x]"},  // a letter beyond the BMP
        {"User", "[User]"},                            // reserved words in any case
        {"order", "[order]"},
        {"LineNo", "[LineNo]"},
        {"CURRENT_USER", "[CURRENT_USER]"},
        {"Users", "Users"},
        {"Year", "Year"},  // a keyword, but not a reserved one
    };
    // Each case is labelled with its input, so a failure names the part that was written wrongly.
    for (const PartCase& c : cases) {
        EXPECT_EQ(NamePart(c.name), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace quillon::browser
