// Build step: creates the delivered database from SQL files, unless a
// database is already at the target path (a user's data is never replaced).
//   vantrelo_makedb TARGET FILE.sql...
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {
bool runFile(sqlite3* db, const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vantrelo_makedb: cannot read %s\n", path);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    char* error = nullptr;
    if (sqlite3_exec(db, text.str().c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "vantrelo_makedb: %s: %s\n", path, error ? error : "?");
        sqlite3_free(error);
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: vantrelo_makedb TARGET FILE.sql...\n");
        return 2;
    }
    const std::string target = argv[1];
    if (access(target.c_str(), F_OK) == 0)
        return 0;
    const std::string building = target + ".building";
    std::remove(building.c_str());
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(building.c_str(), &db) == SQLITE_OK;
    for (int i = 2; ok && i < argc; ++i)
        ok = runFile(db, argv[i]);
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    // link() refuses an existing name: a file that appeared meanwhile stays.
    ok = ok && (link(building.c_str(), target.c_str()) == 0 || access(target.c_str(), F_OK) == 0);
    std::remove(building.c_str());
    return ok ? 0 : 1;
}
