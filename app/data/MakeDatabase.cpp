// Build step: creates the delivered database from SQL files, unless a
// database is already at the target path (a user's data is never replaced).
//   vantrelo_makedb TARGET FILE.sql...
#include "core/storage/DatabaseScript.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {
bool runFile(DatabaseScript& database, const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vantrelo_makedb: cannot read %s\n", path);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (const auto error = database.run(text.str())) {
        std::fprintf(stderr, "vantrelo_makedb: %s: %s\n", path, error->c_str());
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
    DatabaseScript database(building);
    bool ok = database.isOpen();
    for (int i = 2; ok && i < argc; ++i)
        ok = runFile(database, argv[i]);
    ok = database.close() && ok;
    // link() refuses an existing name: a file that appeared meanwhile stays.
    ok = ok && (link(building.c_str(), target.c_str()) == 0 || access(target.c_str(), F_OK) == 0);
    std::remove(building.c_str());
    return ok ? 0 : 1;
}
