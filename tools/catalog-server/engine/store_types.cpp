// What SQL Server reports about columns of each type, and how it shows DEFAULT texts.

#include "store_rows.h"

namespace catalog_server {

// Maps a DataType to the numbers SQL Server shows for it by comparing t.name against the names
// below. Fields that a branch does not set keep TypeFacts' defaults. Names are matched exactly as
// written, so any name not listed falls through to the last branch.
TypeFacts Facts(const DataType& t) {
    TypeFacts f;
    const std::string& n = t.name;
    // Sets the numeric facts. When scale is empty, as for float and real, xscale takes 0 while
    // numericScale stays empty.
    auto numeric = [&](int id, int bytes, int prec, int radix, std::optional<int> scale) {
        f.systemTypeId = id;
        f.bytes = bytes;
        f.xprec = prec;
        f.xscale = scale.value_or(0);
        f.numericPrecision = prec;
        f.numericRadix = radix;
        f.numericScale = scale;
    };
    auto timeLike = [&](int id, int bytes, int prec, int scale) {
        f.systemTypeId = id;
        f.bytes = bytes;
        f.xprec = prec;
        f.xscale = scale;
        f.datetimePrecision = scale;
    };
    // For the unicode types octets doubles the length, so nvarchar(50) gives charMax 50 and octets
    // 100. A negative length stays -1 in both octets and bytes.
    auto chars = [&](int id, bool unicode) {
        f.systemTypeId = id;
        f.character = true;
        f.unicode = unicode;
        f.charMax = t.length;
        f.octets = t.length < 0 ? -1 : (unicode ? 2 * t.length : t.length);
        f.bytes = *f.octets;
    };
    // t.precision carries the fractional-seconds precision of the time types.
    const int fraction = t.precision;
    if (n == "int") {
        numeric(56, 4, 10, 10, 0);
    } else if (n == "bigint") {
        numeric(127, 8, 19, 10, 0);
    } else if (n == "smallint") {
        numeric(52, 2, 5, 10, 0);
    } else if (n == "tinyint") {
        numeric(48, 1, 3, 10, 0);
    } else if (n == "bit") {
        f.systemTypeId = 104;
        f.bytes = 1;
        f.xprec = 1;
    } else if (n == "decimal" || n == "numeric") {
        // Storage grows by precision band: p up to 9 gives 5 bytes, 10 to 19 gives 9, 20 to 28
        // gives 13, and anything larger gives 17. So decimal(12,2) gets bytes 9, xprec 12 and
        // xscale 2.
        const int p = t.precision;
        numeric(n == "decimal" ? 106 : 108,
                p <= 9    ? 5
                : p <= 19 ? 9
                : p <= 28 ? 13
                          : 17,
                p, 10, t.scale);
    } else if (n == "money") {
        numeric(60, 8, 19, 10, 4);
    } else if (n == "smallmoney") {
        numeric(122, 4, 10, 10, 4);
    } else if (n == "float") {
        numeric(62, 8, 53, 2, std::nullopt);
    } else if (n == "real") {
        numeric(59, 4, 24, 2, std::nullopt);
    } else if (n == "datetime") {
        timeLike(61, 8, 23, 3);
    } else if (n == "smalldatetime") {
        timeLike(58, 4, 16, 0);
    } else if (n == "date") {
        timeLike(40, 3, 10, 0);
    } else if (n == "time") {
        // Bytes rise with the fraction band, and xprec is 8 with no fraction, else 9 plus the
        // fraction. So time(0) gives 3 bytes and xprec 8, and time(7) gives 5 bytes and xprec 16.
        timeLike(41,
                 fraction <= 2   ? 3
                 : fraction <= 4 ? 4
                                 : 5,
                 fraction == 0 ? 8 : 9 + fraction, fraction);
    } else if (n == "datetime2") {
        // datetime2(7) gives 8 bytes and xprec 27, while datetime2(0) gives 6 bytes and xprec 19.
        timeLike(42,
                 fraction <= 2   ? 6
                 : fraction <= 4 ? 7
                                 : 8,
                 fraction == 0 ? 19 : 20 + fraction, fraction);
    } else if (n == "datetimeoffset") {
        // These are the same bands as time, shifted up: datetimeoffset(7) gives 10 bytes and xprec
        // 34.
        timeLike(43,
                 fraction <= 2   ? 8
                 : fraction <= 4 ? 9
                                 : 10,
                 fraction == 0 ? 26 : 27 + fraction, fraction);
    } else if (n == "char") {
        chars(175, false);
    } else if (n == "varchar") {
        chars(167, false);
    } else if (n == "nchar") {
        chars(239, true);
    } else if (n == "nvarchar") {
        chars(231, true);
    } else if (n == "binary" || n == "varbinary") {
        // binary and varbinary copy the declared length unchanged into charMax, octets and bytes,
        // so a negative length passes through as well.
        f.systemTypeId = n == "binary" ? 173 : 165;
        f.charMax = t.length;
        f.octets = t.length;
        f.bytes = t.length;
    } else if (n == "text") {
        // text, ntext and image report fixed maximum sizes, and each of them stores 16 in bytes.
        f.systemTypeId = 35;
        f.character = true;
        f.charMax = 2147483647;
        f.octets = 2147483647;
        f.bytes = 16;
    } else if (n == "ntext") {
        f.systemTypeId = 99;
        f.character = true;
        f.unicode = true;
        f.charMax = 1073741823;
        f.octets = 2147483646;
        f.bytes = 16;
    } else if (n == "image") {
        f.systemTypeId = 34;
        f.charMax = 2147483647;
        f.octets = 2147483647;
        f.bytes = 16;
    } else if (n == "xml") {
        f.systemTypeId = 241;
        f.charMax = -1;
        f.octets = -1;
        f.bytes = -1;
    } else if (n == "uniqueidentifier") {
        f.systemTypeId = 36;
        f.bytes = 16;
    } else if (n == "sql_variant") {
        f.systemTypeId = 98;
        f.bytes = 8016;
    } else if (n == "timestamp") {
        f.systemTypeId = 189;
        f.bytes = 8;
    } else if (n == "table type") {  // a table-valued parameter
        f.systemTypeId = 243;
        f.bytes = -1;
    } else {  // hierarchyid, geography, geometry
        // Every remaining name lands here with the same type id. Only hierarchyid gets a fixed
        // size; all others get -1.
        f.systemTypeId = 240;
        f.bytes = n == "hierarchyid" ? 892 : -1;
    }
    return f;
}

// Normalises a DEFAULT expression to the form SQL Server shows: a number gets two pairs of
// parentheses and anything else gets one. For example, ((0)) strips to 0 and returns ((0)), while
// (getdate()) strips once to getdate() and returns (getdate()). Empty text comes back unchanged.
std::string DefaultDefinition(std::string text) {
    if (text.empty()) {
        return text;
    }
    // Each pass removes one outer pair, so any depth of nesting is peeled down to the bare
    // expression.
    while (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        // Only strip parentheses that enclose the whole expression.
        int depth = 0;
        bool whole = true;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '(') {
                ++depth;
            } else if (text[i] == ')') {
                --depth;
                // If the depth returns to zero before the last character, the first '(' closes
                // early, as in (a)+(b). That text is kept whole and then wrapped once, giving
                // ((a)+(b)).
                if (depth == 0 && i + 1 < text.size()) {
                    whole = false;
                    break;
                }
            }
        }
        if (!whole) {
            break;
        }
        text = text.substr(1, text.size() - 2);
    }
    // Only signs, digits and points count as a number, so -1 and 2.5 qualify while N'x' and 1e3 do
    // not.
    const bool number =
        !text.empty() && text.find_first_not_of("+-.0123456789") == std::string::npos;
    return number ? "((" + text + "))" : "(" + text + ")";
}

// Maps an object type code to its description text by exact, case-sensitive comparison. A code
// missing from the table yields USER_TABLE.
const char* TypeDescription(std::string_view xtype) {
    static const std::pair<std::string_view, const char*> kDescriptions[] = {
        {"U", "USER_TABLE"},
        {"V", "VIEW"},
        {"P", "SQL_STORED_PROCEDURE"},
        {"FN", "SQL_SCALAR_FUNCTION"},
        {"IF", "SQL_INLINE_TABLE_VALUED_FUNCTION"},
        {"TF", "SQL_TABLE_VALUED_FUNCTION"},
        {"TR", "SQL_TRIGGER"},
        {"PK", "PRIMARY_KEY_CONSTRAINT"},
        {"UQ", "UNIQUE_CONSTRAINT"},
        {"F", "FOREIGN_KEY_CONSTRAINT"},
        {"C", "CHECK_CONSTRAINT"},
        {"D", "DEFAULT_CONSTRAINT"},
        {"SO", "SEQUENCE_OBJECT"},
        {"SN", "SYNONYM"}};
    for (const auto& [code, description] : kDescriptions) {
        if (code == xtype) {
            return description;
        }
    }
    return "USER_TABLE";
}

}  // namespace catalog_server
