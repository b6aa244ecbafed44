// Queries over the user's own tables and views, through the FreeTDS ODBC driver: the columns a
// SELECT describes (names, types, sizes, nullability) and no rows, names resolved against the
// default schema dbo, and the errors SQL Server gives for unknown objects and columns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbc_test_client.h"
#include "peer_support.h"

namespace catalog_server::testing {
namespace {

// One described column: name, ODBC type, size, nullable.
struct Described {
    std::string name;
    SQLSMALLINT type;
    SQLULEN size;
    bool nullable;
    // The defaulted == compares all four fields, so a vector comparison fails on any difference in
    // name, type, size or nullability; SQLDescribeCol's decimal digits are not kept.
    bool operator==(const Described&) const = default;
};

// This lets gtest print both vectors readably when the EXPECT_EQ in the cases below fails.
std::ostream& operator<<(std::ostream& out, const Described& d) {
    return out << "{" << d.name << ", type " << d.type << ", size " << d.size << ", "
               << (d.nullable ? "NULL" : "NOT NULL") << "}";
}

std::vector<Described> Describe(OdbcStatement& statement) {
    SQLSMALLINT count = 0;
    SQLNumResultCols(statement.Handle(), &count);
    std::vector<Described> columns;
    // ODBC numbers columns from 1, so the loop runs from 1 to the count that SQLNumResultCols
    // reported.
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
        // The buffer is zero-filled, and the name is taken up to its first zero byte.
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        SQLDescribeCol(statement.Handle(), i, name, sizeof name, &nameLength, &type, &size, &digits,
                       &nullable);
        // Only SQL_NULLABLE counts as nullable; SQL_NULLABLE_UNKNOWN is stored as false.
        columns.push_back({reinterpret_cast<char*>(name), type, size, nullable == SQL_NULLABLE});
    }
    return columns;
}

class UserQueries : public ::testing::Test {
protected:
    void SetUp() override {
        const auto driver = FreeTdsDriver();
        if (driver.empty()) {
            GTEST_SKIP() << "FreeTDS ODBC driver (tdsodbc) is not installed";
        }
        std::string error;
        // Every test uses the shared Orders server instead of starting its own process, but each
        // one opens its own connection.
        server_ = CatalogServerProcess::SharedOrders({}, error);
        ASSERT_TRUE(server_) << error;
        ASSERT_TRUE(connection_.Connect(
            FreeTdsConnectionString(driver.string(), server_->port(), "Orders", "demo", "demo")))
            << connection_.Error();
    }

    CatalogServerProcess* server_ = nullptr;
    OdbcConnection connection_;
};

// Short aliases keep the tables of expected columns narrow. The date, amount and status columns
// are also expected as kText, so the driver describes them as wide character data.
constexpr SQLSMALLINT kInt = SQL_INTEGER;
constexpr SQLSMALLINT kSmall = SQL_SMALLINT;
constexpr SQLSMALLINT kTiny = SQL_TINYINT;
constexpr SQLSMALLINT kText = SQL_WVARCHAR;

TEST_F(UserQueries, DescribeTheColumnsOfTablesViewsAndJoinsWithNoRows) {
    // Both the two-part and the bracketed three-part name must resolve to sales.Customers, so both
    // cases share this list.
    const std::vector<Described> customers = {{"ProspectID", kInt, 10, false},
                                              {"CompanyName", kText, 80, false},
                                              {"AccountManagerID", kInt, 10, true},
                                              {"ConvertedCustomerID", kInt, 10, true},
                                              {"Score", kTiny, 3, true}};
    const struct {
        const char* name;
        const char* sql;
        std::vector<Described> columns;
    } cases[] = {
        {"SELECT * of a table in the default schema",
         "select * from Orders",
         {{"OrderID", kInt, 10, false},
          {"CustomerID", kInt, 10, false},
          {"EmployeeID", kInt, 10, true},
          {"OrderDate", kText, 23, false},
          {"RequiredDate", kText, 23, true},
          {"ShippedDate", kText, 23, true},
          {"WarehouseID", kSmall, 5, true},
          {"CurrencyCode", kText, 3, false},
          {"TotalAmount", kText, 16, true},
          {"Status", kText, 1, false}}},
        {"another schema's table of the same name as one of dbo", "select * from sales.Customers",
         customers},
        {"bracketed and three-part names", "select * from [Orders].[sales].[Customers]", customers},
        {"a view, its columns named by the view",
         "select * from dbo.ProductStock",
         {{"ProductID", kInt, 10, false},
          {"ProductName", kText, 100, false},
          {"WarehouseName", kText, 50, false},
          {"Quantity", kInt, 10, false}}},
        {"a join with aliases, expressions, WHERE, ORDER BY and TOP",
         "select top 10 o.OrderID, c.CompanyName as Customer, o.WarehouseID, s.Score "
         "from dbo.Orders as o join dbo.Customers c on c.CustomerID = o.CustomerID "
         "left join sales.Customers s on s.ConvertedCustomerID = c.CustomerID "
         "where o.Status = 'N' and c.CountryCode in ('DE', 'FR') order by o.OrderDate desc",
         {{"OrderID", kInt, 10, false},
          {"Customer", kText, 80, false},
          {"WarehouseID", kSmall, 5, true},
          {"Score", kTiny, 3, true}}},
    };
    // Each case gets a new statement, executes it, compares the described columns, and requires
    // Fetch to return no rows.
    for (const auto& c : cases) {
        OdbcStatement statement(connection_);
        ASSERT_TRUE(statement.ExecDirect(c.sql)) << c.name << ": " << statement.Error();
        EXPECT_EQ(Describe(statement), c.columns) << c.name;
        EXPECT_TRUE(statement.Fetch().empty()) << c.name;
    }
}

// Messages are matched as substrings because the driver's error text carries its own prefixes. In
// the join, alias c is sales.Customers, whose columns listed above have no CustomerID, so the
// server names that column without its alias.
TEST_F(UserQueries, UnknownObjectsAndColumnsAreTheServersErrors) {
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"select * from NoSuchTable", "Invalid object name 'NoSuchTable'."},
        {"select * from sales.Orders", "Invalid object name 'sales.Orders'."},
        {"select * from [Elsewhere].dbo.Orders", "Invalid object name 'Elsewhere.dbo.Orders'."},
        {"select NoSuchColumn from Orders", "Invalid column name 'NoSuchColumn'."},
        {"select o.OrderID from Orders o join sales.Customers c on c.CustomerID = o.CustomerID",
         "Invalid column name 'CustomerID'."},
    };
    for (const auto& c : cases) {
        OdbcStatement statement(connection_);
        EXPECT_FALSE(statement.ExecDirect(c.sql)) << c.sql;
        EXPECT_NE(statement.Error().find(c.message), std::string::npos)
            << c.sql << ": " << statement.Error();
    }
}

}  // namespace
}  // namespace catalog_server::testing
