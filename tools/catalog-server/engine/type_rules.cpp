/*
 * Works out the SQL Server type of an expression and reads a system type name from tokens. Common
 * and Arithmetic first rank both operands with Precedence and take the higher one. When that side
 * is decimal, they turn both operands into a precision and scale with AsDecimal and build the
 * result with DecimalOf, which caps it at 38. An unknown operand makes the result unknown.
 * ReadSystemType moves the caller's index past the type only when it succeeds.
 */
#include "type_rules.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "query_shape.h"
#include "text.h"

namespace catalog_server {
namespace type_rules {

// Leaves nullable and known at their struct defaults, both true.
Typed Of(std::string name, int length, int precision, int scale) {
    Typed t;
    t.type.name = std::move(name);
    t.type.length = length;
    t.type.precision = precision;
    t.type.scale = scale;
    return t;
}

namespace {

// SQL Server's data type precedence, highest first.
int Precedence(const std::string& type) {
    // The rank is the array size minus the index. Of these 29 entries, sql_variant gets 29 and
    // binary gets 1. Any unlisted name, such as hierarchyid, gets 0 and ranks below all of them.
    static const char* const kOrder[] = {"sql_variant",
                                         "xml",
                                         "datetimeoffset",
                                         "datetime2",
                                         "datetime",
                                         "smalldatetime",
                                         "date",
                                         "time",
                                         "float",
                                         "real",
                                         "decimal",
                                         "money",
                                         "smallmoney",
                                         "bigint",
                                         "int",
                                         "smallint",
                                         "tinyint",
                                         "bit",
                                         "ntext",
                                         "text",
                                         "image",
                                         "timestamp",
                                         "uniqueidentifier",
                                         "nvarchar",
                                         "nchar",
                                         "varchar",
                                         "char",
                                         "varbinary",
                                         "binary"};
    // numeric is looked up as decimal, so the two rank the same.
    const std::string& name = type == "numeric" ? std::string("decimal") : type;
    for (std::size_t i = 0; i < std::size(kOrder); ++i) {
        if (name == kOrder[i]) {
            return static_cast<int>(std::size(kOrder) - i);
        }
    }
    return 0;
}

}  // namespace

bool IsCharacter(const std::string& t) {
    return t == "char" || t == "varchar" || t == "nchar" || t == "nvarchar";
}
bool IsUnicode(const std::string& t) {
    return t == "nchar" || t == "nvarchar";
}

namespace {

// Precision and scale of an exact numeric type, as it takes part in decimal arithmetic.
std::optional<std::pair<int, int>> AsDecimal(const DataType& t) {
    // decimal and numeric keep their own precision and scale. The integer and money types map to
    // fixed pairs, such as int to (10, 0). Any other type, such as float, gives nullopt.
    if (t.name == "decimal" || t.name == "numeric") {
        return std::pair{t.precision, t.scale};
    }
    static const std::map<std::string, std::pair<int, int>> kExact = {
        {"bit", {1, 0}},     {"tinyint", {3, 0}}, {"smallint", {5, 0}},   {"int", {10, 0}},
        {"bigint", {19, 0}}, {"money", {19, 4}},  {"smallmoney", {10, 4}}};
    const auto it = kExact.find(t.name);
    return it == kExact.end() ? std::nullopt : std::optional(it->second);
}

}  // namespace

// Precision above 38 is cut to 38, giving up scale (down to 6) before integral digits.
Typed DecimalOf(int precision, int scale) {
    // Example: decimal(40, 10) has 30 integral digits, so scale becomes max(8, 6) = 8, giving
    // decimal(38, 8). decimal(77, 40) has 37 integral digits, so scale becomes max(1, 6) = 6,
    // giving decimal(38, 6), and integral digits are lost.
    if (precision > 38) {
        const int integral = precision - scale;
        scale = std::max(38 - integral, std::min(scale, 6));
        precision = 38;
    }
    return Of("decimal", 0, precision, scale);
}

// The type both sides of CASE, COALESCE or IIF convert to.
Typed Common(const Typed& a, const Typed& b) {
    // An unknown side makes the whole result unknown.
    if (!a.known || !b.known) {
        Typed t;
        t.known = false;
        return t;
    }
    // On equal precedence, a wins.
    const Typed& high = Precedence(a.type.name) >= Precedence(b.type.name) ? a : b;
    Typed out = high;
    // The result is no longer a bare column reference, so the name is cleared.
    out.name.clear();
    // The name stays that of the higher-ranked side, and the length is the wider one, or -1 (MAX)
    // if either side is MAX. For example, varchar(10) with nvarchar(5) gives nvarchar(10).
    if (IsCharacter(a.type.name) && IsCharacter(b.type.name)) {
        const bool max = a.type.length < 0 || b.type.length < 0;
        out.type.length = max ? -1 : std::max(a.type.length, b.type.length);
    } else if (out.type.name == "decimal" || out.type.name == "numeric") {
        // A side with no exact numeric form counts as (0, 0).
        const auto x = AsDecimal(a.type).value_or(std::pair{0, 0});
        const auto y = AsDecimal(b.type).value_or(std::pair{0, 0});
        const int scale = std::max(x.second, y.second);
        // Example: decimal(5, 2) with int (10, 0) gives scale 2 and integral digits max(3, 10) =
        // 10, so decimal(12, 2).
        out = DecimalOf(std::max(x.first - x.second, y.first - y.second) + scale, scale);
    }
    // The result is nullable when either side is.
    out.nullable = a.nullable || b.nullable;
    return out;
}

// a op b for + - * / % (and the bitwise operators), by SQL Server's rules.
Typed Arithmetic(char op, const Typed& a, const Typed& b) {
    Typed out;
    if (!a.known || !b.known) {
        out.known = false;
        return out;
    }
    // For concatenation, the result is Unicode if either side is, and fixed-length only if both
    // sides are char or nchar. Its length is the sum, capped at 4000 or 8000, or MAX if either
    // side is MAX. For example, varchar(5000) + varchar(5000) gives varchar(8000), and nchar(3) +
    // varchar(4) gives nvarchar(7).
    if (op == '+' && IsCharacter(a.type.name) && IsCharacter(b.type.name)) {
        const bool unicode = IsUnicode(a.type.name) || IsUnicode(b.type.name);
        const bool fixed = (a.type.name == "char" || a.type.name == "nchar") &&
                           (b.type.name == "char" || b.type.name == "nchar");
        const int cap = unicode ? 4000 : 8000;
        const bool max = a.type.length < 0 || b.type.length < 0;
        out = Of(unicode ? (fixed ? "nchar" : "nvarchar") : (fixed ? "char" : "varchar"),
                 max ? -1 : std::min(cap, a.type.length + b.type.length));
        // The collation comes from the first side that has one.
        out.collation = a.collation.empty() ? b.collation : a.collation;
        return out;
    }
    const Typed& high = Precedence(a.type.name) >= Precedence(b.type.name) ? a : b;
    if (high.type.name == "decimal" || high.type.name == "numeric") {
        const auto x = AsDecimal(a.type);
        const auto y = AsDecimal(b.type);
        // A side with no exact numeric form, such as float, leaves the result unknown.
        if (!x || !y) {
            out.known = false;
            return out;
        }
        const auto [p1, s1] = *x;
        const auto [p2, s2] = *y;
        switch (op) {
            case '*':
                // Example: decimal(5, 2) * decimal(4, 1) gives decimal(10, 3).
                return DecimalOf(p1 + p2 + 1, s1 + s2);
            case '/': {
                // Example: decimal(5, 2) / decimal(4, 1) gives scale max(6, 7) = 7 and precision 3
                // + 1 + 7 = 11.
                const int scale = std::max(6, s1 + p2 + 1);
                return DecimalOf(p1 - s1 + s2 + scale, scale);
            }
            case '%': {
                const int scale = std::max(s1, s2);
                // Modulo keeps the smaller count of integral digits.
                return DecimalOf(std::min(p1 - s1, p2 - s2) + scale, scale);
            }
            default: {
                const int scale = std::max(s1, s2);
                // + and - (and the bitwise operators) add one digit for a carry. For example,
                // decimal(5, 2) + int gives max(3, 10) + 2 + 1 = 13, so decimal(13, 2).
                return DecimalOf(std::max(p1 - s1, p2 - s2) + scale + 1, scale);
            }
        }
    }
    if (IsCharacter(high.type.name) || high.type.name == "xml" || high.type.name == "text" ||
        high.type.name == "ntext" || high.type.name == "image") {
        out.known = false;  // no arithmetic SQL Server would accept
        return out;
    }
    // Any other mix takes the higher-ranked side's type and collation and is always nullable.
    out = high;
    out.name.clear();
    out.nullable = true;
    return out;
}

Typed LiteralType(const Token& tok) {
    Typed t;
    // A literal is never nullable.
    t.nullable = false;
    if (tok.kind == TokenKind::String) {
        // National strings are measured in code points and other strings in bytes. An empty string
        // still gets length 1.
        const int n = static_cast<int>(tok.national ? CodePointCount(tok.text) : tok.text.size());
        t.type = Of(tok.national ? "nvarchar" : "varchar", std::max(1, n)).type;
        return t;
    }
    const std::string& text = tok.text;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        // "0xABCD" has size 6, so (6 - 1) / 2 = 2 bytes. "0x" alone gives 0, raised to 1.
        t.type = Of("varbinary", std::max<int>(1, static_cast<int>(text.size() - 1) / 2)).type;
    } else if (text.find_first_of("eE") != std::string::npos) {
        // Hex is tested first, so an E among hex digits does not make a float.
        t.type = Of("float").type;
    } else if (const std::size_t dot = text.find('.'); dot != std::string::npos) {
        const std::string whole = text.substr(0, dot);
        const int integral =
            static_cast<int>(whole.size() - std::min(whole.size(), whole.find_first_not_of('0')));
        const int scale = static_cast<int>(text.size() - dot - 1);
        t.type = Of("numeric", 0, std::max(1, integral + scale), scale).type;
    } else {
        const std::size_t digits =
            text.size() - std::min(text.size() - 1, text.find_first_not_of('0'));
        // Ten-digit values are compared as strings against the int maximum. "3000000000" becomes
        // numeric(10, 0), while "2147483647" stays int.
        t.type = digits > 10 || (digits == 10 && text.substr(text.size() - 10) > "2147483647")
                     ? Of("numeric", 0, static_cast<int>(digits), 0).type
                     : Of("int").type;
    }
    return t;
}

}  // namespace type_rules

// Reads a type within [p, end). On success, p moves past the name and any parenthesised arguments.
// On failure, p is left unchanged.
std::optional<DataType> ReadSystemType(const std::vector<Token>& tokens, std::size_t& p,
                                       std::size_t end) {
    struct Info {
        const char* name;
        // Tells which arguments the type takes and so which defaults apply when they are absent.
        enum { None, Length, Precision, Fraction } args;
    };
    static const Info kTypes[] = {
        {"int", Info::None},
        {"bigint", Info::None},
        {"smallint", Info::None},
        {"tinyint", Info::None},
        {"bit", Info::None},
        {"decimal", Info::Precision},
        {"numeric", Info::Precision},
        {"money", Info::None},
        {"smallmoney", Info::None},
        {"float", Info::Precision},
        {"real", Info::None},
        {"datetime", Info::None},
        {"datetime2", Info::Fraction},
        {"smalldatetime", Info::None},
        {"date", Info::None},
        {"time", Info::Fraction},
        {"datetimeoffset", Info::Fraction},
        {"char", Info::Length},
        {"varchar", Info::Length},
        {"text", Info::None},
        {"nchar", Info::Length},
        {"nvarchar", Info::Length},
        {"ntext", Info::None},
        {"binary", Info::Length},
        {"varbinary", Info::Length},
        {"image", Info::None},
        {"uniqueidentifier", Info::None},
        {"xml", Info::None},
        {"sql_variant", Info::None},
        {"timestamp", Info::None},
        {"hierarchyid", Info::None},
        {"geography", Info::None},
        {"geometry", Info::None},
    };
    if (p >= end || !tokens[p].IsName()) {
        return std::nullopt;
    }
    // Names are matched case-insensitively by lowercasing.
    std::string name = LowerText(tokens[p].text);
    std::size_t q = p + 1;
    static const std::map<std::string, std::string> kSynonyms = {{"integer", "int"},
                                                                 {"dec", "decimal"},
                                                                 {"rowversion", "timestamp"},
                                                                 {"character", "char"},
                                                                 {"sysname", "nvarchar"}};
    // sysname maps to nvarchar here, and its own flag is set from the original token further down.
    if (const auto synonym = kSynonyms.find(name); synonym != kSynonyms.end()) {
        name = synonym->second;
    } else if (name == "double" && q < end && tokens[q].IsWord("PRECISION")) {
        name = "float";
        ++q;
    }
    const Info* info = nullptr;
    for (const Info& i : kTypes) {
        if (name == i.name) {
            info = &i;
        }
    }
    if (!info) {
        return std::nullopt;
    }
    DataType type;
    type.name = info->name;
    type.sysname = LowerText(tokens[p].text) == "sysname";
    std::vector<int> args;
    // sysname takes no parenthesised arguments, so a following "(" is left unread.
    if (q < end && tokens[q].IsOp("(") && !type.sysname) {
        ++q;
        // MAX is stored as -1 and numbers are read with atoi. Commas are skipped, and any other
        // token fails the read. The number of arguments is not checked.
        while (q < end && !tokens[q].IsOp(")")) {
            if (tokens[q].IsWord("MAX")) {
                args.push_back(-1);
            } else if (tokens[q].kind == TokenKind::Number) {
                args.push_back(std::atoi(tokens[q].text.c_str()));
            } else if (!tokens[q].IsOp(",")) {
                return std::nullopt;
            }
            ++q;
        }
        // A missing ")" fails the read.
        if (q >= end) {
            return std::nullopt;
        }
        ++q;
    }
    p = q;
    switch (info->args) {
        case Info::Length:
            type.explicitLength = !args.empty();
            // sysname is always 128 long. A length type written without arguments gets 1, and
            // explicitLength records whether a length was given.
            type.length = type.sysname ? 128 : args.empty() ? 1 : args[0];
            break;
        case Info::Precision:
            if (type.name == "float") {
                // float(n) with n up to 24 becomes real. Without arguments it stays float.
                if (!args.empty() && args[0] <= 24) {
                    type.name = "real";
                }
            } else {
                // decimal and numeric default to precision 18 and scale 0.
                type.precision = args.empty() ? 18 : args[0];
                type.scale = args.size() > 1 ? args[1] : 0;
            }
            break;
        case Info::Fraction:
            // The fractional-second digits default to 7 and are kept in precision.
            type.precision = args.empty() ? 7 : args[0];
            break;
        case Info::None:
            break;
    }
    return type;
}

}  // namespace catalog_server
