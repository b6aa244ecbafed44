/*
 * Puts a folder's .sql files in an order in which the script reader can run them. Facts lexes each
 * file and collects folded keys for what it creates and what it names, plus a rank from the kinds
 * of object it creates. OrderProjectFiles links each name to the file that defines it and sorts
 * the files with Kahn's algorithm, taking the lowest rank and then the earliest path among the
 * files that are ready. It names a cycle when one blocks the order. ReadProject lists, orders and
 * reads the files in project mode, then adds the foreign keys that were held back.
 */
#include "project.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "lexer.h"
#include "script_reader.h"
#include "script_reader_impl.h"
#include "text.h"

namespace catalog_server {
namespace {

// What a file defines and what it names, as folded "schema.name" keys ("schema:" + name for a
// schema itself).
struct FileFacts {
    // Keys this file creates; names may also hold these keys, and OrderProjectFiles drops a file's
    // own keys there.
    std::set<std::string> defines;
    std::set<std::string> names;
    // The lowest rank among what the file creates; a file that creates nothing keeps 4.
    int rank = 4;  // 0 schemas, 1 types, 2 sequences, 3 tables, 4 the rest
};

// An empty schema counts as dbo, so Key("", "Orders") and Key("dbo", "orders") give the same key
// and a one-part reference finds a dbo object.
std::string Key(const std::string& schema, const std::string& name) {
    return FoldName(schema.empty() ? "dbo" : schema) + "." + FoldName(name);
}

// Words after which a one-part name is read as a table or module reference rather than, say, a
// column's type.
bool IsWordBefore(const Token& t) {
    for (const char* w : {"FROM", "JOIN", "APPLY", "ON", "INTO", "UPDATE", "EXEC", "EXECUTE"}) {
        if (t.IsWord(w)) {
            return true;
        }
    }
    return false;
}

FileFacts Facts(const std::string& text) {
    FileFacts facts;
    const std::vector<Token> tokens = Lex(text).tokens;
    std::set<std::string> oneParts;  // one-part names in a position that names a table
    std::set<std::string> anyOnePart;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        // Only the first name of a chain starts a match; a name right after "." is a later part of
        // a chain already taken.
        if (!tokens[k].IsName() || (k > 0 && tokens[k - 1].IsOp("."))) {
            continue;
        }
        // A chain of names: a.b.c
        std::vector<std::string> parts{tokens[k].text};
        std::size_t end = k + 1;
        while (end + 1 < tokens.size() && tokens[end].IsOp(".") && tokens[end + 1].IsName()) {
            parts.push_back(tokens[end + 1].text);
            end += 2;
        }
        const Token* before = k > 0 ? &tokens[k - 1] : nullptr;
        const Token* twoBefore = k > 1 ? &tokens[k - 2] : nullptr;
        // Only the two tokens before the name are checked, so CREATE OR ALTER VIEW v is caught
        // through ALTER; ALTER TABLE t is excluded and falls through as a reference.
        const bool created = before && twoBefore &&
                             (twoBefore->IsWord("CREATE") || twoBefore->IsWord("ALTER")) &&
                             !before->IsWord("TABLE");
        const bool createdTable =
            before && before->IsWord("TABLE") && twoBefore && twoBefore->IsWord("CREATE");
        // For db.schema.name this is the middle part; for a one-part name it stays empty, which
        // Key turns into dbo.
        const std::string schema = parts.size() >= 2 ? parts[parts.size() - 2] : std::string();
        if (before && before->IsWord("SCHEMA") && twoBefore && twoBefore->IsWord("CREATE")) {
            facts.defines.insert("schema:" + FoldName(parts.back()));
            facts.rank = std::min(facts.rank, 0);
        } else if (created || createdTable) {
            static const std::pair<const char*, int> kKinds[] = {
                {"TYPE", 1},      {"SEQUENCE", 2}, {"VIEW", 4},    {"PROC", 4},
                {"PROCEDURE", 4}, {"FUNCTION", 4}, {"TRIGGER", 4}, {"SYNONYM", 4}};
            // Kinds missing from kKinds, such as CREATE INDEX ix, get -1 and define nothing; the
            // table after ON is still picked up as a reference.
            int rank = createdTable ? 3 : -1;
            for (const auto& [word, r] : kKinds) {
                if (before->IsWord(word)) {
                    rank = r;
                }
            }
            if (rank >= 0) {
                facts.defines.insert(Key(schema, parts.back()));
                facts.rank = std::min(facts.rank, rank);
                // A qualified created name also needs its schema's file first.
                if (!schema.empty()) {
                    facts.names.insert("schema:" + FoldName(schema));
                }
            }
        } else if (before && before->IsWord("REFERENCES")) {
            // A foreign key waits for nothing; its schema must be there.
            if (!schema.empty()) {
                facts.names.insert("schema:" + FoldName(schema));
            }
        } else if (parts.size() >= 2) {
            // A qualified name anywhere else is a dependency on both the object and its schema.
            facts.names.insert(Key(schema, parts.back()));
            facts.names.insert("schema:" + FoldName(schema));
        } else if (before && IsWordBefore(*before)) {
            // Example: "FROM Orders" adds the key for dbo.orders as a firm dependency.
            oneParts.insert(Key("", parts.back()));
        } else {
            anyOnePart.insert(Key("", parts.back()));
        }
        // Moves k to the chain's last token, so the loop's ++k resumes just after the chain.
        k = end - 1;
    }
    facts.names.insert(oneParts.begin(), oneParts.end());
    // A bare name elsewhere (a column's type) counts only where it names a type; kept apart so
    // the caller can tell.
    for (const std::string& name : anyOnePart) {
        facts.names.insert("?" + name);
    }
    return facts;
}

}  // namespace

// The error_code overloads stop the walk on a failure and turn it into a LoadError instead of an
// exception.
std::variant<std::vector<ProjectFile>, LoadError> ListProjectFiles(const std::string& dir) {
    std::vector<std::string> paths;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && EqualsNoCase(it->path().extension().string(), ".sql")) {
            paths.push_back(it->path().string());
        }
    }
    if (ec) {
        return LoadError{dir, 0, "cannot read the folder: " + ec.message()};
    }
    if (paths.empty()) {
        return LoadError{dir, 0, "the folder holds no .sql file"};
    }
    // Sorting makes path order the tie-break that OrderProjectFiles keeps, whatever order the
    // directory walk returned.
    std::sort(paths.begin(), paths.end());
    std::vector<ProjectFile> files;
    for (const std::string& path : paths) {
        auto text = ReadScriptText(path);
        if (!text) {
            return LoadError{path, 0, "cannot open the file"};
        }
        files.push_back({path, std::move(*text)});
    }
    return files;
}

std::variant<std::vector<ProjectFile>, LoadError> OrderProjectFiles(
    std::vector<ProjectFile> files) {
    const std::size_t n = files.size();
    std::vector<FileFacts> facts;
    std::map<std::string, std::size_t> definedBy;
    std::set<std::string> types;
    for (std::size_t i = 0; i < n; ++i) {
        facts.push_back(Facts(files[i].text));
        for (const std::string& d : facts[i].defines) {
            // emplace keeps the first file, in path order, when two files define the same key.
            definedBy.emplace(d, i);
            // Every key of a file whose lowest rank is 1 counts as a type, so only these can
            // satisfy a "?" name.
            if (facts[i].rank == 1) {
                types.insert(d);
            }
        }
    }
    // needs[i]: the files i must come after.
    std::vector<std::set<std::size_t>> needs(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::string name : facts[i].names) {
            // A bare word outside a table position (a column, an alias, a type) creates a
            // dependency only when a type file defines it; otherwise unrelated files that share a
            // word would be tied together.
            if (name.starts_with("?")) {
                name.erase(0, 1);
                if (!types.count(name)) {
                    continue;
                }
            }
            const auto it = definedBy.find(name);
            // A file's own definitions never make it wait on itself.
            if (it != definedBy.end() && it->second != i) {
                needs[i].insert(it->second);
            }
        }
    }
    // Kahn's order, the lowest rank and then the first file first among those ready.
    std::vector<std::size_t> waiting(n);
    std::vector<std::vector<std::size_t>> users(n);
    for (std::size_t i = 0; i < n; ++i) {
        // waiting counts the unplaced files i needs; users is the reverse edge list, used to
        // release dependents.
        waiting[i] = needs[i].size();
        for (const std::size_t j : needs[i]) {
            users[j].push_back(i);
        }
    }
    // Ordered by (rank, index): with ready files {(3, 0), (1, 5)}, file 5, a type file, is placed
    // before file 0, a table file.
    std::set<std::pair<int, std::size_t>> ready;
    for (std::size_t i = 0; i < n; ++i) {
        if (waiting[i] == 0) {
            ready.insert({facts[i].rank, i});
        }
    }
    std::vector<std::size_t> order;
    while (!ready.empty()) {
        const std::size_t i = ready.begin()->second;
        ready.erase(ready.begin());
        order.push_back(i);
        for (const std::size_t u : users[i]) {
            if (--waiting[u] == 0) {
                ready.insert({facts[u].rank, u});
            }
        }
    }
    // Some files never became ready, so their needs go round in a cycle.
    if (order.size() < n) {
        // Walk from a file left over along what it needs until a file comes back: the cycle.
        std::size_t at = 0;
        // Every unplaced file still has waiting above zero, because a file whose needs were all
        // placed would have been made ready.
        while (waiting[at] == 0) {
            ++at;
        }
        std::vector<std::size_t> path;
        std::vector<bool> seen(n, false);
        while (!seen[at]) {
            seen[at] = true;
            path.push_back(at);
            // Takes the first need that is still unplaced; by the same argument one always exists,
            // so the walk keeps moving and must come back to a file it has seen.
            for (const std::size_t j : needs[at]) {
                if (waiting[j] != 0) {
                    at = j;
                    break;
                }
            }
        }
        std::string cycle;
        // The cycle starts where the walk first met at. With a and b needing each other the
        // message reads "a.sql needs b.sql needs a.sql".
        const auto start = std::find(path.begin(), path.end(), at);
        for (auto it = start; it != path.end(); ++it) {
            cycle += files[*it].path + " needs ";
        }
        cycle += files[at].path;
        return LoadError{files[at].path, 0,
                         "the project's files need each other in a cycle: " + cycle};
    }
    std::vector<ProjectFile> sorted;
    for (const std::size_t i : order) {
        sorted.push_back(std::move(files[i]));
    }
    return sorted;
}

bool ScriptReader::ReadProject(const std::string& dir) {
    auto listed = ListProjectFiles(dir);
    if (auto* e = std::get_if<LoadError>(&listed)) {
        impl_->error = *e;
        return false;
    }
    auto ordered = OrderProjectFiles(std::move(std::get<std::vector<ProjectFile>>(listed)));
    if (auto* e = std::get_if<LoadError>(&ordered)) {
        impl_->error = *e;
        return false;
    }
    // Project mode is set only while the ordered files are read, and cleared if one fails.
    impl_->projectMode = true;
    for (const ProjectFile& file : std::get<std::vector<ProjectFile>>(ordered)) {
        if (!impl_->ReadText(file.path, file.text)) {
            impl_->projectMode = false;
            return false;
        }
    }
    // Foreign keys wait for every table to exist, so they are added only after all files have been
    // read.
    return impl_->AddDeferredForeignKeys();
}

}  // namespace catalog_server
