/*
 * Gives the result type of a member called or read on hierarchyid, xml, geography or geometry
 * values, and of static members called on hierarchyid, geography or geometry. Find picks fixed
 * tables by the value's type name and looks the member up there, ignoring case; MemberType turns
 * the entry into a DataType. StaticMemberType checks separate name lists whose result is the named
 * type itself.
 */
#include "clr_members.h"

#include "text.h"

namespace catalog_server {
namespace {

// What a member returns: a system type, or the type it is called on.
struct Member {
    // Compared without regard to case, so "stastext" finds STAsText.
    const char* name;
    const char* type;  // nullptr: the same type as the value
    int length = 0;    // character and binary types; -1 = max
    bool call = true;  // a method, or a property when false
};

// Exact comparison: StaticMemberType lowers the name first, while Find passes the DataType's name
// as it stands.
bool Spatial(std::string_view t) {
    return t == "geography" || t == "geometry";
}

// `call` must match the entry's flag, so asking for "Z" as a method, or for "STArea" as a
// property, finds nothing.
const Member* Find(const DataType& on, std::string_view member, bool call) {
    static const Member kHierarchy[] = {
        {"GetLevel", "smallint"},   {"ToString", "nvarchar", 4000},  {"GetAncestor", nullptr},
        {"GetDescendant", nullptr}, {"GetReparentedValue", nullptr}, {"IsDescendantOf", "bit"},
    };
    // Members shared by geography and geometry, searched before the type's own table.
    static const Member kSpatial[] = {
        {"STAsText", "nvarchar", -1},
        {"AsTextZM", "nvarchar", -1},
        {"ToString", "nvarchar", -1},
        {"STAsBinary", "varbinary", -1},
        {"AsBinaryZM", "varbinary", -1},
        {"AsGml", "xml"},
        {"STAsGml", "xml"},
        {"STArea", "float"},
        {"STDistance", "float"},
        {"STLength", "float"},
        {"STNumPoints", "int"},
        {"STNumGeometries", "int"},
        {"STDimension", "int"},
        {"NumRings", "int"},
        {"STNumInteriorRing", "int"},
        {"STGeometryType", "nvarchar", 4000},
        {"STIsValid", "bit"},
        {"STIsEmpty", "bit"},
        {"STIsClosed", "bit"},
        {"STIntersects", "bit"},
        {"STContains", "bit"},
        {"STEquals", "bit"},
        {"STWithin", "bit"},
        {"STDisjoint", "bit"},
        {"STOverlaps", "bit"},
        {"STTouches", "bit"},
        {"STCrosses", "bit"},
        {"STBuffer", nullptr},
        {"BufferWithTolerance", nullptr},
        {"STUnion", nullptr},
        {"STIntersection", nullptr},
        {"STDifference", nullptr},
        {"STSymDifference", nullptr},
        {"STPointN", nullptr},
        {"STStartPoint", nullptr},
        {"STEndPoint", nullptr},
        {"STCentroid", nullptr},
        {"STEnvelope", nullptr},
        {"STBoundary", nullptr},
        {"STConvexHull", nullptr},
        {"EnvelopeCenter", nullptr},
        {"Reduce", nullptr},
        {"MakeValid", nullptr},
        {"STGeometryN", nullptr},
        {"STExteriorRing", nullptr},
        {"STInteriorRingN", nullptr},
        {"RingN", nullptr},
        {"STSrid", "int", 0, false},
        {"Z", "float", 0, false},
        {"M", "float", 0, false},
        {"HasZ", "bit", 0, false},
        {"HasM", "bit", 0, false},
        {"IsNull", "bit", 0, false},
    };
    static const Member kGeography[] = {{"Lat", "float", 0, false}, {"Long", "float", 0, false}};
    static const Member kGeometry[] = {{"STX", "float", 0, false}, {"STY", "float", 0, false}};
    static const Member kXml[] = {{"query", "xml"}, {"exist", "bit"}};
    const auto in = [&](const auto& members) -> const Member* {
        for (const Member& m : members) {
            if (m.call == call && EqualsNoCase(m.name, member)) {
                return &m;
            }
        }
        return nullptr;
    };
    const std::string& t = on.name;
    // Type names are compared exactly here, so a DataType named "HierarchyID" matches none of the
    // tables.
    if (t == "hierarchyid") {
        return in(kHierarchy);
    }
    if (t == "xml") {
        return in(kXml);
    }
    if (!Spatial(t)) {
        return nullptr;
    }
    if (const Member* m = in(kSpatial)) {
        return m;
    }
    // Only geography has Lat and Long and only geometry has STX and STY, so STX on a geography
    // value gives no type.
    return t == "geography" ? in(kGeography) : in(kGeometry);
}

}  // namespace

// An entry without a type returns a DataType carrying only the value's name, so STBuffer on
// geometry gives geometry with a default length. Typed entries copy their length: ToString gives
// nvarchar of 4000 on hierarchyid but nvarchar with -1, meaning max, on geography.
std::optional<DataType> MemberType(const DataType& on, std::string_view member, bool call) {
    const Member* m = Find(on, member, call);
    if (!m) {
        return std::nullopt;
    }
    if (!m->type) {
        DataType same;
        same.name = on.name;
        return same;
    }
    DataType type;
    type.name = m->type;
    type.length = m->length;
    return type;
}

std::optional<DataType> StaticMemberType(std::string_view type, std::string_view member) {
    // Lowered once and used as the result's name, so a type written "Geography" with member Point
    // yields "geography".
    const std::string name = LowerText(type);
    const bool hierarchy = name == "hierarchyid";
    if (!hierarchy && !Spatial(name)) {
        return std::nullopt;
    }
    static const char* const kHierarchy[] = {"GetRoot", "Parse"};
    static const char* const kSpatial[] = {"Point",
                                           "Parse",
                                           "STGeomFromText",
                                           "STPointFromText",
                                           "STLineFromText",
                                           "STPolyFromText",
                                           "STMPointFromText",
                                           "STMLineFromText",
                                           "STMPolyFromText",
                                           "STGeomCollFromText",
                                           "STGeomFromWKB",
                                           "STPointFromWKB",
                                           "GeomFromGml",
                                           "STLineFromWKB",
                                           "STPolyFromWKB"};
    // Each kind searches only its own list, so Point on hierarchyid and GetRoot on geometry are
    // both rejected.
    bool found = false;
    if (hierarchy) {
        for (const char* m : kHierarchy) {
            found = found || EqualsNoCase(m, member);
        }
    } else {
        for (const char* m : kSpatial) {
            found = found || EqualsNoCase(m, member);
        }
    }
    if (!found) {
        return std::nullopt;
    }
    DataType result;
    result.name = name;
    return result;
}

}  // namespace catalog_server
