// Schemas, types and modules: CREATE SCHEMA, TYPE, VIEW, PROCEDURE, FUNCTION, TRIGGER,
// SEQUENCE and SYNONYM, and sp_addtype.

#include <algorithm>
#include <cstdlib>

#include "script_reader_impl.h"
#include "text.h"

namespace catalog_server {

// A new schema id is one more than the highest existing id in the range 5 to 16383, and at least
// 5. For example, ids 1, 4, 5, 7 and 16384 give 8.
void ScriptReader::Impl::CreateSchema() {
    const std::string name = Name();
    if (db_.FindSchema(name)) {
        Fail("there is already a schema named '" + name + "'");
    }
    int id = 5;
    for (const auto& s : db_.schemas) {
        if (s.id >= id && s.id < 16384) {
            id = s.id + 1;
        }
    }
    db_.schemas.push_back({id, name});
    if (Accept("AUTHORIZATION")) {
        // The owner is read and discarded.
        Name();
    }
    if (!AtStatementEnd()) {
        SkipWithWarning("schema elements of CREATE SCHEMA");
    }
}

// Alias types are stored with their base type and nullability. Table types are stored flagged,
// with the rest of the batch dropped. Anything else is taken as a CLR type: the batch is skipped
// and no type is registered.
void ScriptReader::Impl::CreateType() {
    const auto [schemaId, name] = ObjectName();
    UserType type;
    type.schemaId = schemaId;
    type.name = name;
    if (Accept("FROM")) {
        type.base = ParseDataType();
        if (Accept("NOT")) {
            Expect("NULL");
            type.nullable = false;
        } else {
            Accept("NULL");
        }
    } else if (Peek().IsWord("AS") && Peek(1).IsWord("TABLE")) {
        type.table = true;  // its columns are in no catalog view the engine serves
        p_ = tokens_.size();
    } else {
        SkipRestOfBatch("CREATE TYPE " + name + " (a CLR type)");
        return;
    }
    AddUserType(std::move(type));
}

void ScriptReader::Impl::AddUserType(UserType type) {
    // The name check ignores schemas, so two schemas cannot share a type name.
    if (FindUserType(type.name)) {
        Fail("the type '" + type.name + "' already exists");
    }
    // User type ids run 257, 258 and so on in order of creation; for example, the third type gets
    // 259.
    type.id = 257 + static_cast<int>(db_.types.size());
    db_.types.push_back(std::move(type));
}

// Steps past the first token and the procedure name, then collects the raw argument tokens,
// dropping any @param = prefix.
void ScriptReader::Impl::AddType() {
    ++p_;
    ObjectName();
    const int line = Line();
    std::vector<std::string> args;
    do {
        if (Peek().kind == TokenKind::Variable && Peek(1).IsOp("=")) {
            p_ += 2;
        }
        if (AtEnd() || Peek().IsOp(";")) {
            Fail("expected the arguments of sp_addtype near " + Near());
        }
        args.push_back(tokens_[p_++].text);
    } while (AcceptOp(","));
    if (args.size() < 2) {
        Fail("sp_addtype needs a name and a system type");
    }
    // The type argument is lexed on its own and parsed by swapping it in as tokens_ with p_ at 0.
    // Afterwards the batch tokens and their position are put back.
    LexResult type = Lex(args[1], line);
    std::swap(tokens_, type.tokens);
    const std::size_t resume = std::exchange(p_, 0);
    UserType alias;
    alias.name = args[0];
    alias.base = ParseDataType();
    std::swap(tokens_, type.tokens);
    p_ = resume;
    // The type is nullable unless a third argument contains NOT; 'NOT NULL' gives false, and
    // 'NULL' or no third argument gives true.
    alias.nullable = args.size() < 3 || UpperText(args[2]).find("NOT") == std::string::npos;
    AddUserType(std::move(alias));
}

const UserType* ScriptReader::Impl::FindUserType(std::string_view name) const {
    for (const UserType& type : db_.types) {
        if (EqualsNoCase(type.name, name)) {
            return &type;
        }
    }
    return nullptr;
}

// User types are looked up by name first, ignoring any schema. xml is handled on its own.
// Everything else goes to ReadSystemType from the name token. Afterwards, MAX is allowed only on
// varying types, and an argument list only on sized types or sysname.
DataType ScriptReader::Impl::ParseDataType() {
    const int line = Line();
    std::size_t at = p_;
    std::string name = Name();
    if (Peek().IsOp(".")) {  // schema-qualified type
        ++p_;
        // at moves to the type name so ReadSystemType starts after the schema qualifier.
        at = p_;
        name = Name();
    }
    if (const UserType* user = FindUserType(name)) {
        DataType type = user->table ? DataType{"table type"} : user->base;
        type.userTypeId = user->id;
        return type;
    }
    if (EqualsNoCase(name, "xml")) {
        if (Peek().IsOp("(")) {
            SkipParens();  // typed XML: the schema collection changes no catalog answer
        }
        return DataType{"xml"};
    }
    bool hasArguments = false;
    bool max = false;
    if (Peek().IsOp("(")) {
        hasArguments = true;
        // The scan stops at the first ')' and only looks for MAX: varchar(max) sets max.
        for (std::size_t k = p_; k < tokens_.size() && !tokens_[k].IsOp(")"); ++k) {
            max = max || tokens_[k].IsWord("MAX");
        }
    }
    std::size_t end = at;
    const std::optional<DataType> type = ReadSystemType(tokens_, end, tokens_.size());
    if (!type) {
        throw ParseFailure{line, "unknown data type '" + name + "'"};
    }
    p_ = end;
    const std::string& n = type->name;
    const bool varying = n == "varchar" || n == "nvarchar" || n == "varbinary";
    const bool sized = varying || n == "char" || n == "nchar" || n == "binary" || n == "decimal" ||
                       n == "numeric" || n == "float" || n == "real" || n == "time" ||
                       n == "datetime2" || n == "datetimeoffset";
    // For example, char(max) fails here, and int(4) fails the next check.
    if (max && !varying) {
        Fail("'max' is not allowed with " + n);
    }
    if (hasArguments && !sized && !type->sysname) {
        Fail("the type " + n + " takes no length");
    }
    return *type;
}

// Reads one default value: a parenthesized expression, or an optional sign, one token and an
// optional parenthesized group. It returns the source text it covered, so "-1" and "getdate()"
// both come back whole.
std::string ScriptReader::Impl::DefaultExpression() {
    const std::size_t from = p_;
    if (Peek().IsOp("(")) {
        SkipParens();
    } else {
        if (Peek().IsOp("-") || Peek().IsOp("+")) {
            ++p_;
        }
        if (AtEnd()) {
            Fail("expected a default value");
        }
        ++p_;
        if (Peek().IsOp("(")) {
            SkipParens();
        }
    }
    return SourceText(from, p_);
}

// Reads the optional column list and WITH attributes, then works out the column shape of the
// SELECT up to the first ';'. A trailing WITH CHECK OPTION is cut off and recorded. The view is
// stored among the tables and mapped in tableById.
void ScriptReader::Impl::CreateView(std::size_t createAt) {
    (void)createAt;
    const int line = Line();
    const auto [schemaId, name] = ObjectName();
    CheckNewObjectName(schemaId, name);
    std::vector<std::string> names;
    if (Peek().IsOp("(")) {
        for (auto& c : KeyColumnList(false)) {
            names.push_back(c.first);
        }
    }
    if (Accept("WITH")) {
        do {
            Name();
        } while (AcceptOp(","));
    }
    Expect("AS");
    TableDef view;
    view.view = true;
    view.schemaId = schemaId;
    view.name = name;
    view.text = BatchText();
    const std::size_t queryEnd =
        std::find_if(tokens_.begin() + static_cast<std::ptrdiff_t>(p_), tokens_.end(),
                     [](const Token& t) { return t.IsOp(";"); }) -
        tokens_.begin();
    std::size_t withCheck = queryEnd;
    // For example, in "SELECT a FROM t WITH CHECK OPTION;" the query shape is read only up to
    // WITH.
    if (queryEnd >= p_ + 3 && tokens_[queryEnd - 3].IsWord("WITH") &&
        tokens_[queryEnd - 2].IsWord("CHECK") && tokens_[queryEnd - 1].IsWord("OPTION")) {
        withCheck = queryEnd - 3;
        view.checkOption = true;
    }
    auto shape = ReadQueryShape(tokens_, p_, withCheck, Tables());
    if (auto* e = std::get_if<ShapeError>(&shape)) {
        throw ParseFailure{e->line, e->reason + " (in view '" + name + "')"};
    }
    view.columns = std::move(std::get<QueryShape>(shape).columns);
    WarnBeyond(std::get<QueryShape>(shape), "view '" + name + "'");
    // An explicit column list renames the SELECT's columns in order and must have the same count.
    if (!names.empty()) {
        if (names.size() != view.columns.size()) {
            throw ParseFailure{line, "the view '" + name +
                                         "' names a different number of columns than its "
                                         "SELECT returns"};
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            view.columns[i].name = names[i];
        }
    }
    p_ = tokens_.size();
    view.id = ids_.Next();
    // The index is taken before push_back so the object row and tableById both point at the view's
    // slot.
    const std::size_t index = db_.tables.size();
    AddObject(schemaId, name, "V", 0, ObjectKind::View, index, view.id);
    db_.tables.push_back(std::move(view));
    db_.tableById[db_.tables.back().id] = index;
}

// Reads @name [AS] type [VARYING] [= default] [OUT|OUTPUT] [READONLY], separated by commas. It
// stops at the first token that is not a variable, so an empty list is allowed. Defaults are
// parsed only to step over them.
std::vector<ColumnDef> ScriptReader::Impl::ParameterList() {
    std::vector<ColumnDef> parameters;
    while (Peek().kind == TokenKind::Variable) {
        ColumnDef param;
        param.name = tokens_[p_++].text;
        Accept("AS");
        param.type = ParseDataType();
        Accept("VARYING");
        if (AcceptOp("=")) {
            DefaultExpression();
        }
        if (Accept("OUT") || Accept("OUTPUT")) {
            param.computed = true;  // marks an OUTPUT parameter
        }
        Accept("READONLY");
        parameters.push_back(std::move(param));
        if (!AcceptOp(",")) {
            break;
        }
    }
    return parameters;
}

// Gives the module a new object id and an object row that indexes into db_.procedures. It then
// ends parsing of the batch.
void ScriptReader::Impl::AddModule(ProcedureDef module) {
    module.id = ids_.Next();
    AddObject(module.schemaId, module.name, module.xtype, module.parentId, ObjectKind::Procedure,
              db_.procedures.size(), module.id);
    db_.procedures.push_back(std::move(module));
    p_ = tokens_.size();  // the body runs nothing here
}

// Records only an object row; nothing else about the object is stored.
void ScriptReader::Impl::CreateObjectRowOnly(const char* xtype) {
    const auto [schemaId, name] = ObjectName();
    CheckNewObjectName(schemaId, name);
    AddObject(schemaId, name, xtype, 0, ObjectKind::Other, 0);
    while (!AtStatementEnd()) {
        ++p_;  // AS int START WITH 1 ..., FOR [db.][schema.]name
    }
}

// A leading '+' is dropped and '-' is kept: "+5" gives "5" and "-5" gives "-5".
std::string ScriptReader::Impl::SignedNumber() {
    std::string sign;
    if (Peek().IsOp("-") || Peek().IsOp("+")) {
        sign = Peek().IsOp("-") ? "-" : "";
        ++p_;
    }
    if (Peek().kind != TokenKind::Number) {
        Fail("expected a number near " + Near());
    }
    return sign + tokens_[p_++].text;
}

// Options may come in any order. Missing bounds and start are filled in from the range of the type
// afterwards. CACHE without a number leaves cacheSize unchanged.
void ScriptReader::Impl::CreateSequence() {
    const auto [schemaId, name] = ObjectName();
    CheckNewObjectName(schemaId, name);
    SequenceDef sequence;
    std::optional<std::string> start;
    std::optional<std::string> minimum;
    std::optional<std::string> maximum;
    while (!AtStatementEnd()) {
        if (Accept("AS")) {
            sequence.type = ParseDataType();
        } else if (Accept("START")) {
            Expect("WITH");
            start = SignedNumber();
        } else if (Accept("INCREMENT")) {
            Expect("BY");
            sequence.increment = SignedNumber();
        } else if (Accept("MINVALUE")) {
            minimum = SignedNumber();
        } else if (Accept("MAXVALUE")) {
            maximum = SignedNumber();
        } else if (Accept("CYCLE")) {
            sequence.cycling = true;
        } else if (Accept("CACHE")) {
            if (Peek().kind == TokenKind::Number) {
                sequence.cacheSize = std::atoi(tokens_[p_++].text.c_str());
            }
        } else if (Accept("NO")) {
            if (Accept("CACHE")) {
                sequence.cached = false;
            } else if (!Accept("CYCLE") && !Accept("MINVALUE")) {
                Expect("MAXVALUE");
            }
        } else {
            Fail("incorrect syntax near " + Near() + " in CREATE SEQUENCE");
        }
    }
    // Without bounds a sequence runs over its whole type, from its low end when it counts up.
    const std::string& t = sequence.type.name;
    // Any type not listed below takes the bigint range. For example, AS int INCREMENT BY -1 with
    // no bounds starts at 2147483647, and decimal of precision 5 runs from -99999 to 99999.
    std::string low = "-9223372036854775808";
    std::string high = "9223372036854775807";
    if (t == "tinyint") {
        low = "0";
        high = "255";
    } else if (t == "smallint") {
        low = "-32768";
        high = "32767";
    } else if (t == "int") {
        low = "-2147483648";
        high = "2147483647";
    } else if (t == "decimal" || t == "numeric") {
        high = std::string(static_cast<std::size_t>(sequence.type.precision), '9');
        low = "-" + high;
    }
    sequence.minimum = minimum.value_or(low);
    sequence.maximum = maximum.value_or(high);
    sequence.start =
        start.value_or(sequence.increment.starts_with("-") ? sequence.maximum : sequence.minimum);
    AddObject(schemaId, name, "SO", 0, ObjectKind::Other, db_.sequences.size());
    db_.sequences.push_back(std::move(sequence));
}

// Reads and checks the module name and keeps the whole batch text as its definition.
ProcedureDef ScriptReader::Impl::NewModule() {
    const auto [schemaId, name] = ObjectName();
    CheckNewObjectName(schemaId, name);
    ProcedureDef module;
    module.schemaId = schemaId;
    module.name = name;
    module.text = BatchText();
    return module;
}

void ScriptReader::Impl::CreateProcedure() {
    ProcedureDef proc = NewModule();
    // A ';' after the name introduces a procedure group number, which is skipped.
    if (AcceptOp(";")) {
        ++p_;  // group number
    }
    const bool parens = AcceptOp("(");
    proc.parameters = ParameterList();
    if (parens) {
        ExpectOp(")");
    }
    AddModule(std::move(proc));
}

// RETURNS TABLE makes an inline function (IF). RETURNS @var TABLE makes a table-valued one (TF),
// whose column list AddModule skips with the rest of the batch. Anything else is a scalar function
// (FN) with its return type.
void ScriptReader::Impl::CreateFunction() {
    ProcedureDef fn = NewModule();
    ExpectOp("(");
    fn.parameters = ParameterList();
    ExpectOp(")");
    Expect("RETURNS");
    if (Accept("TABLE")) {
        fn.xtype = "IF";
    } else if (Peek().kind == TokenKind::Variable) {
        ++p_;
        Expect("TABLE");
        fn.xtype = "TF";
    } else {
        fn.xtype = "FN";
        fn.returns = ParseDataType();
    }
    AddModule(std::move(fn));
}

void ScriptReader::Impl::CreateTrigger() {
    const int line = Line();
    const auto [schemaId, name] = ObjectName();
    Expect("ON");
    // Triggers ON DATABASE or ON ALL SERVER are skipped with the rest of the batch.
    if (Peek().IsWord("DATABASE") || Peek().IsWord("ALL")) {
        SkipRestOfBatch("DDL trigger " + name);
        return;
    }
    const auto [tableSchema, tableName] = ObjectName();
    const auto id = db_.ObjectIdOf(tableSchema, tableName);
    if (!id || !db_.TableById(*id)) {
        throw ParseFailure{
            line, "the object '" + tableName + "' of trigger '" + name + "' does not exist"};
    }
    (void)schemaId;
    // The trigger takes the schema of its table; any schema written on the trigger name is
    // ignored.
    CheckNewObjectName(tableSchema, name);
    ProcedureDef trigger;
    trigger.schemaId = tableSchema;
    trigger.name = name;
    trigger.text = BatchText();
    trigger.xtype = "TR";
    trigger.parentId = *id;
    AddModule(std::move(trigger));
}

}  // namespace catalog_server
