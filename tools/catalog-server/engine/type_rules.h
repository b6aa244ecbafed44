#pragma once

// SQL Server's rules for the type of an expression: data type precedence, the common type of
// CASE and COALESCE branches, the result of arithmetic and of string concatenation, decimal
// precision and scale, and the type of a literal.

#include <string>

#include "lexer.h"
#include "model.h"

namespace catalog_server::type_rules {

// An expression's type as the query-shape reader works it out; known false when it cannot.
struct Typed {
    DataType type;
    bool nullable = true;
    std::string collation;
    bool known = true;
    std::string name;  // a bare column reference's name
};

Typed Of(std::string name, int length = 0, int precision = 0, int scale = 0);
bool IsCharacter(const std::string& t);
bool IsUnicode(const std::string& t);
// decimal(p, s), precision above 38 cut to 38, giving up scale (down to 6) before integral digits.
Typed DecimalOf(int precision, int scale);
// The type both sides of CASE, COALESCE or IIF convert to.
Typed Common(const Typed& a, const Typed& b);
// a op b for + - * / % (and the bitwise operators).
Typed Arithmetic(char op, const Typed& a, const Typed& b);
// A string or number as written.
Typed LiteralType(const Token& tok);

}  // namespace catalog_server::type_rules
