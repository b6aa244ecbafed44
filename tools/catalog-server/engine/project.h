#pragma once

// A database project: a folder of .sql files, one object or a few to a file, in no particular
// order. Each file is read after the files that define what it needs: the schema of every name
// it creates, the types of its columns, the tables and views its views, functions, indexes and
// triggers read. Foreign keys are no reason to wait; the reader makes them once their tables are
// there, as a project's deployment adds them after all tables.

#include <string>
#include <variant>
#include <vector>

#include "engine.h"

namespace catalog_server {

struct ProjectFile {
    std::string path;
    std::string text;  // decoded to UTF-8
};

// Every .sql file below dir (any letter case), in path order; an error when one cannot be read.
std::variant<std::vector<ProjectFile>, LoadError> ListProjectFiles(const std::string& dir);

// The files in an order where each comes after those it needs, otherwise keeping their order
// (schemas, then types and sequences, then tables, then the rest). A cycle is refused naming its
// files.
std::variant<std::vector<ProjectFile>, LoadError> OrderProjectFiles(std::vector<ProjectFile> files);

}  // namespace catalog_server
